/*
 * Checks that three readers of a configuration's Parameters value agree byte for byte: the
 * `ProfileValue` reader, `ReadConfiguration`, and the system's `GetPrivateProfileStringA` reading
 * the same text from a file in a temporary folder. Each test builds a text, hands it to both
 * fixture helpers and compares what they return. The last test runs values through
 * `WriteConfiguration` and both readers, and checks that `ValueProblem` turns away values that
 * would not come back intact.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "format/profile.h"
#include "pack/configuration.h"
#include "tests/win32/temp_folder.h"

namespace {

// The launcher and the builder read a configuration from memory with one
// reader; setups made before read theirs with the system's profile reader
// from a file. These tables run the reader against the real
// GetPrivateProfileStringA, so that the two can't drift.
class ProfileValues : public ::testing::Test {
protected:
    // What the system's reader returns for `key` in `section` of this file.
    std::string SystemReads(const std::string& text, const char* section = "VOLQ Configuration",
                            const char* key = "Parameters") {
        std::string path = folder_.Path() + "\\setup.ini";
        // Each call overwrites the same file. Binary mode keeps the line ends as written, so the
        // CR-only and LF-only cases reach the system reader unchanged.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        char value[260];
        // A value too long for the 260-byte buffer comes back cut short. The returned length
        // leaves out the terminating NUL, and a missing key yields the empty default with length
        // 0.
        DWORD length = GetPrivateProfileStringA(section, key, "", value, sizeof value, path.c_str());
        return std::string(value, length);
    }
    static std::string OurReaderReads(const std::string& text, const char* section = "VOLQ Configuration",
                                      const char* key = "Parameters") {
        // The text is passed with its size, so bytes after an embedded NUL still reach the reader.
        Text value = ProfileValue(Text(text.data(), text.size()), section, key);
        return std::string(value.Data(), value.Length());
    }
    TempFolder folder_;
};

TEST_F(ProfileValues, ValuesReadAsTheSystemReadsThem) {
    // These cover quotes, blanks, tabs, control characters, a leading `;`, and lengths on either
    // side of the buffer limit, both bare and quoted.
    const std::string raw[] = {
        "plain", "  padded  ", "\t tabbed \t", "\"quoted\"", "'single'", "\"unbalanced", "unbalanced\"",
        "\"a\" b \"c\"", "\"\"", "\"", "'", "\"'", " \"inner\" ", "; not a comment", "a = b", "",
        std::string(300, 'x'), "\"" + std::string(258, 'y') + "\"", "\"" + std::string(259, 'y') + "\"",
        "\"" + std::string(260, 'y') + "\"", std::string(259, 'z'), std::string(260, 'z'), "\x1A" "ctrl-z\x1A",
        "\v\fformfeed", "mid\rdle",
    };
    for (const std::string& value : raw) {
        // Each value is wrapped in the smallest file that holds it, with CRLF line ends.
        std::string text = "[VOLQ Configuration]\r\nParameters=" + value + "\r\n";
        EXPECT_EQ(ReadConfiguration(text, 0).parameters, SystemReads(text)) << "Parameters=" << value;
        EXPECT_EQ(OurReaderReads(text), SystemReads(text)) << "Parameters=" << value;
    }
}

// Whole files, as a hostile or hand-made archive may hold them: sections
// and keys repeated, misplaced or malformed, odd line ends.
TEST_F(ProfileValues, FilesReadAsTheSystemReadsThem) {
    // The NUL entries are built with an explicit length so that they keep bytes past the NUL,
    // which a plain C-string constructor would drop.
    const std::string files[] = {
        "[VOLQ Configuration]\r\nParameters=first\r\nParameters=second\r\n",
        "[VOLQ Configuration]\r\nParameters=first\r\n[VOLQ Configuration]\r\nParameters=second\r\n",
        "[VOLQ Configuration]\r\nExecutable=a\r\n[volq configuration]\r\nParameters=second\r\n",
        "[Other]\r\nParameters=other\r\n[VOLQ Configuration]\r\nParameters=mine\r\n[Other]\r\nParameters=x\r\n",
        "Parameters=before\r\n[VOLQ Configuration]\r\n",
        "[ VOLQ Configuration ]\r\nParameters=blanks\r\n",
        "  [VOLQ Configuration]  \r\n  Parameters  =  indented  \r\n",
        "[VOLQ Configuration]x\r\nParameters=trailing\r\n",
        "[VOLQ Configuration] ; comment]\r\nParameters=last bracket\r\n",
        "[VOLQ Configuration\r\nParameters=no bracket\r\n",
        "[VOLQ Configuration]\r\n;Parameters=commented\r\n",
        "[VOLQ Configuration]\rParameters=cr only\r",
        "[VOLQ Configuration]\nParameters=lf only\n",
        "[VOLQ Configuration]\r\nParameters=no line end",
        "[VOLQ Configuration]\r\nparameters=lower\r\n",
        "[VOLQ Configuration]\r\nParameters\r\n",
        "[VOLQ Configuration]\r\nParameters==two\r\n",
        std::string("[VOLQ Configuration]\r\nParameters=nul\0after\r\n", 38),
        std::string("[VOLQ Configuration]\r\nPara\0meters=nul in key\r\n", 44),
        "\xEF\xBB\xBF[VOLQ Configuration]\r\nParameters=utf-8 mark\r\n",
        "[VOLQ Configuration]\r\n\x1A\r\nParameters=after ctrl-z\r\n",
        "",
    };
    for (const std::string& text : files) {
        EXPECT_EQ(OurReaderReads(text), SystemReads(text)) << testing::PrintToString(text);
        EXPECT_EQ(ReadConfiguration(text, 0).parameters, SystemReads(text)) << testing::PrintToString(text);
    }
}

TEST_F(ProfileValues, WhatTheBuilderWritesArrivesAsGiven) {
    const std::string values[] = {
        "\"<TD>a b\" /q \"c d\"", "/q", " leading", "trailing ", "\"enclosed\"", "'enclosed'", "\"", "\"\"",
        "\"one", "two\"", "", std::string(259, 'm'), "\"" + std::string(255, 'n') + "\"", " " + std::string(256, 'o'),
        "\x1A" "ctrl-z",
    };
    for (const std::string& value : values) {
        // An empty result means the builder accepts the value. The assert stops the test before
        // writing anything the builder would refuse.
        ASSERT_EQ(ValueProblem(value), "") << value;
        SetupConfiguration c;
        c.parameters = value;
        // The writer must keep quotes and leading or trailing blanks safe, so that the system
        // reader gives back exactly what was set.
        EXPECT_EQ(SystemReads(WriteConfiguration(c)), value);
        EXPECT_EQ(OurReaderReads(WriteConfiguration(c)), value);
    }
    // These sit one past the accepted lengths above. A bare 259-character value passes but 260
    // fails, and a quoted or blank-led value passes at 257 characters but fails at 258.
    for (const std::string& tooLong : {std::string(260, 'm'), " " + std::string(257, 'o'), "\"" + std::string(256, 'p') + "\""})
        EXPECT_NE(ValueProblem(tooLong), "") << tooLong.size();
}

}  // namespace
