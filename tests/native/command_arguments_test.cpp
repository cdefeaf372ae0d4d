#include <gtest/gtest.h>

#include <string>

#include "format/command_arguments.h"

namespace {

TEST(FirstUnsafeForCommandShell, FindsTheFirstCharacterCmdTakesForItsOwn) {
    const struct {
        std::string text;
        size_t unsafe;
    } cases[] = {
        {"", kNotFound},
        {"/qn /log C:\\Temp\\x y.txt INSTALLDIR=<TD>", 36},  // a folder macro: its path may hold any
        {"/q /dir=C:\\Program Files\\Acme /lang=de-DE ~1 'x' [y] {z} $ # @ ; , = +", kNotFound},
        {"a\"b", 1}, {"a%b", 1}, {"a!b", 1}, {"a&b", 1}, {"a|b", 1},
        {"a<b", 1}, {"a>b", 1}, {"a^b", 1}, {"a(b", 1}, {"a)b", 1},
        {"one\ntwo", 3}, {"one\rtwo", 3}, {"tab\there", 3}, {std::string("nul\0x", 5), 3},
        {"\x1B[2J", 0}, {"del\x7F", 3},
        {"next \xC2\x85line", 5},                 // U+0085, a C1 control
        {"\xC3\xA9t\xC3\xA9 \xC2\xA0 \xE2\x82\xAC", kNotFound},  // é, no-break space, €
        {"\xC2", kNotFound},                      // a lone lead byte is no control
        {"x (y) & z", 2},                         // the first of several
        {"Ελληνικά /x 日本語", kNotFound},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FirstUnsafeForCommandShell(Text(c.text.data(), c.text.size())), c.unsafe) << c.text;
    }
}

}  // namespace
