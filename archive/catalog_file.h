// The catalog reader on the program's own executable file.
#pragma once
#include <windows.h>

#include "base/text.h"

// Finds the archive through string resource 1 of the executable, records
// the archive path and reads the catalog into the (empty) entry list.
// Returns false after showing "This is not a valid archive"; an offset text
// that is not an integer raises EConvertError instead.
bool ReadCatalog();

// Opens the archive file the catalog was read from, for reading. When that
// is the program's own file, only the very file the process runs from:
// another file put at its name is not opened.
HANDLE OpenArchiveFile();

// Whether the open file is the one the process runs from, whatever its
// name by now.
bool IsRunningProgramFile(HANDLE file);

// The same on an explicit file with an explicit offset text.
bool ReadCatalogFile(const Text& offsetText, const Text& archivePath);
