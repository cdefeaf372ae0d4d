// The platform calls that block on a person, end the process or say how
// the process runs go through these pointers, so the Win32 tests can answer
// a message box, see a failure report without ending the test program and
// run as if elevated.
#pragma once
#include <windows.h>

struct Win32Seams {
    // Text and caption in UTF-8.
    int(WINAPI* messageBox)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    // Ends the process, the run's end logged.
    void(WINAPI* exitProcess)(UINT exitCode);
    // Whether the process runs with administrator rights (elevated, or as
    // SYSTEM).
    bool (*isElevated)();
};
extern Win32Seams gSeams;

// Points the seams at the system's functions: the first thing the launcher
// does, and what the test program does before its tests.
void InstallSystemSeams();
// From here on no box is shown: each is logged and takes its default answer.
void SilenceMessageBoxes();
