#include "extract/extensions.h"

#include <ntsecapi.h>

#include <cstring>

#include "base/memory.h"
#include "base/run_log.h"
#include "base/wide_text_win32.h"
#include "base/win32_seams.h"
#include "extract/delete_list.h"
#include "extract/entry_extraction.h"
#include "extract/extraction_state.h"
#include "extract/safe_files.h"
#include "format/target_path.h"

Extensions gExtensions;

void ResetExtensions() {
    gExtensions.exitCode = gExtensions.passArguments = gExtensions.wantsOwnFolder = gExtensions.toStarter = false;
    gExtensions.ownFolder[0] = 0;
}

void ReadExtensions(const SetupSettings& settings) {
    gExtensions.exitCode = settings.exitCode;
    gExtensions.passArguments = settings.passArguments;
    gExtensions.wantsOwnFolder = settings.ownFolder;
    gExtensions.toStarter = StarterReader(settings.executable, settings.parameters, &gExtensions.starterReader);
}

bool IsTemporaryFolder(const Text& folder) {
    static const wchar_t* const kSystemFolders[] = {L"ProgramFiles", L"ProgramFiles(x86)", L"USERPROFILE"};
    Text path = IncludeBackslash(folder);
    WideText widePath(path);
    // The Windows folder, the system folder, then the variables' folders.
    for (int i = 0; i < 5; ++i) {
        wchar_t answer[MAX_PATH + 1];
        UINT length = i == 0   ? GetWindowsDirectoryW(answer, MAX_PATH)
                      : i == 1 ? GetSystemDirectoryW(answer, MAX_PATH)
                               : GetEnvironmentVariableW(kSystemFolders[i - 2], answer, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) continue;
        if (answer[length - 1] != '\\') answer[length++] = '\\';
        answer[length] = 0;
        if (lstrcmpiW(answer, widePath.Data()) == 0) return false;
    }
    return path.Length() > 3;
}

namespace {

// D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA) in its self-relative form: full access
// for SYSTEM and the Administrators, inherited by everything made inside,
// and a protected list, so that nothing is inherited from the parent, which
// anyone may be allowed to write to.
alignas(4) constexpr uint8_t kAdministratorsOnly[] = {
    1, 0, 0x04, 0x90,          // revision; self-relative, list protected and present
    0, 0, 0, 0, 0, 0, 0, 0,    // no owner, no group
    0, 0, 0, 0, 20, 0, 0, 0,   // no audit list; the access list follows
    2, 0, 52, 0, 2, 0, 0, 0,   // the access list: revision, size, two entries
    0, 3, 20, 0, 0xFF, 0x01, 0x1F, 0x00,  // allowed, to files and folders inside: all access
    1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0,  // S-1-5-18, SYSTEM
    0, 3, 24, 0, 0xFF, 0x01, 0x1F, 0x00,
    1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 0x02, 0, 0,  // S-1-5-32-544, Administrators
};

}  // namespace

PSECURITY_DESCRIPTOR OwnFolderSecurity() {
    return gSeams.isElevated() ? const_cast<uint8_t*>(kAdministratorsOnly) : nullptr;
}

bool MakeRunName(char* name) {
    uint32_t random;
    if (!RtlGenRandom(&random, sizeof random)) return false;
    memcpy(name, "sfx-", 4);
    for (int i = 4; i < 12; ++i, random <<= 4) name[i] = kHexDigits[random >> 28];
    name[12] = 0;
    return true;
}

