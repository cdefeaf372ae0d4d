#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pack/pack_inputs.h"
#include "pack/stored_names.h"
#include "tests/native/temp_tree.h"

namespace {

class PackInputsTest : public ::testing::Test {
protected:
    // Every problem CollectInputs and CheckInputs find, one per line, or "".
    std::string Problems(const std::vector<std::string>& relativePaths, const SetupConfiguration& configuration) {
        std::vector<std::string> paths;
        for (const std::string& path : relativePaths) paths.push_back(tree_.Path() + "/" + path);
        try {
            CheckInputs(CollectInputs(paths), configuration);
        } catch (const InputProblems& problems) {
            return problems.what();
        }
        return "";
    }
    static SetupConfiguration Runs(const char* program, bool useDirs = true) {
        SetupConfiguration c;
        c.executable = program;
        c.useDirs = useDirs;
        return c;
    }
    TempTree tree_;
};

// Each case names what must appear in the report (all of it, for several
// problems of one run); empty: accepted.
constexpr bool kPosixOnly = true, kAnyName = false;

TEST_F(PackInputsTest, Refusals) {
    // Names and paths that only POSIX file systems hold: Windows refuses
    // them, or takes paths this long only from programs that ask for them.
#ifdef _WIN32
    const bool posixNames = false;
#else
    const bool posixNames = true;
    tree_.Write("twice/Setup.exe", "1");
    tree_.Write("twice/B.txt", "2");
    tree_.Write("twice/setup.EXE", "3");
    tree_.Write("colon/a:b.txt", "x");
    tree_.Write("device/con.txt", "x");
    tree_.Write("dotted/name.", "x");
    tree_.Write("many/a:1", "x");
    tree_.Write("many/b:2", "x");
    tree_.Write("many/ok.txt", "x");
    const std::string deep = std::string(125, 'd') + "/" + std::string(125, 'e');
    tree_.Write("deep/" + deep + "/f.txt", "x");
#endif
    tree_.Write("flat/a/readme.txt", "1");
    tree_.Write("flat/b/README.txt", "2");
    tree_.Write("flat/setup.exe", "x");
    tree_.Write("euro/\xE2\x82\xAC.txt", "x");  // in Windows-1252
    tree_.Write("greek/\xCE\xA9.txt", "x");     // not in Windows-1252: stored by its real name
    tree_.Write("config/SFXSETUP.ini", "x");
    tree_.Write("list/$D$E$L$.LST", "x");
    tree_.Write("list/sub/$d$e$l$.lst", "deeper: no clash");
    tree_.Write("program/sub/Install.exe", "MZ");
    tree_.Write("accented/\xC3\x89t\xC3\xA9.exe", "MZ");  // Été.exe
    const struct {
        std::vector<std::string> paths;
        bool posixOnly;
        SetupConfiguration configuration;
        std::vector<std::string> expected;
    } cases[] = {
        {{"twice"}, kPosixOnly, Runs("setup.exe"), {"twice/Setup.exe and ", "twice/setup.EXE both land as setup.EXE"}},
        {{"flat"}, kAnyName, Runs("setup.exe", false), {"flat/a/readme.txt and ", "flat/b/README.txt both land as", "--flat"}},
        {{"flat"}, kAnyName, Runs("setup.exe"), {}},
        {{"colon"}, kPosixOnly, Runs(""), {"a colon"}},
        {{"device"}, kPosixOnly, Runs(""), {"device name"}},
        {{"dotted"}, kPosixOnly, Runs(""), {"ending in a dot"}},
        {{"euro"}, kAnyName, Runs(""), {}},
        {{"greek"}, kAnyName, Runs(""), {}},
        {{"config"}, kAnyName, Runs(""), {"needs the name sfxsetup.ini"}},
        {{"list"}, kAnyName, Runs(""), {"list/$D$E$L$.LST: the launcher needs the name $d$e$l$.lst"}},
        {{"many"}, kPosixOnly, Runs(""), {"many/a:1: can't be stored", "\n", "many/b:2: can't be stored"}},
        {{"missing"}, kAnyName, Runs(""), {"missing: No such file"}},
        {{"program"}, kAnyName, Runs("install.exe"), {"the program to run, install.exe, is not among the packed files"}},
        {{"program"}, kAnyName, Runs("SUB/install.EXE"), {}},
        {{"program"}, kAnyName, Runs("\\sub\\install.exe"), {}},
        {{"program"}, kAnyName, Runs("install.exe", false), {}},
        {{"program"}, kAnyName, Runs("sub\\install.exe /q"), {"(its parameters go in --args)"}},
        {{"accented"}, kAnyName, Runs("\xC3\x89T\xC3\x89.EXE"), {}},  // ÉTÉ.EXE, as Windows compares
        {{"deep"}, kPosixOnly, Runs(""), {"f.txt: too long a path for Windows below any temporary folder"}},
        {{"deep"}, kPosixOnly, Runs("f.txt", false), {}},
    };
    for (const auto& c : cases) {
        if (c.posixOnly && !posixNames) continue;
        std::string report = Problems(c.paths, c.configuration);
        SCOPED_TRACE(c.paths[0] + " running " + c.configuration.executable + ": " + report);
        EXPECT_EQ(report.empty(), c.expected.empty());
        for (const std::string& part : c.expected) EXPECT_NE(report.find(part), std::string::npos) << part;
    }
}

// The longest temporary folder that still takes every file: a file's path
// holds 259 characters, a folder's 247; a folder of its own, which any run
// may take, 13 more.
TEST(RoomForTemporaryFolder, IsSetByTheTightestFileOrFolder) {
    const std::string folder200(200, 'f'), name240(240, 'n');
    std::string kanji240;
    for (int i = 0; i < 240; ++i) kanji240 += "\xE8\xAA\x9E";
    const struct {
        std::vector<std::string> stored;
        bool useDirs;
        size_t characters;
        size_t tightest;  // index into stored
    } cases[] = {
        {{"a.txt"}, true, 241, 0},
        {{"a.txt", name240}, true, 6, 1},
        {{"a.txt", kanji240}, true, 6, 1},  // Windows counts characters, not bytes
        {{folder200 + "\\y.txt", "a.txt"}, true, 34, 0},  // the folder, not the file's 40
        {{folder200 + "\\y.txt"}, false, 241, 0},          // flat: the name alone
        {{"a.txt", std::string(246, 'n')}, true, 0, 1},
        {{std::string(260, 'n')}, true, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<PackInput> inputs;
        for (const std::string& stored : c.stored) inputs.push_back({"source", stored, stored});
        SetupConfiguration configuration;
        configuration.useDirs = c.useDirs;
        PathRoom room = RoomForTemporaryFolder(inputs, configuration);
        SCOPED_TRACE(c.stored[0].substr(0, 20) + (c.useDirs ? "" : ", flat"));
        EXPECT_EQ(room.characters, c.characters);
        EXPECT_EQ(room.tightest, &inputs[c.tightest]);
    }
    EXPECT_EQ(RoomForTemporaryFolder({}, SetupConfiguration()).tightest, nullptr);
}

TEST_F(PackInputsTest, SymbolicLinksAreFollowed) {
    tree_.Write("real/file.txt", "x");
    tree_.MakeFolder("in");
    if (!tree_.Link(tree_.Path() + "/real/file.txt", "in/link.txt")) GTEST_SKIP() << "no symbolic links here";
    ASSERT_TRUE(tree_.Link(tree_.Path() + "/real", "in/folder"));
    std::vector<PackInput> inputs = CollectInputs({tree_.Path() + "/in"});
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].stored, "folder\\file.txt");
    EXPECT_EQ(inputs[1].stored, "link.txt");
    EXPECT_EQ(inputs[1].size, 1);

