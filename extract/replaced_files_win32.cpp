#include "extract/replaced_files.h"

#include <cstring>

#include "base/memory.h"
#include "base/run_log.h"
#include "base/wide_text_win32.h"
#include "extract/entry_extraction.h"
#include "extract/extensions.h"
#include "extract/extraction_state.h"
#include "extract/safe_files.h"

namespace {

// ".sfx-XXXXXXXX" after a file's name.
constexpr int kAsideSuffix = 13;

// "NAME.sfx-XXXXXXXX", beside the file it set aside.
Text AsidePath(const char* path, const char* aside) {
    Text name(path);
    return name.Append('.').Append(aside);
}

}  // namespace

int32_t ReplacedCount() { return gExtraction.replacedCount; }

void StartReplacedFiles(int32_t entries) {
    gExtraction.replaced =
        static_cast<ReplacedFile*>(AllocateOrFail(static_cast<size_t>(entries > 0 ? entries : 1) * sizeof(ReplacedFile)));
    gExtraction.replacedCount = 0;
}

bool RenameOpenFile(HANDLE file, const Text& path) {
    WideText wide(path);
    // As an NT path, which the call takes as it is: "\??\C:\...",
    // "\??\UNC\server\share\..." for "\\server\share\...", "\??\..." for
    // "\\?\...", with every "/" a backslash.
    const wchar_t* from = wide.Data();
    const wchar_t* prefix = L"\\??\\";
    if (from[0] == '\\' && from[1] == '\\') {
        bool literal = from[2] == '?' && from[3] == '\\';
        prefix = literal ? L"\\??\\" : L"\\??\\UNC\\";
        from += literal ? 4 : 2;
    }
    size_t prefixLength = lstrlenW(prefix), length = static_cast<size_t>(wide.Data() + wide.Length() - from);
    size_t nameBytes = (prefixLength + length) * sizeof(wchar_t);
    size_t size = sizeof(FILE_RENAME_INFO) + nameBytes;
    auto* rename = static_cast<FILE_RENAME_INFO*>(AllocateOrFail(size));
    memset(rename, 0, size);
    memcpy(rename->FileName, prefix, prefixLength * sizeof(wchar_t));
    for (size_t i = 0; i < length; ++i) rename->FileName[prefixLength + i] = from[i] == '/' ? '\\' : from[i];
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    bool renamed = SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size)) != 0;
    Release(rename);
    return renamed;
}

bool SetAsideInside(const Text& path) {
    FileIdentity identity;
    // The set-aside name must stay within the paths the run opens again.
    if (WideText(path).Length() + kAsideSuffix >= MAX_PATH) return false;
    HANDLE file = OpenFileInside(path, nullptr, &identity);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool written = false;
    for (int32_t i = 0; i < gExtraction.createdCount; ++i)
        written |= memcmp(&gExtraction.created[i], &identity, sizeof identity) == 0;
    // The running setup can't be replaced: it stays, and the new file can't
    // be made, which stops a setup with checksums; the take-back then puts
    // back all it replaced.
    BY_HANDLE_FILE_INFORMATION setup;
    bool running = GetFileInformationByHandle(gExtraction.archiveHandle, &setup) &&
                   identity.volume == setup.dwVolumeSerialNumber && identity.indexHigh == setup.nFileIndexHigh &&
                   identity.indexLow == setup.nFileIndexLow;
    ReplacedFile& replaced = gExtraction.replaced[gExtraction.replacedCount];
    replaced.path = static_cast<char*>(AllocateOrFail(path.Length() + 1));
    memcpy(replaced.path, path.CStr(), path.Length() + 1);
    bool renamed = false;
    for (int attempt = 0; attempt < 10 && !written && !running && !renamed && MakeRunName(replaced.aside); ++attempt)
        renamed = RenameOpenFile(file, AsidePath(path.CStr(), replaced.aside));
    CloseHandle(file);
    // A file this run wrote is another entry of the same name.
    if (written) RaiseInvalidDirectory();
    if (!renamed) {
        Release(replaced.path);
        return false;
    }
    replaced.identity = identity;
    ++gExtraction.replacedCount;
    return true;
}

void RestoreReplacedFiles(int32_t from) {
    // Cleared first: a fault in here reaches the failure report, which then
    // finds nothing more to restore.
    int32_t count = gExtraction.replacedCount;
    gExtraction.replacedCount = from;
    for (int32_t i = from; i < count; ++i) {
        ReplacedFile& replaced = gExtraction.replaced[i];
        Text aside = AsidePath(replaced.path, replaced.aside);
        FileIdentity found;
        HANDLE file = OpenFileInside(aside, &replaced.identity, &found);
        // The run's own file there may be held a moment longer (a virus
        // scanner), its name not yet free: tried again for up to five
        // seconds; then the file stays under its set-aside name, logged.
        bool restored = false;
        for (int attempt = 0; attempt < 50 && file != INVALID_HANDLE_VALUE && !restored; ++attempt) {
            restored = RenameOpenFile(file, Text(replaced.path));
            if (!restored) Sleep(100);
        }
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        LogLine(restored ? "restored" : "set aside", restored ? replaced.path : aside.CStr());
        Release(replaced.path);
    }
}

void DropReplacedFiles() {
    int32_t count = gExtraction.replacedCount;
    gExtraction.replacedCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        ReplacedFile& replaced = gExtraction.replaced[i];
        DeleteFileInside(AsidePath(replaced.path, replaced.aside), &replaced.identity);
        Release(replaced.path);
    }
}

namespace {

enum class FolderEnd { kRemoved, kKept };

void EndMadeFolders(FolderEnd end) {
    MadeFolder* folder = gExtraction.madeFolders;
    gExtraction.madeFolders = nullptr;
    // The newest first: a folder's subfolders go before it.
    while (folder) {
        MadeFolder* next = folder->next;
        if (end == FolderEnd::kRemoved) RemoveDirectoryW(folder->path);
        Release(folder);
        folder = next;
    }
}

}  // namespace

void RemoveMadeFolders() { EndMadeFolders(FolderEnd::kRemoved); }
void ForgetMadeFolders() { EndMadeFolders(FolderEnd::kKept); }

void RecordMadeFolder(const wchar_t* path) {
    auto length = static_cast<size_t>(lstrlenW(path));
    auto* folder = static_cast<MadeFolder*>(AllocateOrFail(sizeof(MadeFolder) + length * sizeof(wchar_t)));
    memcpy(folder->path, path, (length + 1) * sizeof(wchar_t));
    folder->next = gExtraction.madeFolders;
    gExtraction.madeFolders = folder;
}
