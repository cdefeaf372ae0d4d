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

// What the starter writes after the installer's name, for arguments as an
// administrator or a deployment tool typed them: every argument reaches the
// batch file or the package as itself, or the run is refused at that
// argument. msiexec splits at blanks only, and a property keeps its name
// outside the quotation marks, as msiexec expects it.
TEST(StarterArguments, ArriveAsTypedOrAreRefused) {
    constexpr ArgumentReader kBatch = ArgumentReader::kCommandShell, kPackage = ArgumentReader::kInstaller;
    const struct {
        ArgumentReader reader;
        const wchar_t* typed;
        int refused;
        const wchar_t* written;
    } cases[] = {
        {kBatch, L"", 0, L""},
        {kBatch, L"  /quiet  KEY-123 ", 0, L" /quiet KEY-123"},
        {kBatch, L"\"C:\\my dir\\\\\" b", 0, L" \"C:\\my dir\\\" b"},
        {kBatch, L"a,b c;d e=f \"\"", 0, L" \"a,b\" \"c;d\" \"e=f\" \"\""},
        {kBatch, L"x&C:\\outside\\pwn.exe", 1, nullptr},
        {kBatch, L"ok \"\\\"&C:\\outside\\pwn.exe\"", 2, nullptr},
        {kBatch, L"a|b", 1, nullptr},
        {kBatch, L"\"a > b\"", 1, nullptr},
        {kBatch, L"a%COMSPEC%", 1, nullptr},
        {kBatch, L"!x!", 1, nullptr},
        {kBatch, L"^", 1, nullptr},
        {kBatch, L"(x)", 1, nullptr},
        {kBatch, L"a \"line\nbreak\"", 2, nullptr},
        {kBatch, L"a b \"c\x2028\"", 3, nullptr},
        {kBatch, L"\"quote\\\"inside\"", 1, nullptr},
        {kPackage, L"/qn INSTALLDIR=\"C:\\Program Files\\App\"", 0, L" /qn INSTALLDIR=\"C:\\Program Files\\App\""},
        {kPackage, L"\"KEY=x /i C:\\evil.msi\"", 0, L" KEY=\"x /i C:\\evil.msi\""},
        {kPackage, L"\"A B=c\" D=", 0, L" \"A B=c\" D="},
        {kPackage, L"\"two words\" a&b %x%", 0, L" \"two words\" a&b %x%"},
        {kPackage, L"\"a\\\"b\"", 1, nullptr},
        {kPackage, L"/qn \"a\rb\"", 2, nullptr},
    };
    for (const auto& c : cases) {
        Rewritten result = Rewrite(c.reader, c.typed);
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
