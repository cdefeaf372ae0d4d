#include "extract/safe_files.h"

#include <cstring>

#include "extract/entry_extraction.h"
#include "extract/extraction_state.h"
#include "base/memory.h"
#include "base/wide_text_win32.h"
#include "extract/extensions.h"

DWORD FinalPath(HANDLE handle, wchar_t* buffer) {
    DWORD length = GetFinalPathNameByHandleW(handle, buffer, kFinalPathSize, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    return length < kFinalPathSize ? length : 0;
}

namespace {

// Whether the open file lies at `path` below the held folder: its final
// path is the folder's followed by the part of `path` below it, separators
// collapsed, without regard to case. A link or junction on the way, or a
// short name, gives another final path.
bool LiesAt(HANDLE file, const Text& path) {
    wchar_t final[kFinalPathSize], expected[kFinalPathSize];
    DWORD length = FinalPath(file, final);
    DWORD folder = gExtraction.folderFinalLength;
    if (folder == 0 || length <= folder + 1 || memcmp(final, gExtraction.folderFinal, folder * sizeof(wchar_t)) != 0 ||
        final[folder] != '\\')
        return false;
    Text below = path.Sub(gExtraction.folderTextLength);
    int count = MultiByteToWideChar(CP_UTF8, 0, below.Data(), static_cast<int>(below.Length()), expected, kFinalPathSize);
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        wchar_t c = expected[i] == '/' ? '\\' : expected[i];
        if (c != '\\' || (kept > 0 && expected[kept - 1] != '\\')) expected[kept++] = c;
    }
    return kept > 0 && CompareStringOrdinal(final + folder + 1, static_cast<int>(length - folder - 1), expected, kept,
                                            TRUE) == CSTR_EQUAL;
}

}  // namespace

bool LiesBelow(HANDLE handle, const wchar_t* folder, DWORD folderLength) {
    // What a program left in its folder may lie at any depth.
    constexpr DWORD kRoom = 32768;
    auto* final = static_cast<wchar_t*>(TryAllocate(kRoom * sizeof(wchar_t)));
    DWORD length = final ? GetFinalPathNameByHandleW(handle, final, kRoom, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS) : 0;
    bool below = length < kRoom && folderLength > 0 && length > folderLength + 1 && final[folderLength] == '\\' &&
                 CompareStringOrdinal(final, static_cast<int>(folderLength), folder, static_cast<int>(folderLength),
                                      TRUE) == CSTR_EQUAL;
    Release(final);
    return below;
}

namespace {

bool Identify(HANDLE file, FileIdentity* identity, BY_HANDLE_FILE_INFORMATION* info) {
    if (!GetFileInformationByHandle(file, info) ||
        (info->dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    *identity = {info->dwVolumeSerialNumber, info->nFileIndexHigh, info->nFileIndexLow};
    return true;
}

}  // namespace

void HoldExtractionFolder(const Text& folder) {
    // Listing access takes part in sharing, so that nothing can rename the
    // folder meanwhile; attribute access alone would not. A folder of its
    // own is held as itself: a link put at its name before the hold (the
    // folder renamed away in the moment after its making) is refused.
    bool own = gExtensions.ownFolder[0] != 0;
    HANDLE handle = OpenPath(folder, FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS | (own ? FILE_FLAG_OPEN_REPARSE_POINT : 0));
    gExtraction.folderHandle = handle;
    gExtraction.folderFinalLength = handle == INVALID_HANDLE_VALUE ? 0 : FinalPath(handle, gExtraction.folderFinal);
    gExtraction.folderTextLength = folder.Length() + (folder.EndsWith('\\') ? 0 : 1);
    // Without it no file could be proven to lie inside: every one would be
    // skipped, and the setup run without its files.
    if (gExtraction.folderFinalLength == 0 || (own && IsLink(folder))) RaiseInvalidDirectory();
}

void ReleaseExtractionFolder() {
    if (gExtraction.folderHandle && gExtraction.folderHandle != INVALID_HANDLE_VALUE)
        CloseHandle(gExtraction.folderHandle);
    gExtraction.folderHandle = nullptr;
    gExtraction.folderFinalLength = 0;
}

HANDLE CreateFileInside(const Text& path, FileIdentity* identity) {
    HANDLE file = OpenPath(path, GENERIC_READ | GENERIC_WRITE | DELETE, 0, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION info;
    if (LiesAt(file, path) && Identify(file, identity, &info) && info.nNumberOfLinks == 1) return file;
    DeleteOpenFile(file);
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

HANDLE OpenFileInside(const Text& path, const FileIdentity* identity, FileIdentity* found) {
    HANDLE file = OpenPath(path, DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                           FILE_FLAG_OPEN_REPARSE_POINT);
    if (file == INVALID_HANDLE_VALUE) return file;
    BY_HANDLE_FILE_INFORMATION info;
    if (Identify(file, found, &info) && (identity ? memcmp(found, identity, sizeof *found) == 0 : LiesAt(file, path)))
        return file;
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
}

bool DeleteFileInside(const Text& path, const FileIdentity* identity) {
    FileIdentity found;
    HANDLE file = OpenFileInside(path, identity, &found);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool deleted = DeleteOpenFile(file);
    CloseHandle(file);
    return deleted;
}

bool DeleteOpenFile(HANDLE file) {
    // At 4-byte alignment, as the 32-bit stack keeps it: no realigned frame.
    typedef FILE_BASIC_INFO Aligned4BasicInfo __attribute__((aligned(4)));
    Aligned4BasicInfo basic;
    memset(&basic, 0, sizeof basic);  // times of 0 stay as they are
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
    FILE_DISPOSITION_INFO disposition = {TRUE};
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}
