#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/real_names.h"
#include "pack/configuration.h"
#include "pack/stored_names.h"

namespace {

TEST(StandInNames, AsciiForEveryNameAndNeverTwiceTheSame) {
    const std::vector<std::string> names = {
        "readme.txt",
        "\xC3\x9C" "bersicht.txt",                  // Übersicht.txt
        "\xE6\x97\xA5\xE6\x9C\xAC.txt",             // 日本.txt
        "\xE4\xB8\xAD\xE6\x96\x87.txt",             // 中文.txt: the same stand-in, so the next free one
        "\xE4\xB8\xAD\xE6\x96\x87",                 // 中文, without an extension
        "__",                                       // a real name that the stand-in above would meet
        "\xCE\x9A\xCE\xB5\\a.txt",                  // Κε\a.txt
        "\xCE\x9B\xCE\xB5\\a.txt",                  // Λε\a.txt: the same folder stand-in, another file name
        "C\xC3\x96N.txt",                           // CÖN.txt: "CON" would be a device
        "d\xC3\xA9j\xC3\xA0.v\xC3\xBC",             // déjà.vü
        "A.TXT",
        "\xC3\xA1.txt",                             // á.txt meets A.TXT without regard to case
    };
    const std::vector<std::string> expected = {
        "readme.txt", "Ubersicht.txt", "__.txt", "__~2.txt", "__~2", "__", "__\\a.txt", "__\\a~2.txt",
        "C_N.txt",    "deja.vu",       "A.TXT",  "a~2.txt",
    };
    EXPECT_EQ(StandInNames(names), expected);
}

// The real name must land in the folder its stand-in names: the launcher
// and the builder's readers judge by this one rule.
TEST(StandInAgrees, SameFoldersCharacterForCharacter) {
    const struct {
        const char* standIn;
        const char* real;
        bool agrees;
    } cases[] = {
        {"x.txt", "\xC3\xA9.txt", true},
        {"__\\a~2.txt", "\xCE\x9B\xCE\xB5\\a.txt", true},  // the file's own name may differ
        {"sub\\deja\\x", "sub\\d\xC3\xA9j\xC3\xA0\\x", true},
        {"___\\x", "\xE6\x97\xA5\xE6\x9C\xAC\\x", false},  // two characters, three stand-ins
        {"_\\x", "\xE6\x97\xA5\xE6\x9C\xAC\\x", false},
        {"a\\x", "b\\x", false},
        {"a\\b\\x", "a\\x", false},
        {"a\\x", "a\\b\\x", false},
        {"x", "\\x", false},
        {"_\\x", "/\\x", false},                           // a separator is no stand-in
        {"a/x", "a\\x", false},
        {"_x", "\xC3\xA9x", true},
        {"\xC3\xA9\\x", "\xC3\xA9\\x", false},             // a stand-in is ASCII
        {"c:x", "c:\xC3\xA9", true},                       // refused later, as a colon
    };
    for (const auto& c : cases) EXPECT_EQ(StandInAgrees(Text(c.standIn), Text(c.real)), c.agrees) << c.real;
}

TEST(RealNames, WrittenAndReadBackWhole) {
    SetupConfiguration c;
    c.executable = "Ustanovka.exe";
    c.realExecutable = "\xD0\xA3\xD1\x81\xD1\x82\xD0\xB0\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xBA\xD0\xB0.exe";
    c.realParameters = " /x \"\xC3\xA9\" ";  // blanks and quotation marks at the ends stay
    c.realNames = {"", " \xC3\xA9=;[x].txt", ""};
    SetupConfiguration read = ReadConfiguration(WriteConfiguration(c), 3);
    EXPECT_EQ(read.realExecutable, c.realExecutable);
    EXPECT_EQ(read.realParameters, c.realParameters);
    EXPECT_EQ(read.realNames, c.realNames);
    EXPECT_EQ(read.executable, c.executable);
}

TEST(RealNames, TheLauncherNameOfAnEntry) {
    std::string name;
    EXPECT_TRUE(LauncherName("Caf\xE9.txt", "", &name));  // a catalog of another builder: Windows-1252
    EXPECT_EQ(name, "Caf\xC3\xA9.txt");
    EXPECT_TRUE(LauncherName("sub\\Cafe.txt", "sub\\Caf\xC3\xA9.txt", &name));
    EXPECT_EQ(name, "sub\\Caf\xC3\xA9.txt");
    EXPECT_FALSE(LauncherName("_.txt", "\xFF.txt", &name));
    EXPECT_FALSE(LauncherName("_.txt", "\xED\xA0\x80.txt", &name));
    EXPECT_FALSE(LauncherName("a\\_.txt", "b\\\xC3\xA9.txt", &name));
}

}  // namespace
