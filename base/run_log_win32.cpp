#include "base/run_log.h"

#include "archive/number_text.h"

// Null without a log: process-wide state the launcher never tears down.
static HANDLE gRunLog;

void OpenRunLog(const wchar_t* path) {
    HANDLE log = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    gRunLog = log == INVALID_HANDLE_VALUE ? nullptr : log;
}

void LogLine(const char* event, const char* text) {
    if (!gRunLog) return;
    Text line(event);
    line.Append(' ').Append(text);
    line.Resize(FlattenToOneLine(line.Data(), line.Length()));
    line.Append("\r\n");
    DWORD written;
    WriteFile(gRunLog, line.Data(), static_cast<DWORD>(line.Length()), &written, nullptr);
}

void LogNumber(const char* event, uint32_t number) { LogLine(event, IntegerToText(static_cast<int32_t>(number)).CStr()); }

void WINAPI EndRun(UINT exitCode) {
    LogNumber("end", exitCode);
    ExitProcess(exitCode);
}
