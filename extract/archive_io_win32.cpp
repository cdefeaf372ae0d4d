#include "extract/archive_io.h"

#include <cstring>

#include "archive/catalog_file.h"
#include "archive/catalog_reader.h"
#include "base/crc32.h"
#include "base/wide_text_win32.h"
#include "base/win32_seams.h"
#include "extract/extraction_state.h"
#include "progress/progress_update.h"

ExtractionState gExtraction;

void RequestCancel() { gExtraction.cancelRequested = true; }

bool OpenArchive() {
    gExtraction.archiveHandle = OpenArchiveFile();
    if (gExtraction.archiveHandle != INVALID_HANDLE_VALUE) return true;
    // The system's own words for why the open failed follow the line break.
    Text text("Error opening archive file.\r\n");
    text.Append(SystemReason(GetLastError()));
    HideProgressWindow();
    gSeams.messageBox(nullptr, text.CStr(), "Error", MB_ICONEXCLAMATION);
    return false;
}

void CloseArchive() { CloseHandle(gExtraction.archiveHandle); }

void ReadArchiveBlock(uint8_t* buffer, uint16_t wanted, uint16_t* delivered) {
    int32_t remaining = gExtraction.entryCompressedSize - gExtraction.entryBytesRead;
    int32_t n = wanted < remaining ? wanted : remaining;
    DWORD got = 0;
    if (!gExtraction.cancelRequested && n > 0) {
        if (!ReadFile(gExtraction.archiveHandle, buffer, static_cast<DWORD>(n), &got, nullptr)) got = 0;
    }
    *delivered = static_cast<uint16_t>(got);
    gExtraction.entryBytesRead += static_cast<int32_t>(got);
    gExtraction.runBytesRead += got;
}

// The decoder hands out blocks of 4 KiB; each write is a request to the
// system, which costs more than the bytes (a third of a run under Wine).
static uint8_t gPending[65536];

void FlushTarget() {
    DWORD done = 0;
    WriteFile(gExtraction.targetHandle, gPending, gExtraction.pendingCount, &done, nullptr);
    gExtraction.entryBytesWritten -= gExtraction.pendingCount - done;
    gExtraction.pendingCount = 0;
}

void WriteTargetBlock(const uint8_t* buffer, uint16_t count, uint16_t* written) {
    DWORD done = 0;
    if (Text* memory = gExtraction.memoryTarget) {
        // Bytes beyond the stored size are counted, not kept: the size
        // check after decoding tells.
        uint32_t kept = count < gExtraction.memoryRoom ? count : gExtraction.memoryRoom;
        memory->Append(reinterpret_cast<const char*>(buffer), kept);
        gExtraction.memoryRoom -= kept;
        done = count;
    } else {
        // The decoder's blocks are of 4 KiB at most: one more always fits.
        memcpy(gPending + gExtraction.pendingCount, buffer, count);
        gExtraction.pendingCount += count;
        if (gExtraction.pendingCount > sizeof gPending - 4096) FlushTarget();
        done = count;
    }
    *written = static_cast<uint16_t>(done);
    gExtraction.entryBytesWritten += done;
    if (gExtraction.entryChecksummed) gExtraction.entryCrc = UpdateCrc32(gExtraction.entryCrc, buffer, count);
    // Nothing written before this block: the entry's first.
    ShowProgress(gExtraction.entryBytesWritten == done ? gExtraction.targetPath : nullptr,
                 static_cast<int32_t>(gExtraction.runBytesRead), static_cast<int32_t>(gExtraction.runCompressedTotal));
}
