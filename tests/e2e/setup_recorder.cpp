// The setup program of the end-to-end tests. It writes what it was given
// into the result file named by SFX_RESULT (outside the temporary folder),
// in UTF-8: its command line, its current folder and the files beside it; then it
// exits with the code named by a "/exit=N" parameter (0 without one).
// "/delete-list" tries to remove the launcher's delete list before exiting;
// "/wait=MS" waits that long first. For the hostile runs: "/hold=PATH"
// holds that file open (others may only read it) while it waits;
// "/move-folder" tries, as another program could, to rename the folder it
// runs from away (and back), and records "moved=yes" or "moved=no";
// "/sneaky" makes, in its current folder, a folder whose name the code page
// would turn into "..\..\..\..\outside", with a file in it; "/deep" makes a
// file there whose path takes 259 characters. "/tree" adds every file
// below its folder, with its size and a hash of its bytes, so that two runs
// can be compared byte for byte; "/codepage" adds the system's code page.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Everything it records is read through the wide calls and written as
// UTF-8, so that names in any script come out as they are, whatever the
// system's code page.
std::string Utf8(const std::wstring& wide) {
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), &utf8[0], size, nullptr, nullptr);
    return utf8;
}

// "tree=" lines for the files below `folder` (ending in a backslash), their
// paths relative to `base`, in the order the system lists them.
void ListTree(FILE* result, const std::wstring& folder, size_t base) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring path = folder + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ListTree(result, path + L"\\", base);
            continue;
        }
        // FNV-1a over the whole file.
        uint32_t hash = 2166136261u;
        unsigned long long size = 0;
        if (FILE* file = _wfopen(path.c_str(), L"rb")) {
            for (int c; (c = fgetc(file)) != EOF; ++size) hash = (hash ^ static_cast<uint32_t>(c)) * 16777619u;
            fclose(file);
        }
        fprintf(result, "tree=%s %llu %08x\n", Utf8(path.substr(base)).c_str(), size, hash);
    }
    if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

}  // namespace

int main() {
    const std::string line = Utf8(GetCommandLineW());
    const char* commandLine = line.c_str();
    wchar_t folder[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, folder);
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring here(self);
    here.resize(here.rfind(L'\\') + 1);

    const char* resultPath = getenv("SFX_RESULT");
    FILE* result = resultPath ? fopen(resultPath, "wb") : nullptr;
    if (result) {
        fprintf(result, "command=%s\ncwd=%s\nhere=%s\n", commandLine, Utf8(folder).c_str(), Utf8(here).c_str());
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((here + L"*").c_str(), &found);
        for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileW(search, &found)) {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                fprintf(result, "file=%s\n", Utf8(found.cFileName).c_str());
        }
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
        if (strstr(commandLine, "/tree")) ListTree(result, here, here.size());
        if (strstr(commandLine, "/codepage")) fprintf(result, "codepage=%u\n", GetACP());
        if (strstr(commandLine, "/move-folder")) {
            std::wstring from = here.substr(0, here.size() - 1), to = from + L"-moved";
            bool moved = MoveFileW(from.c_str(), to.c_str()) != 0;
            if (moved) MoveFileW(to.c_str(), from.c_str());
            fprintf(result, "moved=%s\n", moved ? "yes" : "no");
        }
        fclose(result);
    }
    if (strstr(commandLine, "/delete-list")) {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        DeleteFileA((std::string(temp) + "$d$e$l$.lst").c_str());
    }
    HANDLE held = INVALID_HANDLE_VALUE;
    if (const char* hold = strstr(commandLine, "/hold=")) {
        std::string path(hold + 6);
        path.resize(path.find(' ') == std::string::npos ? path.size() : path.find(' '));
        std::wstring widePath(path.size(), L'\0');
        widePath.resize(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, path.data(), static_cast<int>(path.size()),
                                                                &widePath[0], static_cast<int>(path.size()))));
        held = CreateFileW(widePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    if (strstr(commandLine, "/sneaky")) {
        std::wstring name;
        for (int i = 0; i < 4; ++i) name += L"\xFF0E\xFF0E\xFF3C";
        name += L"outside";
        CreateDirectoryW(name.c_str(), nullptr);
        HANDLE file = CreateFileW((name + L"\\victim.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        CloseHandle(file);
    }
    if (strstr(commandLine, "/deep")) {
        wchar_t current[MAX_PATH];
        std::wstring path = L"\\\\?\\" + std::wstring(current, GetCurrentDirectoryW(MAX_PATH, current)) + L"\\";
        std::wstring folder = path + std::wstring(200 - (path.size() - 4), L'd');
        CreateDirectoryW(folder.c_str(), nullptr);
        std::wstring file = folder + L"\\" + std::wstring(259 - (folder.size() - 4) - 1, L'f');
        CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    }
    if (const char* wait = strstr(commandLine, "/wait=")) Sleep(static_cast<DWORD>(atoi(wait + 6)));
    if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
    const char* exitCode = strstr(commandLine, "/exit=");
    return exitCode ? atoi(exitCode + 6) : 0;
}
