#include <windows.h>

#include "base/in_out_error.h"
#include "base/memory.h"
#include "base/wide_text_win32.h"
#include "extract/delete_list.h"
#include "extract/extensions.h"
#include "extract/extraction_state.h"
#include "extract/replaced_files.h"
#include "extract/safe_files.h"

namespace {

void DeleteListedFile(const Text& path, void* context) {
    int32_t* line = static_cast<int32_t*>(context);
    if (*line < gExtraction.createdCount) DeleteFileInside(path, &gExtraction.created[*line]);
    ++*line;
}

// Deletes what the held list names, then the list; the system's error
// code when it can't be read, else 0.
DWORD DeleteWhatIsListed() {
    HANDLE list = gExtraction.deleteList;
    if (!list) return 0;
    gExtraction.deleteList = nullptr;
    Text content;
    LARGE_INTEGER size, start;
    start.QuadPart = 0;
    DWORD got = 0;
    bool read = SetFilePointerEx(list, start, nullptr, FILE_BEGIN) && GetFileSizeEx(list, &size) &&
                content.TryResize(static_cast<size_t>(size.QuadPart)) &&
                ReadFile(list, content.Data(), static_cast<DWORD>(content.Length()), &got, nullptr) &&
                got == content.Length();
    DWORD error = read ? 0 : GetLastError();
    if (read) {
        int32_t line = 0;
        ForEachListLine(content, DeleteListedFile, &line);
        DeleteOpenFile(list);
    }
    CloseHandle(list);
    Release(gExtraction.created);
    gExtraction.created = nullptr;
    gExtraction.createdCount = 0;
    return error;
}

}  // namespace

bool CreateDeleteList(const Text& path, int32_t entries) {
    // A run that only extracts keeps its files: the list goes when it is
    // closed.
    HANDLE list = OpenPath(path, GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT |
                               (gExtensions.extractOnly ? FILE_FLAG_DELETE_ON_CLOSE : 0));
    if (list == INVALID_HANDLE_VALUE) return false;
    gExtraction.deleteList = list;
    gExtraction.created = static_cast<FileIdentity*>(AllocateOrFail((entries > 0 ? entries : 1) * sizeof(FileIdentity)));
    gExtraction.createdCount = 0;
    StartReplacedFiles(entries);
    return true;
}

static void WriteToList(const char* bytes, size_t length) {
    DWORD written;
    if (!WriteFile(gExtraction.deleteList, bytes, static_cast<DWORD>(length), &written, nullptr) || written != length)
        RaiseInOutError(GetLastError());
}

void AddDeleteListLine(const Text& line, const FileIdentity& identity) {
    WriteToList(line.Data(), line.Length());
    WriteToList("\r\n", 2);
    gExtraction.created[gExtraction.createdCount++] = identity;
}

void DeleteListedFiles() {
    DWORD error = DeleteWhatIsListed();
    RestoreReplacedFiles();
    if (error) RaiseInOutError(error);
}

void ReleaseDeleteList() {
    if (gExtraction.deleteList) CloseHandle(gExtraction.deleteList);
    gExtraction.deleteList = nullptr;
}

void TakeBackRun() {
    // The state is cleared first: a fault in here reaches the failure report
    // again, which then finds nothing more to take back.
    bool writing = gExtraction.targetPath && !gExtraction.memoryTarget;
    gExtraction.targetPath = nullptr;
    if (writing) {
        DeleteOpenFile(gExtraction.targetHandle);
        CloseHandle(gExtraction.targetHandle);
    }
    DeleteWhatIsListed();
    RestoreReplacedFiles();
    // The hold would keep the extraction folder, one the run may have made.
    ReleaseExtractionFolder();
    RemoveMadeFolders();
}
