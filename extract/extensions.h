// The opt-in behaviours that a setup's builder switches on in its own
// section of the configuration. A setup that names none behaves as the
// launcher always has. Read once per run, right after the configuration.
#pragma once
#include <windows.h>

#include "base/text.h"
#include "format/setup_configuration.h"
#include "format/shell_arguments.h"

struct Extensions {
    // The launcher ends with the setup program's exit code, and with codes
    // of their own when it was cancelled or could not start the program.
    bool exitCode;
    // The launcher's own command-line arguments follow the parameters.
    bool passArguments;
    // Extraction goes to a new folder of its own, removed whole at the end.
    // Runs of setups without it get one when they can't share the
    // temporary folder safely.
    bool wantsOwnFolder;
    // That folder once it exists, ending in a backslash, in UTF-8; empty
    // before.
    char ownFolder[3 * MAX_PATH];
    // Set by the command line, not the setup: the destination is where the
    // files are to stay. They go there, never into a folder of their own,
    // and only a run that stops early takes them back.
    bool extractOnly;
    // The program is the starter, whose arguments `starterReader` reads.
    bool toStarter;
    ArgumentReader starterReader;
};
extern Extensions gExtensions;

// The setup's switches all off, and no folder.
void ResetExtensions();
void ReadExtensions(const SetupSettings& settings);

// Whether `folder` may be shared as a temporary folder: not the root of a
// drive, the Windows or system folder, a Program Files folder or a user's
// profile, where a setup's files would mix with the system's (TEMP set
// wrongly).
bool IsTemporaryFolder(const Text& folder);

// Writes a random name that no one can foresee, "sfx-" and eight
// hexadecimal digits, zero-terminated, at `name` (13 bytes); false when the
// system gives no random number.
bool MakeRunName(char* name);

// Creates a new folder below `parent` under a random name, never one that
// exists already, and records it. Run elevated, only SYSTEM and the
// Administrators may enter it, so that nothing running without those rights
// can plant anything in it during the run.
Text MakeOwnFolder(const Text& parent);
// The security descriptor an own folder is created with: for an elevated
// run, full access for SYSTEM and the Administrators only; null otherwise.
PSECURITY_DESCRIPTOR OwnFolderSecurity();
// Gives back the delete list and the extraction folder, held since the
// extraction, then removes the own folder with all it holds, read-only
// files too, by wide paths of any length, without following a link or
// junction out of it; nothing more without one.
void RemoveOwnFolder();
