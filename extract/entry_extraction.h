// One catalog entry to one file.
#pragma once
#include <cstdint>

#include "base/text.h"

struct ExtractionOptions {
    bool useDirs, overWrite, attributes, fileDate;
};

struct FileIdentity;

// Extracts entry `index` of the entry list below `destination` (the held
// extraction folder); returns whether the file was written, its path in
// `targetPath` and the file's identity in `identity`.
bool ExtractEntry(int32_t index, const Text& destination, const ExtractionOptions& options, Text* targetPath,
                  FileIdentity* identity);

// Decodes entry `index` into `content` instead of a file; false when the
// run stopped (the entry is damaged) or was cancelled.
bool ExtractEntryToMemory(int32_t index, const Text& destination, Text* content);

// The target path, after creating its folders below the destination. A
// name that would leave the destination, or a folder on the way that is a
// link or junction, fails like a folder that can't be made.
Text BuildTargetPath(const Text& destination, const Text& storedName, bool useDirs);
// Creates the directory and its missing parents, or raises the failure
// "This is not a valid directory name".
void CreateDirectoryPath(const Text& directory);
bool IsDirectory(const Text& path);
// True when something other than a directory stands at the path.
bool IsFile(const Text& path);
// Whether a link or junction stands at the path itself.
bool IsLink(const Text& path);
// The failure of a name that can't be a path below the destination.
[[noreturn]] void RaiseInvalidDirectory();
