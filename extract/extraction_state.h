// The process-wide state of the extraction run. Trivially destructible, as
// all process-wide state: the launcher runs no static constructors or
// destructors.
#pragma once
#include <windows.h>

#include <cstdint>

#include "base/text.h"
#include "extract/safe_files.h"
#include "format/setup_configuration.h"

// Room for the final path of a file or folder of the run, in characters.
constexpr DWORD kFinalPathSize = 520;

// A file the run set aside (extract/replaced_files.h): where it was, owned,
// and the name it was set aside under, after its own and a dot.
struct ReplacedFile {
    FileIdentity identity;
    char* path;
    char aside[13];
};

// A folder the run made, in a list of them, the newest first.
struct MadeFolder {
    MadeFolder* next;
    wchar_t path[1];
};

struct ExtractionState {
    HANDLE archiveHandle;
    HANDLE targetHandle;
    const Text* targetPath;  // set while an entry is decoded; owned by its caller
    // Set instead of a target file while the configuration is decoded: it
    // is read from memory, never from a file that something else could
    // have put in its place. It takes at most `memoryRoom` more bytes.
    Text* memoryTarget;
    uint32_t memoryRoom;
    int32_t entryCompressedSize;
    int32_t entryBytesRead;
    // Compressed bytes delivered in the run, and the sum of every entry's
    // compressed size. Unsigned, so that the sizes of a hostile catalog
    // wrap instead of overflowing; the percentage holds them to 0..100.
    uint32_t runBytesRead;
    uint32_t runCompressedTotal;
    bool cancelRequested;

    // What the sink saw of the entry being decoded, to be compared with
    // what the catalog and the configuration say it holds.
    uint32_t entryBytesWritten;
    // Of those, the bytes the sink holds for the target file, not yet
    // written to it.
    uint32_t pendingCount;
    uint32_t entryCrc;
    bool entryChecksummed;
    // The CRC-32 of entry n at [n], one for every entry but the
    // configuration; null when the setup carries none.
    uint64_t* checksums;

    // The delete list, open from its creation to the clean-up, so that
    // nothing else can change it; null when there is none. The identity of
    // each file it names, in its order: the clean-up deletes only those.
    HANDLE deleteList;
    FileIdentity* created;
    int32_t createdCount;

    // The files the run set aside to replace them, and the folders it made.
    ReplacedFile* replaced;
    int32_t replacedCount;
    MadeFolder* madeFolders;

    // The extraction folder, held open for the run, and its final path.
    HANDLE folderHandle;
    wchar_t folderFinal[kFinalPathSize];
    DWORD folderFinalLength;
    size_t folderTextLength;  // of its path with the closing backslash

    // 0, or the exit code of a run that ran nothing: the catalog can't be
    // read (ERROR_FILE_CORRUPT), the archive can't be opened
    // (ERROR_OPEN_FAILED), an entry is damaged (ERROR_FILE_CORRUPT,
    // ERROR_CRC) or can't be written (ERROR_WRITE_FAULT), or a cancel when
    // the setup asks for exit codes (ERROR_CANCELLED).
    uint32_t stopCode;
};
extern ExtractionState gExtraction;

// Sets the cancellation flag: the source delivers nothing more and the run
// extracts no further entry.
void RequestCancel();
