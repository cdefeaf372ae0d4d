/*
 * Checks how ReadSwitches takes the /sfx: switches off a command line into the globals gSwitches
 * and gExtensions, and what it passes on. ReadSwitches fills those globals instead of returning a
 * result, so each case resets gSwitches first and resets extractOnly after checking it. The
 * passed-on text is compared as typed and also by splitting it again with CommandLineToArgvW, so
 * its quotes and backslashes must survive unchanged.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "extract/extensions.h"
#include "launcher/command_switches.h"

namespace {

// Unset switches leave null pointers; OrEmpty makes null compare equal to an empty string.
std::wstring OrEmpty(const wchar_t* text) { return text ? text : L""; }

// The arguments after the program's name, as the system's own reader splits
// `line`.
std::vector<std::wstring> SystemArguments(const std::wstring& line) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(line.c_str(), &count);
    // Skips the first argument, the program's name; when count is 0 both ends are the same pointer
    // and the result is empty.
    std::vector<std::wstring> result(arguments + (count > 0 ? 1 : 0), arguments + count);
    LocalFree(arguments);
    return result;
}

std::wstring FullPath(const wchar_t* path) {
    wchar_t full[MAX_PATH];
    // Resolves a relative folder against the current directory, the way the extract folder "out"
    // is expected to be resolved.
    DWORD length = GetFullPathNameW(path, MAX_PATH, full, nullptr);
    return std::wstring(full, length);
}

struct SwitchCase {
    std::wstring line;
    bool silent;
    std::wstring extractFolder, logFile, unknown;
    const wchar_t* passedOn;
};

TEST(CommandSwitches, TakenOffTheCommandLineByTheUsualRules) {
    // 300 characters after "C:\" is longer than MAX_PATH, so the extract switch with this folder
    // ends up reported as unknown.
    const std::wstring longFolder = L"C:\\" + std::wstring(300, L'a');
    const SwitchCase cases[] = {
        {L"setup.exe", false, L"", L"", L"", L""},
        {L"setup.exe   ", false, L"", L"", L"", L""},
        {L"setup.exe /sfx:silent", true, L"", L"", L"", L""},
        {L"\"C:\\my setup\\setup.exe\" /S /SFX:Silent /D=C:\\a", true, L"", L"", L"", L"/S /D=C:\\a"},
        {L"setup.exe \"/sfx:extract=C:\\my folder\" /qn", false, L"C:\\my folder", L"", L"", L"/qn"},
        {L"setup.exe /sfx:extract=\"C:\\my folder\"", false, L"C:\\my folder", L"", L"", L""},
        {L"setup.exe /Sfx:Log=C:\\l.txt\t/sfx:EXTRACT=D:\\x", false, L"D:\\x", L"C:\\l.txt", L"", L""},
        {L"setup.exe /sfx:extract=\"C:\\dir\\\\\" x", false, L"C:\\dir\\", L"", L"", L"x"},
        {L"setup.exe /sfx:extract=out", false, FullPath(L"out"), L"", L"", L""},
        // Arguments that are no switches go on as typed.
        {L"setup.exe \"a b\" c\\\\\\\"d /sfx:silent \"e\"", true, L"", L"", L"", L"\"a b\" c\\\\\\\"d \"e\""},
        {L"\"C:\\x /sfx:silent\\setup.exe\" /S", false, L"", L"", L"", L"/S"},
        // Unknown or incomplete switches: the first is kept to be named.
        {L"setup.exe /sfx:bogus /sfx:silent", true, L"", L"", L"/sfx:bogus", L""},
        {L"setup.exe /sfx:extract=", false, L"", L"", L"/sfx:extract=", L""},
        {L"setup.exe /sfx:silent=1", false, L"", L"", L"/sfx:silent=1", L""},
        {L"setup.exe /sfx:silently", false, L"", L"", L"/sfx:silently", L""},
        {L"setup.exe /sfx:log /sfx:nothing", false, L"", L"", L"/sfx:log", L""},
        {L"setup.exe /sfx:", false, L"", L"", L"/sfx:", L""},
        {L"setup.exe /sfx:extract=" + longFolder, false, L"", L"", L"/sfx:extract=" + longFolder, L""},
        // Not switches at all.
        {L"setup.exe /sfx /sfxsilent -sfx:silent", false, L"", L"", L"", L"/sfx /sfxsilent -sfx:silent"},
    };
    for (const SwitchCase& c : cases) {
        gSwitches = CommandSwitches{};
        ReadSwitches(c.line.c_str());
        EXPECT_EQ(gSwitches.silent, c.silent) << c.line.c_str();
        EXPECT_EQ(std::wstring(gSwitches.extractFolder), c.extractFolder) << c.line.c_str();
        // extractOnly is set only by a complete extract switch when no switch was unknown, so
        // "/sfx:extract=" alone leaves it false.
        EXPECT_EQ(gExtensions.extractOnly, !c.extractFolder.empty() && c.unknown.empty()) << c.line.c_str();
        gExtensions.extractOnly = false;
        EXPECT_EQ(OrEmpty(gSwitches.logFile), c.logFile) << c.line.c_str();
        EXPECT_EQ(OrEmpty(gSwitches.unknown), c.unknown) << c.line.c_str();
        EXPECT_EQ(OrEmpty(gSwitches.passedOn), c.passedOn) << c.line.c_str();

        // What goes on reads back, by the system's rules, as the arguments
        // that are no switches.
        std::vector<std::wstring> kept;
        for (const std::wstring& argument : SystemArguments(c.line)) {
            // Any argument starting "/sfx:" in any case counts as a switch, so "/sfx",
            // "/sfxsilent" and "-sfx:silent" are kept.
            if (_wcsnicmp(argument.c_str(), L"/sfx:", 5) != 0) kept.push_back(argument);
        }
        // The leading "x" takes the place of the program name that SystemArguments drops.
        EXPECT_EQ(SystemArguments(L"x " + OrEmpty(gSwitches.passedOn)), kept) << c.line.c_str();
    }
    gSwitches = CommandSwitches{};
}

TEST(CommandSwitches, LauncherArgumentsAreWhatTheSwitchesLeave) {
    gSwitches = CommandSwitches{};
    ReadSwitches(L"setup.exe /q /sfx:silent \"Ünïcödé 日本\"");
    // The passed-on arguments come back as UTF-8 bytes with their quotes kept, e.g. "Ü" as C3 9C.
    EXPECT_EQ(LauncherArguments(), "/q \"\xC3\x9Cn\xC3\xAF" "c\xC3\xB6" "d\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\"");
    gSwitches = CommandSwitches{};
}

// Only a setup whose builder marked it reads switches: the test program's
// own string table has no string 2.
TEST(CommandSwitches, OffWithoutTheBuildersMark) { EXPECT_FALSE(SwitchesEnabled()); }

}  // namespace
