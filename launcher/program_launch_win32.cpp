/*
 * Starts a command line as a new process, shown or hidden, optionally in a given folder. When
 * asked, it waits for the process to end and reports its exit code. When the process cannot be
 * started, it reports the system's error code instead.
 */
#include <windows.h>

#include "base/wide_text_win32.h"
#include "launcher/program_launch.h"

bool LaunchProgram(const Text& commandLine, bool hidden, bool wait, const char* folder, uint32_t* exitCode) {
    STARTUPINFOW startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    startup.wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    // CreateProcessW may write into the command line: it gets a copy of its own.
    WideText writable(commandLine);
    WideText directory(folder ? folder : "");
    bool created = CreateProcessW(nullptr, writable.Data(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                                  folder ? directory.Data() : nullptr, &startup, &process) != 0;
    // The error is read at once so that a failed start reports its reason through `exitCode`. A
    // waited-for process overwrites it with its exit code.
    DWORD code = GetLastError();
    if (created && wait) {
        WaitForInputIdle(process.hProcess, INFINITE);
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &code);
    }
    if (exitCode) *exitCode = code;
    if (!created) return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}
