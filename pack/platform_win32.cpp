/*
 * Implements the platform layer on Windows. Paths arrive as UTF-8 and are widened to UTF-16 for
 * the wide-character system calls, and names that come back are narrowed again. A failing call
 * returns false or null after Failed has turned GetLastError into an errno value, so callers can
 * report with strerror just as on POSIX. File status, listing, moves, removal, times and
 * attributes each open and close their own handle. Exclusive and anonymous files get a random
 * six-character suffix from CreateNewFile, and StreamOf wraps them as C streams, taking over the
 * handle.
 */
#include "pack/platform.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>

#include "pack/utf8.h"

namespace {

std::wstring Wide(const std::string& utf8) {
    // Each UTF-16 unit is copied into a wchar_t, which is 16 bits on Windows, so surrogate pairs
    // pass through unchanged.
    std::u16string text = Utf8ToUtf16(utf8);
    return std::wstring(text.begin(), text.end());
}

// Reads up to the terminating null, so `wide` must be null-terminated.
std::string Narrow(const wchar_t* wide) { return Utf16ToUtf8(std::u16string(wide, wide + wcslen(wide))); }

// The system's reasons as the C library's numbers, so that a message reads
// as it does on POSIX.
int ErrorNumber(DWORD error) {
    // Several system codes collapse onto one errno value, and any code not listed becomes EIO.
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_WRITE_PROTECT:
            return EACCES;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        default:
            return EIO;
    }
}

// Returns false so that a caller can end with `return ok || Failed();`. It must run before any
// other system call could replace the last error.
bool Failed() {
    errno = ErrorNumber(GetLastError());
    return false;
}

// FILETIME counts 100 ns from 1601-01-01.
constexpr int64_t kTicksPerSecond = 10000000, kSecondsFrom1601To1970 = 11644473600;

int64_t UnixSeconds(FILETIME time) {
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    // Integer division drops the sub-second ticks: the offset's seconds times 10000000, plus
    // 5000000 ticks, gives 0.
    return static_cast<int64_t>(ticks / kTicksPerSecond) - kSecondsFrom1601To1970;
}

FILETIME FileTimeOf(int64_t seconds) {
    // Undoes UnixSeconds at whole-second precision. It shifts by the offset, scales to ticks, then
    // splits the count into FILETIME's low and high words, in that order.
    uint64_t ticks = static_cast<uint64_t>(seconds + kSecondsFrom1601To1970) * kTicksPerSecond;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// A new file `prefix` and six characters, never one that exists or a link
// there: CREATE_NEW fails on any name taken.
HANDLE CreateNewFile(const std::string& prefix, DWORD access, DWORD flags, std::string* path) {
    // Seeded once per process from the process id and the tick count. It is static, so later calls
    // keep moving on instead of retrying the same names.
    static uint32_t state = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int attempt = 0; attempt < 100; ++attempt) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // Each attempt advances the state by a multiply-and-add and mixes in the performance
        // counter, so names differ between attempts even within one tick.
        state = state * 1664525u + 1013904223u + static_cast<uint32_t>(now.QuadPart);
        std::string name = prefix;
        // Six base-36 digits are taken from the state, least significant first: a state of 37
        // gives "110000".
        for (uint32_t digits = state, i = 0; i < 6; ++i, digits /= 36) name += "0123456789abcdefghijklmnopqrstuvwxyz"[digits % 36];
        // While this handle is open, other handles may read or delete the file but not write to
        // it.
        HANDLE file = CreateFileW(Wide(name).c_str(), access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  flags, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            *path = name;
            return file;
        }
        // Only a taken name is retried. Any other failure, such as a missing folder or denied
        // access, stops at once, and so do 100 collisions in a row.
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    // errno comes from the last attempt's error.
    Failed();
    return INVALID_HANDLE_VALUE;
}

// Takes ownership of `file`. On success the returned stream owns it; on failure it is closed,
// through CloseHandle before a descriptor exists and through _close after.
FILE* StreamOf(HANDLE file, const char* mode) {
    int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(file);
        return nullptr;
    }
    FILE* stream = _fdopen(descriptor, mode);
    if (!stream) _close(descriptor);
    return stream;
}

// Maps a C stream back to its system handle through its descriptor, for the file-type and console
// queries below.
HANDLE HandleOf(FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

}  // namespace

// Both slashes count, since Windows accepts either.
bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// Worked lengths: "\\srv\share\x" gives 12, just past the share's separator; "C:\x" gives 3; "C:x"
// gives 2; "\x" gives 1; "x" gives 0.
size_t PathRootLength(const std::string& path) {
    // \\server\share\ and \\?\C:\ : two more parts after the double separator.
    if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
        size_t end = 2;
        for (int part = 0; part < 2 && end < path.size(); ++part) {
            while (end < path.size() && !IsPathSeparator(path[end])) ++end;
            if (end < path.size()) ++end;
        }
        return end;
    }
    if (path.size() >= 2 && path[1] == ':') return path.size() >= 3 && IsPathSeparator(path[2]) ? 3 : 2;
    return !path.empty() && IsPathSeparator(path[0]) ? 1 : 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // A folder that ends in a separator, or is a bare root such as "C:", takes the name directly.
    // "C:" joined with "a" gives "C:a", which is relative to that drive's current folder.
    if (folder.empty() || IsPathSeparator(folder.back()) || folder.size() == PathRootLength(folder)) return folder + name;
    size_t last = folder.find_last_of("/\\");
    // Reuses the last separator the folder already has, so "a/b" and "c" give "a/b/c". A folder
    // with no separator gets a backslash.
    return folder + (last == std::string::npos ? '\\' : folder[last]) + name;
}

