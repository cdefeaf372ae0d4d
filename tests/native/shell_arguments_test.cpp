#include "format/shell_arguments.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Rewritten {
    int refused;
    std::wstring text;
};

Rewritten Rewrite(ArgumentReader reader, const wchar_t* typed, unsigned room = 256) {
    wchar_t text[256] = {}, scratch[256];
    ArgumentOutput out = {text, room, 0};
    int refused = AppendArguments(reader, typed, scratch, &out);
    return {refused, refused == 0 ? std::wstring(text) : std::wstring()};
}

// What the starter writes after the batch file's name, for arguments as an
// administrator or a deployment tool typed them: every argument reaches the
// batch file as itself, or the run is refused at that argument.
TEST(BatchArguments, ArriveAsTypedOrAreRefused) {
    const struct {
        const wchar_t* typed;
        int refused;
        const wchar_t* written;
    } cases[] = {
        {L"", 0, L""},
        {L"  /quiet  KEY-123 ", 0, L" /quiet KEY-123"},
        {L"\"C:\\my dir\\\\\" b", 0, L" \"C:\\my dir\\\" b"},
        {L"a,b c;d e=f \"\"", 0, L" \"a,b\" \"c;d\" \"e=f\" \"\""},
        {L"x&C:\\outside\\pwn.exe", 1, nullptr},
        {L"ok \"\\\"&C:\\outside\\pwn.exe\"", 2, nullptr},
        {L"a|b", 1, nullptr},
        {L"\"a > b\"", 1, nullptr},
        {L"a%COMSPEC%", 1, nullptr},
        {L"!x!", 1, nullptr},
        {L"^", 1, nullptr},
        {L"(x)", 1, nullptr},
        {L"a \"line\nbreak\"", 2, nullptr},
        {L"a b \"c\x2028\"", 3, nullptr},
        {L"\"quote\\\"inside\"", 1, nullptr},
    };
    for (const auto& c : cases) {
        Rewritten result = Rewrite(ArgumentReader::kCommandShell, c.typed);
        EXPECT_EQ(result.refused, c.refused) << c.typed;
        if (c.written) {
            EXPECT_EQ(result.text, c.written) << c.typed;
        }
    }
}

// msiexec splits at blanks only; a property keeps its name outside the
// quotation marks, as msiexec expects it.
TEST(PackageArguments, KeepTheirPropertiesWhole) {
    const struct {
        const wchar_t* typed;
        int refused;
        const wchar_t* written;
    } cases[] = {
        {L"/qn INSTALLDIR=\"C:\\Program Files\\App\"", 0, L" /qn INSTALLDIR=\"C:\\Program Files\\App\""},
        {L"\"KEY=x /i C:\\evil.msi\"", 0, L" KEY=\"x /i C:\\evil.msi\""},
        {L"\"A B=c\" D=", 0, L" \"A B=c\" D="},
        {L"\"two words\" a&b %x%", 0, L" \"two words\" a&b %x%"},
        {L"\"a\\\"b\"", 1, nullptr},
        {L"/qn \"a\rb\"", 2, nullptr},
    };
    for (const auto& c : cases) {
        Rewritten result = Rewrite(ArgumentReader::kInstaller, c.typed);
        EXPECT_EQ(result.refused, c.refused) << c.typed;
        if (c.written) {
            EXPECT_EQ(result.text, c.written) << c.typed;
        }
    }
}

// Character by character: what cmd.exe, running a batch file, and
// msiexec.exe take inside an argument as itself.
TEST(ArgumentCharacters, TakenAsThemselves) {
    const struct {
        wchar_t c;
        bool batch, package;
    } cases[] = {
        {'a', true, true},     {' ', true, true},     {'~', true, true},     {'$', true, true},
        {'\'', true, true},    {'\\', true, true},    {'=', true, true},     {0xE9, true, true},
        {0xA0, true, true},    {0x20AC, true, true},  {0x65E5, true, true},  {'"', false, false},
        {'%', false, true},    {'!', false, true},    {'&', false, true},    {'|', false, true},
        {'<', false, true},    {'>', false, true},    {'^', false, true},    {'(', false, true},
        {')', false, true},    {'\n', false, false},  {'\r', false, false},  {'\t', false, false},
        {0x1B, false, false},  {0x7F, false, false},  {0x85, false, false},  {0x9F, false, false},
        {0x2028, false, false}, {0x2029, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReaderTakes(ArgumentReader::kCommandShell, c.c), c.batch) << static_cast<unsigned>(c.c);
        EXPECT_EQ(ReaderTakes(ArgumentReader::kInstaller, c.c), c.package) << static_cast<unsigned>(c.c);
    }
}

TEST(BatchArguments, ReportWhenTheyDoNotFit) {
    EXPECT_EQ(Rewrite(ArgumentReader::kCommandShell, L"abc def", 8).refused, -1);
    EXPECT_EQ(Rewrite(ArgumentReader::kCommandShell, L"abc def", 9).refused, 0);
}

}  // namespace
