#include <windows.h>

#include <cstring>

#include "archive/catalog_file.h"
#include "archive/catalog_reader.h"
#include "archive/entry_list.h"
#include "archive/number_text.h"
#include "base/messages.h"
#include "base/own_module_win32.h"
#include "format/archive_offset.h"
#include "base/wide_text_win32.h"
#include "base/win32_seams.h"
#include "progress/progress_update.h"

namespace {

// At 4-byte alignment, as the 32-bit stack keeps it: a source on the stack
// then needs no realigned frame.
typedef uint64_t Aligned4Uint64 __attribute__((aligned(4)));

class FileSource final : public CatalogSource {
public:
    explicit FileSource(HANDLE file) : file_(file) {
        LARGE_INTEGER size;
        size_ = GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
    }
    bool Read(void* buffer, uint32_t count) override {
        DWORD got = 0;
        if (!ReadFile(file_, buffer, count, &got, nullptr) || got != count) return false;
        position_ += got;
        return true;
    }
    bool Seek(uint64_t position) override {
        LARGE_INTEGER target;
        target.QuadPart = static_cast<LONGLONG>(position);
        if (!SetFilePointerEx(file_, target, nullptr, FILE_BEGIN)) return false;
        position_ = position;
        return true;
    }
    uint64_t Position() override { return position_; }
    uint64_t Size() override { return size_; }

private:
    HANDLE file_;
    Aligned4Uint64 size_;
    Aligned4Uint64 position_ = 0;
};

}  // namespace

bool IsRunningProgramFile(HANDLE file) {
    using SameFileProc = LONG(WINAPI*)(void*, void*);
    auto sameFile = reinterpret_cast<SameFileProc>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("ntdll"), "NtAreMappedFilesTheSame")));
    // A view of the file's first bytes, compared with the program's image:
    // the system tells whether both map the same file (no view, no match).
    // The view and its mapping stay until the process ends, as the image.
    void* view = MapViewOfFile(CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr), FILE_MAP_READ, 0, 0, 1);
    return sameFile(OwnModule(), view) == 0;
}

HANDLE OpenArchiveFile() {
    HANDLE file = OpenPath(Text(gArchive.path), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL);
    // Another program may rename a running program and put another file at
    // its name, to have its own archive unpacked and run with this
    // process's rights: such a file is not opened.
    if (file != INVALID_HANDLE_VALUE && gArchive.isRunningProgram && !IsRunningProgramFile(file)) {
        CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

bool ReadCatalogFile(const Text& offsetText, const Text& archivePath) {
    int32_t archiveOffset = TextToInteger(offsetText);
    size_t pathLength = archivePath.Length() < kArchivePathSize ? archivePath.Length() : 0;
    memcpy(gArchive.path, archivePath.Data(), pathLength);
    gArchive.path[pathLength] = 0;

    bool valid = false;
    HANDLE file = OpenArchiveFile();
    if (file != INVALID_HANDLE_VALUE) {
        FileSource source(file);
        int32_t dataAreaStart;
        valid = WalkCatalog(source, archiveOffset, &dataAreaStart);
        if (valid) gArchive.dataAreaStart = dataAreaStart;
        CloseHandle(file);
    }
    // Stored names are bytes in the system's code page, as the system's
    // narrow calls would read them; from here on they are UTF-8, checked
    // and used as the characters they stand for.
    for (int32_t i = 0; i < gEntries.count; ++i) gEntries.storage[i].line = Utf8FromSystemCodePage(gEntries.storage[i].line);
    if (!valid) {
        HideProgressWindow();
        gSeams.messageBox(nullptr, "This is not a valid archive", "Archive read error", MB_ICONEXCLAMATION);
    }
    return valid;
}

bool ReadCatalog() {
    gArchive.isRunningProgram = true;
    return ReadCatalogFile(LoadMessage(static_cast<MessageId>(kArchiveOffsetString)), ExecutablePath());
}
