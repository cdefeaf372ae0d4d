// The log an administrator can ask a run for: one line per event, appended
// in UTF-8, "EVENT text". A log that can't be opened or written is left
// out; it never stops the run.
#pragma once
#include <windows.h>

#include "base/text.h"

// Opens `path` for appending, created when missing.
void OpenRunLog(const wchar_t* path);
// Writes one line; line breaks and other controls inside `text` become
// blanks (FlattenToOneLine). Nothing without a log.
void LogLine(const char* event, const char* text);
// Writes one line with a number, an exit code.
void LogNumber(const char* event, uint32_t number);
// Logs the end of the run with its exit code, then ends the process.
void WINAPI EndRun(UINT exitCode);
