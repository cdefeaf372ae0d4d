// The starter: what a setup runs when its installer is no program of its
// own. The launcher starts it as it starts any setup program; it starts the
// MSI package or batch file beside it through the system's msiexec.exe or
// cmd.exe, waits, and ends with that program's exit code:
//   sfxstart.exe msi|batch|console NAME [ARGUMENTS]
// NAME lies below the starter's own folder; ARGUMENTS follow as they were
// typed, and reach the package or the batch file as the same arguments, or
// the starter ends with ERROR_INVALID_PARAMETER and runs nothing
// (format/shell_arguments.h). A batch file runs without a console window,
// unless "console".
// Launchers that read only the catalog run it the same way.
#include <windows.h>

#include "base/command_line.h"
#include "format/shell_arguments.h"

namespace {

// Long enough for any command line Windows takes.
constexpr unsigned kRoom = 32768;

struct Command {
    wchar_t text[kRoom];
    unsigned length;
    bool overflow;

    void Add(const wchar_t* from, const wchar_t* to) {
        for (; from < to; ++from) {
            if (length + 1 >= kRoom) {
                overflow = true;
                return;
            }
            text[length++] = *from;
        }
        text[length] = 0;
    }
    void Add(const wchar_t* zeroTerminated) {
        const wchar_t* end = zeroTerminated;
        while (*end) ++end;
        Add(zeroTerminated, end);
    }
};

Command gCommand;
wchar_t gFolder[kRoom], gProgram[MAX_PATH + 16], gScratch[kRoom];

// Past one argument, quoted or not, and the blanks after it.
const wchar_t* SkipArgument(const wchar_t* p) {
    for (bool quoted = false; *p && (quoted || !IsArgumentBlank(*p)); ++p) {
        if (*p == '"') quoted = !quoted;
    }
    while (IsArgumentBlank(*p)) ++p;
    return p;
}

bool StartsWith(const wchar_t* text, const wchar_t* word) {
    for (; *word; ++text, ++word) {
        if (*text != *word) return false;
    }
    return !*text || IsArgumentBlank(*text);
}

unsigned Start() {
    const wchar_t* arguments = SkipArgument(GetCommandLineW());
    bool msi = StartsWith(arguments, L"msi"), console = StartsWith(arguments, L"console");
    if (!msi && !console && !StartsWith(arguments, L"batch")) return ERROR_INVALID_PARAMETER;
    const wchar_t* name = SkipArgument(arguments);
    const wchar_t* rest = SkipArgument(name);
    const wchar_t* nameEnd = rest;
    while (nameEnd > name && IsArgumentBlank(nameEnd[-1])) --nameEnd;
    if (*name == '"') {
        ++name;
        if (nameEnd > name && nameEnd[-1] == '"') --nameEnd;
    }
    if (name == nameEnd) return ERROR_INVALID_PARAMETER;
    // cmd expands a "%" even between quotation marks.
    for (const wchar_t* c = name; c < nameEnd; ++c) {
        if (*c == '%' || *c == '"') return ERROR_INVALID_PARAMETER;
    }

    DWORD folderLength = GetModuleFileNameW(nullptr, gFolder, kRoom);
    if (folderLength == 0 || folderLength >= kRoom) return ERROR_FILENAME_EXCED_RANGE;
    while (folderLength > 0 && gFolder[folderLength - 1] != '\\') --folderLength;
    UINT system = GetSystemDirectoryW(gProgram, MAX_PATH);
    if (system == 0 || system >= MAX_PATH) return ERROR_PATH_NOT_FOUND;
    for (const wchar_t* tool = msi ? L"\\msiexec.exe" : L"\\cmd.exe"; *tool; ++tool) gProgram[system++] = *tool;
    gProgram[system] = 0;

    // "msiexec.exe" /i "FOLDER\NAME" ARGUMENTS
    // "cmd.exe" /d /v:off /s /c ""FOLDER\NAME" ARGUMENTS": /s takes off the
    // outer quotes and nothing else. cmd expands a "%" in the folder's path:
    // the batch file is then named from its own folder, the current one
    // (".\NAME"), unless that is a network path, which cmd can't make its
    // current folder.
    bool expanded = false;
    for (DWORD i = 0; i < folderLength; ++i) expanded |= gFolder[i] == '%';
    bool relative = !msi && expanded && !(gFolder[0] == '\\' && gFolder[1] == '\\');
    gCommand.Add(L"\"");
    gCommand.Add(gProgram);
    gCommand.Add(msi ? L"\" /i \"" : L"\" /d /v:off /s /c \"\"");
    if (relative) gCommand.Add(L".\\");
    else gCommand.Add(gFolder, gFolder + folderLength);
    gCommand.Add(name, nameEnd);
    gCommand.Add(L"\"");
    ArgumentOutput out = {gCommand.text, kRoom, gCommand.length};
    int refused = AppendArguments(msi ? ArgumentReader::kInstaller : ArgumentReader::kCommandShell, rest, gScratch, &out);
    if (refused > 0) return ERROR_INVALID_PARAMETER;
    if (refused < 0) return ERROR_FILENAME_EXCED_RANGE;
    gCommand.length = out.length;
    if (!msi) gCommand.Add(L"\"");
    if (gCommand.overflow) return ERROR_FILENAME_EXCED_RANGE;
    gFolder[folderLength] = 0;

    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    DWORD flags = msi || console ? 0 : CREATE_NO_WINDOW;
    // From the folder of the setup's files: a bare command in the batch file
    // finds none planted where the setup was started (unless the setup was
    // started from the folder it extracts to, a shared temporary folder).
    if (!CreateProcessW(gProgram, gCommand.text, nullptr, nullptr, FALSE, flags, nullptr, gFolder, &startup, &process))
        return GetLastError();
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = ERROR_GEN_FAILURE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace

extern "C" __attribute__((externally_visible)) void StarterEntry() { ExitProcess(Start()); }
