#include "launcher/command_switches.h"

#include <cstring>
#include <cwchar>

#include "base/command_line.h"
#include "base/memory.h"
#include "base/own_module_win32.h"
#include "base/wide_text_win32.h"
#include "extract/extensions.h"

CommandSwitches gSwitches;

namespace {

// Past the program's name: quoted up to the closing mark, or up to a blank,
// then past the blanks.
const wchar_t* ArgumentsOf(const wchar_t* line) {
    if (*line == '"') {
        ++line;
        while (*line && *line != '"') ++line;
        if (*line) ++line;
    } else {
        while (*line && !IsArgumentBlank(*line)) ++line;
    }
    while (IsArgumentBlank(*line)) ++line;
    return line;
}

// Takes `argument`, which starts with "/sfx:"; false when it is no switch
// this launcher knows, lacks its value or names a folder too long.
bool TakeSwitch(const wchar_t* argument) {
    const wchar_t* name = argument + 5;
    // Compared as the C locale compares, never the user's: in Turkish,
    // "SILENT" lowers to a dotless i.
    if (_wcsnicmp(name, L"silent", 7) == 0) return gSwitches.silent = true;
    if (_wcsnicmp(name, L"extract=", 8) == 0 && name[8]) {
        DWORD length = GetFullPathNameW(name + 8, MAX_PATH, gSwitches.extractFolder, nullptr);
        return gExtensions.extractOnly = length > 0 && length < MAX_PATH;
    }
    if (_wcsnicmp(name, L"log=", 4) == 0 && name[4]) return (gSwitches.logFile = name + 4);
    return false;
}

}  // namespace

bool SwitchesEnabled() {
    const wchar_t* marker;
    return LoadStringW(OwnModule(), 2, reinterpret_cast<LPWSTR>(&marker), 0) > 0;
}

void ReadSwitches(const wchar_t* commandLine) {
    const wchar_t* line = ArgumentsOf(commandLine);
    size_t size = (static_cast<size_t>(lstrlenW(line)) + 1) * sizeof(wchar_t);
    // Decoded switches stay where they are decoded: their values point into
    // this buffer for the rest of the run.
    auto* decoded = static_cast<wchar_t*>(AllocateOrFail(size));
    auto* passedOn = static_cast<wchar_t*>(AllocateOrFail(size));
    wchar_t* kept = passedOn;
    while (*line) {
        const wchar_t* start = line;
        line = DecodeArgument(line, decoded);
        if (_wcsnicmp(decoded, L"/sfx:", 5) == 0) {
            if (!TakeSwitch(decoded) && !gSwitches.unknown) gSwitches.unknown = decoded;
            decoded += lstrlenW(decoded) + 1;
        } else {
            memcpy(kept, start, static_cast<size_t>(line - start) * sizeof(wchar_t));
            kept += line - start;
            *kept++ = ' ';
        }
        while (IsArgumentBlank(*line)) ++line;
    }
    // Without the blank after the last argument kept.
    if (kept != passedOn) --kept;
    *kept = 0;
    gSwitches.passedOn = passedOn;
}

static const wchar_t* PassedOn() { return gSwitches.passedOn ? gSwitches.passedOn : ArgumentsOf(GetCommandLineW()); }

Text LauncherArguments() { return Utf8FromWide(PassedOn()); }

Text RefusedArgument(ArgumentReader reader) {
    const wchar_t* typed = PassedOn();
    auto* scratch = static_cast<wchar_t*>(AllocateOrFail((static_cast<size_t>(lstrlenW(typed)) + 1) * sizeof(wchar_t)));
    Text refused = FirstRefusedArgument(reader, typed, scratch) ? Utf8FromWide(scratch) : Text();
    Release(scratch);
    return refused;
}
