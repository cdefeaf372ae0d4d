// Files that were there before the run and that it replaces are set aside,
// never deleted while the run may still end early: renamed by their open
// handle to a name of the run's own beside them ("NAME.sfx-XXXXXXXX"),
// content, attributes and dates untouched. A run that takes its files back
// (a stop, a cancel, a failure, the clean-up after the program) puts them
// back in their place; a run whose files stay (extract-only, or one that
// runs nothing) deletes them.
#pragma once
#include <windows.h>

#include <cstdint>

#include "base/text.h"

// Room for the files of a run of `entries` entries.
void StartReplacedFiles(int32_t entries);

// Sets aside the file at `path`, which must lie at that very path below
// the held folder (no link, junction or short name on the way) and be no
// file this run wrote: two entries that land on one file are refused as a
// name that leaves the folder. Nor may it be the running setup's own file,
// or one whose set-aside name would be too long a path.
// False when nothing was set aside; creating the new file then fails on
// what still stands there.
bool SetAsideInside(const Text& path);

// Puts every set-aside file from the `from`-th on back at its name, logged
// "restored", once the run's own file there is gone; one that can't go
// back stays under its set-aside name, logged "set aside". Never fails.
void RestoreReplacedFiles(int32_t from = 0);
// How many files are set aside so far.
int32_t ReplacedCount();
// Deletes every set-aside file: the new ones stay.
void DropReplacedFiles();

// The folders the run made, recorded as it makes them; a run that takes its
// files back removes those it left empty, the newest first.
void RecordMadeFolder(const wchar_t* path);
void RemoveMadeFolders();
// Forgets them: they stay.
void ForgetMadeFolders();

// Renames an open file, opened with DELETE access, to `path`; never over
// anything that stands there.
bool RenameOpenFile(HANDLE file, const Text& path);
