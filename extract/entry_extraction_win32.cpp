#include <windows.h>

#include <cstring>

#include "archive/entry_list.h"
#include "archive/catalog_reader.h"
#include "base/failure.h"
#include "base/stop_box.h"
#include "base/wide_text_win32.h"
#include "format/dos_date_time.h"
#include "extract/archive_io.h"
#include "extract/entry_extraction.h"
#include "extract/extraction_state.h"
#include "extract/overwrite.h"
#include "extract/replaced_files.h"
#include "extract/safe_files.h"
#include "format/target_path.h"
#include "lzh/block_io.h"
#include "progress/progress_update.h"

[[noreturn]] void RaiseInvalidDirectory() {
    RaiseFailure(FailureKind::Exception, Text("This is not a valid directory name"));
}

static DWORD Attributes(const Text& path) { return GetFileAttributesW(WideText(path).Data()); }

bool IsDirectory(const Text& path) {
    DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsFile(const Text& path) {
    DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(const Text& path) {
    DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

static bool MakeDirectory(const Text& path) {
    WideText wide(path);
    if (!CreateDirectoryW(wide.Data(), nullptr)) return false;
    RecordMadeFolder(wide.Data());
    return true;
}

void CreateDirectoryPath(const Text& directory) {
    if (directory.Empty()) RaiseInvalidDirectory();
    Text path = directory.EndsWith('\\') ? directory.Sub(0, directory.Length() - 1) : directory;
    if (path.Length() < 3 || IsDirectory(path)) return;
    Text parent = DirectoryPart(path);
    // A path ending in a colon is its own parent: no progress to be made.
    if (parent.Length() != path.Length()) CreateDirectoryPath(parent);
    if (!MakeDirectory(path)) RaiseInvalidDirectory();
}

Text BuildTargetPath(const Text& destination, const Text& storedName, bool useDirs) {
    Text relative = StoredRelativePart(storedName, useDirs);
    if (!IsWritableRelativePart(relative)) RaiseInvalidDirectory();
    Text target = IncludeBackslash(destination);
    size_t inside = target.Length();
    target.Append(relative);
    // The folders below the destination, from the top: one that stands
    // there already must be a plain folder, not a link or junction that
    // would lead the entry elsewhere.
    for (size_t i = inside + 1; i < target.Length(); ++i) {
        if ((target[i] != '\\' && target[i] != '/') || target[i - 1] == '\\' || target[i - 1] == '/') continue;
        Text folder = target.Sub(0, i);
        DWORD attributes = Attributes(folder);
        if (attributes == INVALID_FILE_ATTRIBUTES ? !MakeDirectory(folder)
                                                  : (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                                                        FILE_ATTRIBUTE_DIRECTORY)
            RaiseInvalidDirectory();
    }
    return target;
}

// The stored date, when asked for and valid, and the stored attributes, when
// asked for, given through the open file: nothing that stands at its path
// meanwhile is touched.
static void ApplyDateAndAttributes(HANDLE file, uint32_t packedDate, int32_t attributes, const ExtractionOptions& options) {
    FILE_BASIC_INFO basic;
    memset(&basic, 0, sizeof basic);  // times of 0 and attributes of 0 stay as they are
    FILETIME local, universal;
    if (options.fileDate && packedDate != 0 &&
        DosDateTimeToFileTime(static_cast<WORD>(packedDate >> 16), static_cast<WORD>(packedDate), &local) &&
        LocalFileTimeToFileTime(&local, &universal)) {
        basic.LastWriteTime.LowPart = universal.dwLowDateTime;
        basic.LastWriteTime.HighPart = static_cast<LONG>(universal.dwHighDateTime);
    }
    if (options.attributes) {
        // What a file can be given; none of them means a normal file.
        constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE |
                                    FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
        DWORD settable = static_cast<DWORD>(attributes) & kSettable;
        basic.FileAttributes = settable ? settable : FILE_ATTRIBUTE_NORMAL;
    }
    SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic);
}

// Stops the run at an entry that did not land as the setup stored it: the
// user learns which file and why; the run takes back what it wrote and
// nothing runs.
static const char kDamagedFile[] = "Damaged file\0Besch\303\244digte Datei";
static const char kUnwritableFile[] = "Unwritable file\0Datei nicht schreibbar";

static void StopRun(const Text& targetPath, uint32_t exitCode, const char* reason) {
    HideProgressWindow();
    ShowStopBox(targetPath, reason);
    gExtraction.stopCode = exitCode;
    RequestCancel();
}

// Decodes the entry through the sink into the target handle or memory.
// Returns why it is not what the setup stored (a cut download, a changed
// byte, a full disk), or 0; a cancelled entry is cut short on purpose.
static uint32_t DecodeEntry(const CatalogEntry& entry, uint64_t checksum, const Text& targetPath) {
    gExtraction.entryBytesRead = 0;
    gExtraction.entryCompressedSize = entry.packedSize;
    gExtraction.entryBytesWritten = gExtraction.pendingCount = 0;
    gExtraction.entryCrc = 0;
    gExtraction.entryChecksummed = checksum != kNoChecksum;
    gExtraction.targetPath = &targetPath;
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(gArchive.dataAreaStart) + entry.offset;
    if (!SetFilePointerEx(gExtraction.archiveHandle, position, nullptr, FILE_BEGIN)) gExtraction.entryCompressedSize = 0;
    lzh::Decompress();
    if (!gExtraction.memoryTarget) FlushTarget();
    gExtraction.targetPath = nullptr;
    if (gExtraction.cancelRequested) return 0;
    return entry.size < 0 || gExtraction.entryBytesWritten != static_cast<uint32_t>(entry.size) ? ERROR_FILE_CORRUPT
           : gExtraction.entryChecksummed && gExtraction.entryCrc != checksum                  ? ERROR_CRC
                                                                                                : 0;
}

static bool WriteEntryFile(const Text& targetPath, const CatalogEntry& entry, uint64_t checksum, uint32_t packedDate,
                           const ExtractionOptions& options, FileIdentity* identity) {
    int32_t replaced = ReplacedCount();
    if (!ConfirmOverwrite(targetPath, options.overWrite)) return false;
    // A target that can't be created (a directory of that name, a file in
    // use, a link) is skipped whole: nothing is decoded into nowhere and
    // nothing that stands there is touched. Every entry is positioned by
    // its own offset, so the next one reads correctly. In a setup with
    // checksums every file counts, and one that can't be written stops the
    // run.
    HANDLE target = CreateFileInside(targetPath, identity);
    if (target == INVALID_HANDLE_VALUE) {
        // What was set aside for it goes back: nothing took its place.
        RestoreReplacedFiles(replaced);
        if (checksum != kNoChecksum) StopRun(targetPath, ERROR_WRITE_FAULT, kUnwritableFile);
        return false;
    }
    gExtraction.targetHandle = target;
    uint32_t damage = DecodeEntry(entry, checksum, targetPath);
    // A damaged file is listed, so that the run takes it back with the rest.
    if (damage) StopRun(targetPath, damage, kDamagedFile);
    else ApplyDateAndAttributes(target, packedDate, entry.attributes, options);
    CloseHandle(target);
    return true;
}

bool ExtractEntry(int32_t index, const Text& destination, const ExtractionOptions& options, Text* targetPath,
                  FileIdentity* identity) {
    CatalogEntry entry = ParseEntryLine(GetEntry(index));
    uint32_t packedDate = PackDosDateTime(entry.date);
    uint64_t checksum =
        gExtraction.checksums && index < EntryCount() - 1 ? gExtraction.checksums[index] : kNoChecksum;
    *targetPath = BuildTargetPath(IncludeBackslash(destination), entry.name, options.useDirs);
    return WriteEntryFile(*targetPath, entry, checksum, packedDate, options, identity);
}

bool ExtractEntryToMemory(int32_t index, const Text& destination, Text* content) {
    CatalogEntry entry = ParseEntryLine(GetEntry(index));
    // The progress window and a stop box name it where a file of it would be.
    Text shownPath = IncludeBackslash(destination) + StoredRelativePart(entry.name, false);
    gExtraction.memoryTarget = content;
    gExtraction.memoryRoom = entry.size > 0 ? static_cast<uint32_t>(entry.size) : 0;
    uint32_t damage = DecodeEntry(entry, kNoChecksum, shownPath);
    gExtraction.memoryTarget = nullptr;
    if (damage) StopRun(shownPath, damage, kDamagedFile);
    return !gExtraction.cancelRequested;
}