Text MakeOwnFolder(const Text& parent) {
    char* folder = gExtensions.ownFolder;
    Text base = IncludeBackslash(parent);
    if (base.Length() + 14 >= sizeof gExtensions.ownFolder) RaiseInvalidDirectory();
    memcpy(folder, base.Data(), base.Length());
    char* name = folder + base.Length();
    SECURITY_ATTRIBUTES security = {sizeof security, OwnFolderSecurity(), FALSE};
    // A random name that no one can foresee, created exclusively: a name that
    // exists is never taken over but tried again with another.
    bool made = false;
    for (uint32_t attempt = 0; attempt < 100 && !made; ++attempt) {
        if (!MakeRunName(name)) break;
        made = CreateDirectoryW(WideText(folder).Data(), &security) != 0;
        if (!made && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    if (!made) {
        folder[0] = 0;
        RaiseInvalidDirectory();
    }
    name[12] = '\\';
    name[13] = 0;
    return Text(folder);
}

namespace {

// Wide paths with the "\\?\" prefix: any length, and names as they are,
// never mapped to the code page (where a fullwidth dot could become "."),
// never trimmed.
constexpr size_t kLongPathSize = 32768;

bool IsDotOrDotDot(const wchar_t* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// `path` holds a folder ending in a backslash, `length` characters, in a
// buffer of kLongPathSize. Each file and folder is opened for itself, never
// what a link leads to, and deleted through its handle only when the handle
// reaches inside the folder whose final path is `final`, `finalLength`
// characters: a system that follows a link anyway (Wine reads a link to a
// file as a plain file) leaves it, logged. Returns whether anything was
// left on purpose.
bool RemoveTree(wchar_t* path, size_t length, const wchar_t* final, DWORD finalLength) {
    if (length + 2 > kLongPathSize) return false;
    path[length] = '*';
    path[length + 1] = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(path, &found);
    if (search == INVALID_HANDLE_VALUE) return false;
    bool left = false;
    do {
        const wchar_t* name = found.cFileName;
        size_t end = length;
        while (name[end - length]) ++end;
        if (IsDotOrDotDot(name) || end + 2 > kLongPathSize) continue;
        memcpy(path + length, name, (end - length + 1) * sizeof(wchar_t));
        // A folder is emptied first (each of its files proven in turn), as
        // a handle with delete access would keep it from being listed. A
        // link or junction goes itself; what it leads to stays untouched.
        if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
            FILE_ATTRIBUTE_DIRECTORY) {
            path[end] = '\\';
            left |= RemoveTree(path, end + 1, final, finalLength);
            path[end] = 0;
        }
        HANDLE item = CreateFileW(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        // One a program still holds is tried again.
        if (item == INVALID_HANDLE_VALUE) continue;
        if (LiesBelow(item, final, finalLength)) {
            DeleteOpenFile(item);
        } else {
            LogLine("left", Utf8FromWide(path + 4).CStr());
            left = true;
        }
        CloseHandle(item);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return left;
}

}  // namespace

void RemoveOwnFolder() {
    // A failure report comes here while the run still holds both open.
    ReleaseDeleteList();
    if (!gExtensions.ownFolder[0]) return ReleaseExtractionFolder();
    wchar_t* path = static_cast<wchar_t*>(TryAllocate(kLongPathSize * sizeof(wchar_t)));
    size_t length = 0;
    if (path) {
        memcpy(path, L"\\\\?\\", 4 * sizeof(wchar_t));
        int converted = MultiByteToWideChar(CP_UTF8, 0, gExtensions.ownFolder, -1, path + 4, kLongPathSize - 4);
        length = converted > 1 ? 4 + static_cast<size_t>(converted) - 1 : 0;
    }
    // Taken while the run may still hold it, into the hold's own buffer,
    // which the hold leaves as it is; a link put at its name once it was
    // given back proves nothing, and nothing is deleted.
    DWORD finalLength = 0;
    if (length > 0 && !IsLink(Text(gExtensions.ownFolder))) {
        HANDLE folder = CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                    nullptr);
        if (folder != INVALID_HANDLE_VALUE) {
            finalLength = FinalPath(folder, gExtraction.folderFinal);
            CloseHandle(folder);
        }
    }
    gExtensions.ownFolder[0] = 0;
    ReleaseExtractionFolder();
    // A program that has just ended can hold the folder a moment longer
    // (as its current folder, or a file the system or a virus scanner has
    // not yet closed), over a second on a slow or busy PC: tried again for up
    // to five seconds before the folder is left.
    for (int attempt = 0; attempt < 50 && length > 0; ++attempt) {
        bool left = RemoveTree(path, length, gExtraction.folderFinal, finalLength);
        path[length - 1] = 0;
        if (left || RemoveDirectoryW(path) || GetLastError() == ERROR_FILE_NOT_FOUND) break;
        path[length - 1] = '\\';
        Sleep(100);
    }
    Release(path);
}
