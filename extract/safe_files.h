// Where the run writes and what it deletes, proven on the open handle and
// not only by name: a link, a junction or a short name planted in the
// extraction folder can't lead a write or a delete elsewhere, and the
// clean-up deletes only the very files the run created.
#pragma once
#include <windows.h>

#include <cstdint>

#include "base/text.h"

// What tells one file from another, whatever its names.
struct FileIdentity {
    uint32_t volume, indexHigh, indexLow;
};

// Opens the extraction folder for the run and records its final path,
// against which every file is checked (a folder that can't be opened
// raises the failure of a folder that can't be made, and so does a link at
// the name of a folder of its own). While it is held open, the folder
// can't be renamed or removed.
void HoldExtractionFolder(const Text& folder);
void ReleaseExtractionFolder();

// The final path of an open file or folder ("\\?\C:\...") in `buffer`, of
// kFinalPathSize characters; 0 characters when it can't be had or is
// longer than any path the run builds.
DWORD FinalPath(HANDLE handle, wchar_t* buffer);

// Whether what `handle` reaches lies below the folder whose final path is
// `folder`, `folderLength` characters: a link that the system followed,
// though asked for the link itself, leads elsewhere.
bool LiesBelow(HANDLE handle, const wchar_t* folder, DWORD folderLength);

// Creates a new file at `path` below the held folder, for writing and
// deleting: never one that exists, and only where the path itself leads
// (no link, junction or alias on the way, one name only). Otherwise
// INVALID_HANDLE_VALUE, and whatever the attempt created is gone again.
HANDLE CreateFileInside(const Text& path, FileIdentity* identity);

// Opens the file at `path` for deleting, renaming and its attributes when it
// is the file `identity` names, or, with no identity, when it lies at that
// very path below the held folder; its identity in `found`. Otherwise
// INVALID_HANDLE_VALUE.
HANDLE OpenFileInside(const Text& path, const FileIdentity* identity, FileIdentity* found);

// Deletes the file at `path` when it is the file `identity` names, or, with
// no identity, when it lies at that very path below the held folder (not
// behind a link, a junction or a short name). False when nothing went.
bool DeleteFileInside(const Text& path, const FileIdentity* identity);

// Deletes a file opened with DELETE and FILE_WRITE_ATTRIBUTES access, a
// read-only one too.
bool DeleteOpenFile(HANDLE file);
