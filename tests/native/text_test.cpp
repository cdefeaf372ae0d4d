/*
 * Checks the Text byte string and the helpers that work on it: splitting paths into a folder and a
 * name, keeping embedded zero bytes, and flattening log text onto one line.
 */
#include <gtest/gtest.h>

#include "base/text.h"

namespace {

TEST(PathParts, SplitAtTheLastBackslashOrColon) {
    const struct {
        const char* path;
        const char* directory;
        const char* file;
    } cases[] = {
        {"C:\\T\\sub\\a.txt", "C:\\T\\sub\\", "a.txt"},
        {"D:readme.txt", "D:", "readme.txt"},
        {"readme.txt", "", "readme.txt"},
        {"\\\\server\\share\\f", "\\\\server\\share\\", "f"},
        {"dir\\", "dir\\", ""},
        {"", "", ""},
    };
    // The folder part keeps its trailing backslash or colon, so the two parts joined give the path
    // back, e.g. "D:readme.txt" gives "D:" and "readme.txt".
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryPart(Text(c.path)), c.directory) << c.path;
        EXPECT_EQ(FileNamePart(Text(c.path)), c.file) << c.path;
    }
}

TEST(TextType, KeepsBytesIncludingZeros) {
    // The length constructor keeps the zero byte that a C string would end at.
    Text text("a\0b", 3);
    text.Append(Text("\xFC"));
    EXPECT_EQ(text.Length(), 4u);
    EXPECT_EQ(text, Text("a\0b\xFC", 4));
    EXPECT_EQ(text.Sub(1, 2), Text("\0b", 2));
    // A start past the end gives an empty Text rather than failing.
    EXPECT_EQ(text.Sub(9), "");
    EXPECT_EQ(text.Find('b'), 2u);
    EXPECT_EQ(text.Find('z'), kNotFound);
    // CStr still puts a zero after the last byte, at index 4 for four bytes.
    EXPECT_EQ(text.CStr()[4], 0);
}

TEST(LogLines, EveryLineBreakAnyReaderHonoursBecomesOneBlank) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\r\nend 0", "a  end 0"},
        {"tab\there\x7F", "tab here "},
        {"next\xC2\x85line", "next line"},              // U+0085
        {"c1 \xC2\x80 \xC2\x9F", "c1    "},                 // U+0080, U+009F
        {"ls\xE2\x80\xA8ps\xE2\x80\xA9", "ls ps "},         // U+2028, U+2029
        {"\xC2\xA0\xC3\xA4\xE2\x80\xA6\xE2\x80\xAA", "\xC2\xA0\xC3\xA4\xE2\x80\xA6\xE2\x80\xAA"},  // kept
        {"cut \xC2", "cut \xC2"},
        {"cut \xE2\x80", "cut \xE2\x80"},
        {"", ""},
    };
    for (const auto& c : cases) {
        Text text(c.in);
        // Rewrites in place and returns the new length, which can be shorter than the input: the
        // two-byte U+0085 or the three-byte U+2028 each become one blank, while a sequence cut off
        // at the end is kept.
        size_t length = FlattenToOneLine(text.Data(), text.Length());
        EXPECT_EQ(Text(text.Data(), length), c.out) << c.in;
    }
}

}  // namespace
