// The switches an administrator gives a setup on its command line, for
// runs with no one at the screen, in any case:
//   /sfx:silent          no window and no box at all
//   /sfx:extract=FOLDER  every file unpacked there, nothing run or deleted
//   /sfx:log=FILE        one line per event appended to FILE
// Only setups whose builder enabled them read them; in any other setup the
// whole command line stays the setup program's, as before.
#pragma once
#include <windows.h>

#include "base/text.h"
#include "format/shell_arguments.h"

struct CommandSwitches {
    bool silent;
    // The folder to extract to, made full against the current folder, with
    // gExtensions.extractOnly set; empty when the command line names none.
    wchar_t extractFolder[MAX_PATH];
    // Null when the command line names none.
    const wchar_t* logFile;
    // The first switch that is unknown or lacks its value; null when there
    // is none.
    const wchar_t* unknown;
    // The arguments besides the switches, each as typed; null before the
    // switches are read.
    const wchar_t* passedOn;
};
extern CommandSwitches gSwitches;

// Whether the setup's builder enabled the switches: it marks the setup's
// own string resource 2.
bool SwitchesEnabled();
// Reads the switches from the launcher's command line, `commandLine`, by
// the usual rules for quotes and backslashes.
void ReadSwitches(const wchar_t* commandLine);

// The arguments the launcher was started with after its own name: exactly
// as typed, or, once the switches are read, the others.
Text LauncherArguments();
// The first of those that `reader` can't take as itself
// (format/shell_arguments.h), decoded; empty when it takes them all.
Text RefusedArgument(ArgumentReader reader);
