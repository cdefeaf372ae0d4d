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

// "NAME.sfx-XXXXXXXX", beside the file it set aside.
Text AsidePath(const char* path, const char* aside) {
    Text name(path);
    return name.Append('.').Append(aside);
}

}  // namespace

void StartReplacedFiles(int32_t entries) {
    gExtraction.replaced =
        static_cast<ReplacedFile*>(AllocateOrFail(static_cast<size_t>(entries > 0 ? entries : 1) * sizeof(ReplacedFile)));
    gExtraction.replacedCount = 0;
}

bool RenameOpenFile(HANDLE file, const Text& path) {
    WideText wide(path);
    // An NT path ("\??\C:\..."): the call takes it as it is.
    size_t nameBytes = (static_cast<size_t>(wide.Length()) + 4) * sizeof(wchar_t);
    size_t size = sizeof(FILE_RENAME_INFO) + nameBytes;
    auto* rename = static_cast<FILE_RENAME_INFO*>(AllocateOrFail(size));
    memset(rename, 0, size);
    memcpy(rename->FileName, L"\\??\\", 4 * sizeof(wchar_t));
    memcpy(rename->FileName + 4, wide.Data(), static_cast<size_t>(wide.Length()) * sizeof(wchar_t));
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    bool renamed = SetFileInformationByHandle(file, FileRenameInfo, rename, static_cast<DWORD>(size)) != 0;
    Release(rename);
    return renamed;
}

bool SetAsideInside(const Text& path) {
    FileIdentity identity;
    HANDLE file = OpenFileInside(path, nullptr, &identity);
    if (file == INVALID_HANDLE_VALUE) return false;
    for (int32_t i = 0; i < gExtraction.createdCount; ++i) {
        if (memcmp(&gExtraction.created[i], &identity, sizeof identity) == 0) RaiseInvalidDirectory();
    }
    // The running setup can't be replaced: it stays, and the new file can't
    // be made, which stops a setup with checksums; the take-back then puts
    // back all it replaced.
    BY_HANDLE_FILE_INFORMATION setup;
    if (GetFileInformationByHandle(gExtraction.archiveHandle, &setup) &&
        identity.volume == setup.dwVolumeSerialNumber && identity.indexHigh == setup.nFileIndexHigh &&
        identity.indexLow == setup.nFileIndexLow) {
        CloseHandle(file);
        return false;
    }
    ReplacedFile& replaced = gExtraction.replaced[gExtraction.replacedCount];
    bool renamed = false;
    for (int attempt = 0; attempt < 10 && !renamed && MakeRunName(replaced.aside); ++attempt)
        renamed = RenameOpenFile(file, AsidePath(path.CStr(), replaced.aside));
    CloseHandle(file);
    if (!renamed) return false;
    replaced.identity = identity;
    replaced.path = static_cast<char*>(AllocateOrFail(path.Length() + 1));
    memcpy(replaced.path, path.CStr(), path.Length() + 1);
    ++gExtraction.replacedCount;
    return true;
}

void RestoreReplacedFiles() {
    // Cleared first: a fault in here reaches the failure report, which then
    // finds nothing more to restore.
    int32_t count = gExtraction.replacedCount;
    gExtraction.replacedCount = 0;
    for (int32_t i = 0; i < count; ++i) {
        ReplacedFile& replaced = gExtraction.replaced[i];
        FileIdentity found;
        HANDLE file = OpenFileInside(AsidePath(replaced.path, replaced.aside), &replaced.identity, &found);
        if (file != INVALID_HANDLE_VALUE) {
            if (RenameOpenFile(file, Text(replaced.path))) LogLine("restored", replaced.path);
            CloseHandle(file);
        }
        Release(replaced.path);
    }
}

void DropReplacedFiles() {
    for (int32_t i = 0; i < gExtraction.replacedCount; ++i) {
        ReplacedFile& replaced = gExtraction.replaced[i];
        DeleteFileInside(AsidePath(replaced.path, replaced.aside), &replaced.identity);
        Release(replaced.path);
    }
    gExtraction.replacedCount = 0;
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
    size_t length = 0;
    while (path[length]) ++length;
    auto* folder = static_cast<MadeFolder*>(AllocateOrFail(sizeof(MadeFolder) + length * sizeof(wchar_t)));
    memcpy(folder->path, path, (length + 1) * sizeof(wchar_t));
    folder->next = gExtraction.madeFolders;
    gExtraction.madeFolders = folder;
}
