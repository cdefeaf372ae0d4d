// What sfxpack needs from the system it runs on, in one place: paths are
// UTF-8 on every system, and a call that fails leaves the reason in errno,
// as the C library's calls do, so the callers report it the same way.
// One implementation per system: platform_posix.cpp, platform_win32.cpp.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// '/' everywhere; '\' on Windows as well.
bool IsPathSeparator(char c);
// The part of `path` that names where it starts: "/" or nothing on POSIX;
// "C:\", "C:", "\" or "\\server\share\" on Windows, or nothing.
size_t PathRootLength(const std::string& path);
// `name` in `folder`, joined with the separator `folder` already uses, so
// that a path reads as the user wrote its start.
std::string JoinPath(const std::string& folder, const std::string& name);

// Tells files apart, whatever path leads to them.
struct FileId {
    uint64_t volume = 0, file = 0;
    bool operator==(const FileId& other) const { return volume == other.volume && file == other.file; }
};

enum class FileKind { kRegular, kFolder, kOther };

struct FileStatus {
    FileKind kind = FileKind::kOther;
    uint64_t size = 0;
    int64_t modified = 0;  // seconds since 1970-01-01 UTC
    bool readOnly = false;
    FileId id;
};

// What `path` leads to, following symbolic links and junctions. On failure,
// false and, when asked, why: a symbolic link loop, a broken symbolic link,
// or the system's reason.
bool StatusOf(const std::string& path, FileStatus* status, std::string* why = nullptr);
// Whether `path` itself is a symbolic link or a junction, and whether
// anything is there at all, without following it.
bool IsSymbolicLink(const std::string& path);
bool PathExists(const std::string& path);
bool IsWritableFolder(const std::string& folder);

// The names in `folder` but "." and "..", in no particular order.
bool FolderNames(const std::string& folder, std::vector<std::string>* names);
// Creates `folder`; true also when a folder is there already.
bool MakeFolder(const std::string& folder);

// fopen, with a UTF-8 path.
FILE* OpenStream(const std::string& path, const char* mode);
// A new file named `prefix` and six more characters, created exclusively
// (never an existing file or what a link there leads to), open for
// writing; `path` receives its name.
FILE* CreateExclusiveFile(const std::string& prefix, bool executable, std::string* path);
// An unnamed file in `folder`, open for reading and writing, gone when
// closed.
FILE* CreateAnonymousFile(const std::string& folder);
// The folder for copies of streams of unknown length.
std::string TemporaryFolder();
// Moves `from` over `to`, replacing it in one step.
bool MoveReplacing(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
bool SetModifiedTime(const std::string& path, int64_t seconds);
bool MakeReadOnly(const std::string& path);

bool IsRegularStream(FILE* stream);
bool IsTerminal(FILE* stream);
// The running program's own file, or "" when the system does not say.
std::string ExecutablePath();

// sfxpack itself, entered (entry_posix.cpp, entry_win32.cpp) with its
// arguments in UTF-8 and the standard streams in binary mode.
int RunSfxpack(int argc, char** argv);