bool StatusOf(const std::string& path, FileStatus* status, std::string* why) {
    // FILE_FLAG_BACKUP_SEMANTICS lets folders be opened too. Opening follows links, so the status
    // describes the target, and a dangling link fails here.
    HANDLE file = CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // The error is saved first because IsSymbolicLink below calls the system again and may
        // replace the last error.
        DWORD error = GetLastError();
        if (why) {
            *why = error == ERROR_CANT_RESOLVE_FILENAME ? "a symbolic link loop"
                   : IsSymbolicLink(path)               ? "a broken symbolic link"
                                                        : strerror(ErrorNumber(error));
        }
        errno = ErrorNumber(error);
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info);
    bool disk = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    *status = FileStatus();
    // A device, a pipe, or a handle whose information cannot be read still succeeds, with a
    // default status. Callers must therefore look at `kind`, not just the return value.
    if (!known || !disk) return true;
    status->kind = info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FileKind::kFolder : FileKind::kRegular;
    status->size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    status->modified = UnixSeconds(info.ftLastWriteTime);
    status->readOnly = info.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
    // The volume serial and the file index together identify one file whichever path reached it,
    // so two paths to the same file give equal ids.
    status->id = {info.dwVolumeSerialNumber, (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
    return true;
}

bool IsSymbolicLink(const std::string& path) {
    DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    // Any reparse point counts. A path whose attributes cannot be read counts as no link.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool PathExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// Windows has no answer short of trying: a file that is gone when closed.
bool IsWritableFolder(const std::string& folder) {
    // The probe file is deleted on close, so it leaves nothing behind.
    FILE* probe = CreateAnonymousFile(folder);
    if (probe) fclose(probe);
    return probe != nullptr;
}

bool FolderNames(const std::string& folder, std::vector<std::string>* names) {
    WIN32_FIND_DATAW found;
    // Lists with the "*" pattern and skips "." and "..". Names come in the order the system
    // returns them.
    HANDLE search = FindFirstFileW(Wide(JoinPath(folder, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return Failed();
    do {
        if (wcscmp(found.cFileName, L".") != 0 && wcscmp(found.cFileName, L"..") != 0) names->push_back(Narrow(found.cFileName));
    } while (FindNextFileW(search, &found));
    // The loop also ends on a real error; only ERROR_NO_MORE_FILES means the listing is complete.
    // The error is read before FindClose can change it.
    bool complete = GetLastError() == ERROR_NO_MORE_FILES;
    FindClose(search);
    return complete || Failed();
}

bool MakeFolder(const std::string& folder) {
    // An existing entry of that name counts as success, even when it is a file rather than a
    // folder.
    return CreateDirectoryW(Wide(folder).c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS || Failed();
}

FILE* OpenStream(const std::string& path, const char* mode) { return _wfopen(Wide(path).c_str(), Wide(mode).c_str()); }

FILE* CreateExclusiveFile(const std::string& prefix, bool, std::string* path) {
    HANDLE file = CreateNewFile(prefix, GENERIC_WRITE, FILE_ATTRIBUTE_NORMAL, path);
    return file == INVALID_HANDLE_VALUE ? nullptr : StreamOf(file, "wb");
}

FILE* CreateAnonymousFile(const std::string& folder) {
    std::string path;
    // The hidden, dot-prefixed file is removed by the system when its last handle closes, so its
    // path is never handed to the caller.
    HANDLE file = CreateNewFile(JoinPath(folder, ".sfxpack-"), GENERIC_READ | GENERIC_WRITE,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, &path);
    return file == INVALID_HANDLE_VALUE ? nullptr : StreamOf(file, "w+b");
}

std::string TemporaryFolder() {
    wchar_t folder[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // A failure, or a path too long for the buffer, falls back to the current folder ".".
    return length && length <= MAX_PATH ? Narrow(folder) : std::string(".");
}

bool MoveReplacing(const std::string& from, const std::string& to) {
    // Replaces an existing target. With write-through, the call returns only once the move has
    // been flushed.
    return MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) || Failed();
}

bool RemoveFile(const std::string& path) { return DeleteFileW(Wide(path).c_str()) || Failed(); }

bool SetModifiedTime(const std::string& path, int64_t seconds) {
    HANDLE file = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Failed();
    FILETIME time = FileTimeOf(seconds);
    // Sets the last-access and last-write times to the same value and leaves the creation time
    // alone.
    bool set = SetFileTime(file, nullptr, &time, &time);
    CloseHandle(file);
    return set || Failed();
}

bool MakeReadOnly(const std::string& path) {
    std::wstring wide = Wide(path);
    DWORD attributes = GetFileAttributesW(wide.c_str());
    // Keeps the other attributes and adds read-only. If the attributes cannot be read, Failed
    // reports that error.
    return (attributes != INVALID_FILE_ATTRIBUTES && SetFileAttributesW(wide.c_str(), attributes | FILE_ATTRIBUTE_READONLY)) ||
           Failed();
}

bool IsRegularStream(FILE* stream) { return GetFileType(HandleOf(stream)) == FILE_TYPE_DISK; }

bool IsTerminal(FILE* stream) {
    DWORD mode;
    // Only a console handle answers GetConsoleMode; a pipe or a redirected file does not.
    return GetConsoleMode(HandleOf(stream), &mode);
}

std::string ExecutablePath() {
    std::wstring path(32768, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
    // A result that fills the whole buffer may have been cut short, so it gives an empty string,
    // as a failure does.
    if (length == 0 || length >= path.size()) return std::string();
    path.resize(length);
    return Narrow(path.c_str());
}
