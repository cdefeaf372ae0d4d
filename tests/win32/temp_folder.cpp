/*
 * Gives each test a fresh directory under the system temp path and deletes it, with everything
 * inside, when the object is destroyed; Write drops a file into it and returns the file's full
 * path.
 */
#include "tests/win32/temp_folder.h"

#include <windows.h>

#include <cstdio>

TempFolder::TempFolder() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    // Wine gives the test program the same process number run after run:
    // a folder that an earlier run left is never taken over.
    static int counter = 0;
    // The counter is shared by all TempFolders in the process; the loop retries only while the
    // name is already taken and stops on success or any other error.
    do {
        path_ = std::string(base) + "sfxtest-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    } while (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

// Depth-first: clears attributes so read-only entries can be deleted, recurses into subfolders,
// and removes the folder itself last, once it is empty.
static void RemoveTree(const std::string& path) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            // Without this skip the walk would recurse into the folder itself and its parent.
            if (name == "." || name == "..") continue;
            std::string child = path + "\\" + name;
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(child);
            else DeleteFileA(child.c_str());
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(path.c_str());
}

TempFolder::~TempFolder() { RemoveTree(path_); }

// Overwrites any file of that name; the path is returned even if the file could not be opened, and
// nothing is reported.
std::string TempFolder::Write(const std::string& name, const std::vector<unsigned char>& bytes) const {
    std::string file = path_ + "\\" + name;
    FILE* out = fopen(file.c_str(), "wb");
    if (out) {
        fwrite(bytes.data(), 1, bytes.size(), out);
        fclose(out);
    }
    return file;
}
