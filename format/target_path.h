// Where an entry lands: the path rules of extraction, without the file
// system, so the builder's extract command and the tests share them.
#pragma once
#include "base/text.h"

// Appends a backslash to a non-empty text that does not end in one.
Text IncludeBackslash(const Text& text);

// The part of a stored name that is appended to the destination: with
// directories, the name without one leading backslash; without them, the
// file-name part after the last backslash or colon.
Text StoredRelativePart(const Text& storedName, bool useDirs);

// Whether a path component is a name that Windows opens as a device in
// every folder: CON, PRN, AUX, NUL, COM1-9 or LPT1-9, in either case, also
// with an extension or blanks before it ("nul.txt", "COM1 .log").
bool NamesDevice(const char* component, size_t length);

// Whether an entry may land at the part. It may not where a component is
// one that Windows takes for another name: one that ends in a dot or a
// blank, which Windows drops ("..", ". ", "win.ini."), or one that names a
// device. Nor may it where the part holds a byte below 32 or a colon (a
// drive or a stream name; it fails as Windows fails to make such a
// directory, also where a file system allows it). Backslashes and slashes
// both separate components.
bool IsWritableRelativePart(const Text& relativePart);
