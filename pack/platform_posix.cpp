/*
 * Implements the platform calls for POSIX directly on the C library and system calls. Paths pass
 * through as bytes, '/' is the only separator, and failures leave the system call's errno. Named
 * files come from mkstemp, which creates a new name exclusively. CreateAnonymousFile unlinks its
 * name at once, so the file lasts only while it stays open.
 */
#include "pack/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

bool IsPathSeparator(char c) { return c == '/'; }

// An absolute path has the one-character root "/", and a relative path has none.
size_t PathRootLength(const std::string& path) { return !path.empty() && path[0] == '/' ? 1 : 0; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    // "a" and "b" give "a/b"; "/" and "b" give "/b"; "" and "b" give "b".
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

static void StatusFrom(const struct stat& info, FileStatus* status) {
    // stat follows links, so the kind describes the link's target.
    status->kind = S_ISREG(info.st_mode) ? FileKind::kRegular : S_ISDIR(info.st_mode) ? FileKind::kFolder : FileKind::kOther;
    status->size = static_cast<uint64_t>(info.st_size);
    status->modified = info.st_mtime;
    // Read-only here means the owner's write bit is clear.
    status->readOnly = !(info.st_mode & S_IWUSR);
    // A device and inode pair tells files apart whatever path reaches them.
    status->id = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

bool StatusOf(const std::string& path, FileStatus* status, std::string* why) {
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
        StatusFrom(info, status);
        return true;
    }
    // The reason is saved because lstat in IsSymbolicLink may change errno; it is restored for the
    // caller.
    int reason = errno;
    if (why) {
        *why = reason == ELOOP ? "a symbolic link loop" : IsSymbolicLink(path) ? "a broken symbolic link" : strerror(reason);
    }
    errno = reason;
    return false;
}

bool IsSymbolicLink(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool PathExists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// Creating files in a folder needs both write and search permission on it.
bool IsWritableFolder(const std::string& folder) { return access(folder.c_str(), W_OK | X_OK) == 0; }

bool FolderNames(const std::string& folder, std::vector<std::string>* names) {
    DIR* listing = opendir(folder.c_str());
    if (!listing) return false;
    while (dirent* entry = readdir(listing)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0) names->push_back(entry->d_name);
    }
    closedir(listing);
    return true;
}

// Mode 0755, narrowed by the umask.
bool MakeFolder(const std::string& folder) { return mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST; }

FILE* OpenStream(const std::string& path, const char* mode) { return fopen(path.c_str(), mode); }

FILE* CreateExclusiveFile(const std::string& prefix, bool executable, std::string* path) {
    *path = prefix + "XXXXXX";
    // mkstemp replaces the six X's in place, which is why the string's own buffer is passed.
    int descriptor = mkstemp(&(*path)[0]);
    if (descriptor < 0) return nullptr;
    // The umask can only be read by setting it, so it is set to 0 and restored at once. fchmod
    // then widens mkstemp's 0600 to what an ordinary creation gives: 0777 & ~022 = 0755 for an
    // executable.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, (executable ? 0777 : 0666) & ~mask);
    FILE* file = fdopen(descriptor, "wb");
    if (!file) {
        // On fdopen failure, the descriptor is closed and the new file removed, and fdopen's errno
        // is kept.
        int reason = errno;
        close(descriptor);
        unlink(path->c_str());
        errno = reason;
    }
    return file;
}

FILE* CreateAnonymousFile(const std::string& folder) {
    std::string name = JoinPath(folder, ".sfxpack-XXXXXX");
    int descriptor = mkstemp(&name[0]);
    if (descriptor < 0) return nullptr;
    // The name goes at once; the open descriptor keeps the data until fclose.
    unlink(name.c_str());
    FILE* file = fdopen(descriptor, "w+b");
    if (!file) {
        int reason = errno;
        close(descriptor);
        errno = reason;
    }
    return file;
}

std::string TemporaryFolder() { return P_tmpdir; }

// rename replaces `to` in one step within one file system.
bool MoveReplacing(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

bool SetModifiedTime(const std::string& path, int64_t seconds) {
    utimbuf times;
    // The access time is set to the modification time as well.
    times.actime = times.modtime = static_cast<time_t>(seconds);
    return utime(path.c_str(), &times) == 0;
}

// 0444 clears every write bit.
bool MakeReadOnly(const std::string& path) { return chmod(path.c_str(), 0444) == 0; }

bool IsRegularStream(FILE* stream) {
    struct stat info;
    return fstat(fileno(stream), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsTerminal(FILE* stream) { return isatty(fileno(stream)); }

std::string ExecutablePath() {
    char self[4096];
    // readlink writes no terminator, so the string is built from the returned length; a failure or
    // empty result gives "".
    ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    return length > 0 ? std::string(self, static_cast<size_t>(length)) : std::string();
}
