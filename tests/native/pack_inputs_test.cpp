/*
 * Tests the builder's checks on the files it packs. CollectCheckedInputs and CollectInputs walk
 * paths inside a TempTree and report every problem of a run at once, by throwing InputProblems
 * whose what() lists them one per line. The cases cover names Windows can't hold, entries whose
 * landings meet after case folding, names the launcher reserves, the program to run, path length,
 * symbolic links and an output among the inputs. CheckInputs is held to FirstRepeatedLanding so
 * the builder and the launcher agree. RoomForTemporaryFolder gives the path length left for a
 * temporary folder, and ShownName and Printable make names safe for the terminal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/name_folding.h"
#include "pack/pack_inputs.h"
#include "pack/stored_names.h"
#include "tests/native/temp_tree.h"

namespace {

class PackInputsTest : public ::testing::Test {
protected:
    // Every problem CollectCheckedInputs finds, one per line, or "".
    std::string Problems(const std::vector<std::string>& relativePaths, const SetupConfiguration& configuration) {
        std::vector<std::string> paths;
        for (const std::string& path : relativePaths) paths.push_back(tree_.Path() + "/" + path);
        try {
            CollectCheckedInputs(paths, configuration);
        } catch (const InputProblems& problems) {
            return problems.what();
        }
        return "";
    }
    // useDirs true keeps folders in the landing names; false lands every file flat.
    static SetupConfiguration Runs(const char* program, bool useDirs = true) {
        SetupConfiguration c;
        c.executable = program;
        c.useDirs = useDirs;
        return c;
    }
    // Each test gets a fresh tree, so the files one test writes never reach another.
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
    // Only here does the tree get names Windows can't create: names differing only in case,
    // colons, device names and trailing dots. On Windows, posixNames is false and those cases are
    // skipped.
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
    // One folder holding several problems at once, so the report must list each of them along with
    // the missing program.
    for (const char* name : {"con.txt", "a:b.txt", "trail.", "sfxsetup.ini", "sub.txt", "SUB.TXT"})
        tree_.Write(std::string("mixed/") + name, "x");
    // The folder part is 125 + 1 + 125 = 251 characters, above the 247 a Windows folder path may
    // hold. Landing flat keeps only "f.txt", which fits.
    const std::string deep = std::string(125, 'd') + "/" + std::string(125, 'e');
    tree_.Write("deep/" + deep + "/f.txt", "x");
#endif
    tree_.Write("flat/a/readme.txt", "1");
    tree_.Write("flat/b/README.txt", "2");
    tree_.Write("flat/setup.exe", "x");
    // Both names must be accepted, whether or not Windows-1252 can hold them.
    tree_.Write("euro/\xE2\x82\xAC.txt", "x");  // in Windows-1252
    tree_.Write("greek/\xCE\xA9.txt", "x");     // not in Windows-1252: stored by its real name
    tree_.Write("config/SFXSETUP.ini", "x");
    // At the top level this name needs the exact lowercase form the launcher looks for. One folder
    // down it is an ordinary file.
    tree_.Write("list/$D$E$L$.LST", "x");
    tree_.Write("list/sub/$d$e$l$.lst", "deeper: no clash");
    tree_.Write("program/sub/Install.exe", "MZ");
    // The program name "ÉTÉ.EXE" must find this file by the same case folding Windows uses.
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
        {{"mixed"}, kPosixOnly, Runs("setup.exe"),
         {"con.txt: can't be stored", "a:b.txt: can't be stored", "trail.: can't be stored", "sfxsetup.ini: the launcher",
          "SUB.TXT and ", "sub.txt both land", "the program to run, setup.exe"}},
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
    // A report is empty exactly when no fragment is expected, and each fragment must occur
    // somewhere in it, in any order.
    for (const auto& c : cases) {
        if (c.posixOnly && !posixNames) continue;
        std::string report = Problems(c.paths, c.configuration);
        // The trace prints the whole report, so a failed fragment search shows what was said
        // instead.
        SCOPED_TRACE(c.paths[0] + " running " + c.configuration.executable + ": " + report);
        EXPECT_EQ(report.empty(), c.expected.empty());
        for (const std::string& part : c.expected) EXPECT_NE(report.find(part), std::string::npos) << part;
    }
}

// The builder refuses exactly the runs that list, test and the launcher
// would find a repeated landing in, at the same entry.
TEST(CheckInputs, AgreesWithFirstRepeatedLanding) {
    // The builder's report and FirstRepeatedLanding must agree on whether a run clashes and at
    // which entry.
    const struct {
        std::vector<std::string> stored;  // sorted, as collected
        bool useDirs;
    } cases[] = {
        {{"README.TXT", "a.txt", "readme.txt"}, true},
        {{"\xC3\x89T\xC3\x89.txt", "\xC3\xA9t\xC3\xA9.txt"}, true},         // ÉTÉ, été
        {{"\xC5\xB8.txt", "\xC3\xBF.txt"}, true},                           // Ÿ, ÿ
        {{"\xCE\x9B\xCE\xA3", "\xCE\xBB\xCF\x82"}, true},                   // ΛΣ, λς
        {{"\xD0\x81\xD0\x96", "\xD1\x91\xD0\xB6"}, true},                   // ЁЖ, ёж
        {{"a\\readme.txt", "b\\README.txt", "c\\x.txt"}, false},
        {{"a\\readme.txt", "b\\README.txt", "c\\x.txt"}, true},
        {{"\xC3\x9F", "SS", "\xC4\xB1", "I", "i.txt", "\xC2\xB5", "\xCE\x9C"}, true},  // ß SS ı I µ Μ
        {{}, true},
    };
    for (const auto& c : cases) {
        std::vector<PackInput> inputs;
        std::vector<Text> parts;
        SetupConfiguration configuration;
        configuration.useDirs = c.useDirs;
        for (const std::string& stored : c.stored) {
            // The report names an entry by the first string, "in/" plus the stored name.
            inputs.push_back({"in/" + stored, stored, stored});
            // LandingPart gives the part FirstRepeatedLanding compares, so both sides judge the
            // same strings.
            std::string part = LandingPart(inputs.back(), configuration);
            parts.push_back(Text(part.data(), part.size()));
        }
        std::string report;
        try {
            CheckInputs(inputs, configuration);
        } catch (const InputProblems& problems) {
            report = problems.what();
        }
        int32_t first = FirstRepeatedLanding(parts.data(), static_cast<int32_t>(parts.size()));
        SCOPED_TRACE(c.stored.empty() ? "no names" : c.stored[0]);
        if (first < 0) {
            EXPECT_EQ(report, "");
        } else {
            std::string firstLine = report.substr(0, report.find('\n'));
            // The entry FirstRepeatedLanding returns must be the second of the pair on the
            // report's first line. For the first case, index 2 gives " and in/readme.txt both land
            // as".
            EXPECT_NE(firstLine.find(" and in/" + c.stored[first] + " both land as"), std::string::npos) << report;
        }
    }
}

// The longest temporary folder that still takes every file: a file's path
// holds 259 characters, a folder's 247; a folder of its own, which any run
// may take, 13 more.
TEST(RoomForTemporaryFolder, IsSetByTheTightestFileOrFolder) {
    const std::string folder200(200, 'f'), name240(240, 'n');
    std::string kanji240;
    // Each kanji is three bytes of UTF-8: 720 bytes, but 240 characters.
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
        // The room is 259 minus the file's characters minus 13, or 247 minus the folder's
        // characters minus 13, whichever is least, and never below 0. For "a.txt": 259 − 5 − 13 =
        // 241. For folder200: 247 − 200 − 13 = 34, below the file's 259 − 206 − 13 = 40.
        PathRoom room = RoomForTemporaryFolder(inputs, configuration);
        SCOPED_TRACE(c.stored[0].substr(0, 20) + (c.useDirs ? "" : ", flat"));
        EXPECT_EQ(room.characters, c.characters);
        // tightest points into inputs, so it is compared by address.
        EXPECT_EQ(room.tightest, &inputs[c.tightest]);
    }
    // With no inputs there is no tightest entry.
    EXPECT_EQ(RoomForTemporaryFolder({}, SetupConfiguration()).tightest, nullptr);
}

TEST_F(PackInputsTest, SymbolicLinksAreFollowed) {
    tree_.Write("real/file.txt", "x");
    tree_.MakeFolder("in");
    // Link returns false where links can't be made, and the test is then skipped.
    if (!tree_.Link(tree_.Path() + "/real/file.txt", "in/link.txt")) GTEST_SKIP() << "no symbolic links here";
    ASSERT_TRUE(tree_.Link(tree_.Path() + "/real", "in/folder"));
    // The folder link's files are stored under the link's own name with a backslash, and they sort
    // before link.txt. The file link takes the size of its one-byte target.
    std::vector<PackInput> inputs = CollectInputs({tree_.Path() + "/in"});
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].stored, "folder\\file.txt");
    EXPECT_EQ(inputs[1].stored, "link.txt");
    EXPECT_EQ(inputs[1].size, 1);

    tree_.MakeFolder("broken");
    ASSERT_TRUE(tree_.Link("nowhere", "broken/gone.txt"));
    // A link to a path that doesn't exist must be reported, not skipped.
    EXPECT_NE(Problems({"broken"}, Runs("")).find("broken/gone.txt: a broken symbolic link"), std::string::npos);

    tree_.MakeFolder("loop/inner");
    // "up" leads back to its own parent, and "self" names itself. Both are cycles, and each must
    // be reported as a loop.
    ASSERT_TRUE(tree_.Link("..", "loop/inner/up"));
    EXPECT_NE(Problems({"loop"}, Runs("")).find("loop/inner/up: a symbolic link loop"), std::string::npos);
    ASSERT_TRUE(tree_.Link("self", "loop/self"));
    EXPECT_NE(Problems({"loop"}, Runs("")).find("loop/self: a symbolic link loop"), std::string::npos);
}

// The setup may not replace a file it packs, nor land in a packed folder,
// where the next build would pack it (and this one its temporaries).
TEST_F(PackInputsTest, AnOutputAmongTheInputsIsRefused) {
    // t ends in "/", so each case joins relative paths to it directly.
    const std::string t = tree_.Path() + "/";
    tree_.Write("app/a.txt", "a");
    tree_.Write("app/setup-out.exe", "an earlier setup");
    tree_.Write("app/sub/b.txt", "b");
    tree_.MakeFolder("out");
    // Without links, the cases marked throughLink are skipped.
    const bool links = tree_.Link(t + "app", "out/linked");
    const std::string inApp = "it lies in the packed folder " + t + "app";
    const struct {
        std::vector<std::string> inputs;
        std::string output;  // relative to the tree
        std::string packed;  // what the report names besides the output; "" when accepted
        bool throughLink;
    } cases[] = {
        {{"app"}, "app/a.txt", t + "app/a.txt", false},
        {{"app"}, "app/setup-out.exe", t + "app/setup-out.exe", false},
        {{"app"}, "app/new.exe", inApp, false},
        {{"app"}, "app/sub/new.exe", inApp + "/sub", false},
        {{"app/a.txt"}, "app/a.txt", t + "app/a.txt", false},
        {{"app/a.txt"}, "app/sub/../a.txt", t + "app/a.txt", false},
        {{"app/a.txt", "app/sub"}, "app/sub/b.txt", t + "app/sub/b.txt", false},
        {{"app"}, "out/linked/new.exe", inApp, true},
        {{"out"}, "app/a.txt", t + "out/linked/a.txt", true},
        {{"app/a.txt"}, "app/new.exe", "", false},
        {{"app/sub"}, "app/new.exe", "", false},
        {{"app/sub"}, "out/new.exe", "", false},
    };
    for (const auto& c : cases) {
        if (c.throughLink && !links) continue;
        std::vector<std::string> paths;
        for (const std::string& input : c.inputs) paths.push_back(t + input);
        std::string report;
        try {
            // The second argument is the output path. It is checked against everything the walk
            // collects.
            CollectInputs(paths, t + c.output);
        } catch (const InputProblems& problems) {
            report = problems.what();
        }
        SCOPED_TRACE(c.output + " from " + c.inputs[0]);
        // The whole report must match: the output as given, then what it clashes with.
        EXPECT_EQ(report, c.packed.empty() ? "" : t + c.output + ": the output is one of the inputs (" + c.packed + ")");
    }
}

TEST_F(PackInputsTest, AnOutputThatIsTheStubOrIconIsRefused) {
    std::string stub = tree_.Write("tools/stub.exe", "MZ");
    tree_.Write("tools/icon.ico", "icon");
    // These two calls must return normally, since an output that is neither the stub nor the icon
    // is not refused.
    RefuseOutputAmong(tree_.Path() + "/tools/new.exe", {stub, ""});
    RefuseOutputAmong(stub, {tree_.Path() + "/tools/icon.ico", ""});
    try {
        // Spelled through "tools/..", the output is still the stub. The report keeps the output as
        // given and names the stub.
        RefuseOutputAmong(tree_.Path() + "/tools/../tools/stub.exe", {tree_.Path() + "/tools/icon.ico", stub});
        ADD_FAILURE() << "the stub was taken for the output";
    } catch (const InputProblems& problems) {
        EXPECT_EQ(std::string(problems.what()),
                  tree_.Path() + "/tools/../tools/stub.exe: the output is one of the inputs (" + stub + ")");
    }
}

// Names and texts reach the terminal in UTF-8 with their control bytes
// escaped: a name can't move the cursor, ring or retitle the window.
TEST(ShownName, ControlBytesEscapedAndWindows1252Converted) {
    // The input is read as Windows-1252, and the output is UTF-8 with each control byte written as
    // \xNN. For example, 0x80 becomes € and 0x9F becomes Ÿ.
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
    // A tab counts as a control byte. The Windows-1252 letters in "\xE9t\xE9" do not.
    EXPECT_TRUE(HoldsControlBytes("a\tb"));
    EXPECT_FALSE(HoldsControlBytes("\xE9t\xE9"));
}

}  // namespace