    tree_.MakeFolder("broken");
    ASSERT_TRUE(tree_.Link("nowhere", "broken/gone.txt"));
    EXPECT_NE(Problems({"broken"}, Runs("")).find("broken/gone.txt: a broken symbolic link"), std::string::npos);

    tree_.MakeFolder("loop/inner");
    ASSERT_TRUE(tree_.Link("..", "loop/inner/up"));
    EXPECT_NE(Problems({"loop"}, Runs("")).find("loop/inner/up: a symbolic link loop"), std::string::npos);
    ASSERT_TRUE(tree_.Link("self", "loop/self"));
    EXPECT_NE(Problems({"loop"}, Runs("")).find("loop/self: a symbolic link loop"), std::string::npos);
}

// Building into a packed folder must not pack the earlier setup.
TEST_F(PackInputsTest, TheOutputAndItsTemporaryAreLeftOut) {
    tree_.Write("small/a.txt", "a");
    std::string output = tree_.Write("small/setup-out.exe", "an earlier setup");
    tree_.Write("small/setup-out.exe.partial-x1Y2z3", "a stale temporary");
    tree_.Write("small/sub/setup-out.exe.partial-x1Y2z3", "not a temporary of it: another folder");
    std::vector<PackInput> inputs = CollectInputs({tree_.Path() + "/small"}, output);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].stored, "a.txt");
    EXPECT_EQ(inputs[1].stored, "sub\\setup-out.exe.partial-x1Y2z3");
    EXPECT_EQ(CollectInputs({tree_.Path() + "/small"}, tree_.Path() + "/small/not-yet.exe").size(), 4u);
}

// Names and texts reach the terminal in UTF-8 with their control bytes
// escaped: a name can't move the cursor, ring or retitle the window.
TEST(ShownName, ControlBytesEscapedAndWindows1252Converted) {
    const struct {
        std::string ansi, shown;
    } cases[] = {
        {"plain.txt", "plain.txt"},
        {"\x1B]0;owned\x07.txt", "\\x1B]0;owned\\x07.txt"},
        {std::string("x\0\r\n\t\x7F", 6), "x\\x00\\x0D\\x0A\\x09\\x7F"},
        {"'x' ist kein g\xFCltiger Integerwert", "'x' ist kein g\xC3\xBCltiger Integerwert"},
        {"\x80 \x9F", "\xE2\x82\xAC \xC5\xB8"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownName(c.ansi), c.shown) << c.shown;
    // Texts that mix UTF-8 with bytes from an archive, as a failure's message
    // may: the UTF-8 shows, the stray bytes are escaped.
    EXPECT_EQ(Printable("g\xC3\xBCltig \xFC \xC2\x9B[2J \xE2\x82"), "g\xC3\xBCltig \\xFC \\xC2\\x9B[2J \\xE2\\x82");
    EXPECT_TRUE(HoldsControlBytes("a\tb"));
    EXPECT_FALSE(HoldsControlBytes("\xE9t\xE9"));
}

}  // namespace
