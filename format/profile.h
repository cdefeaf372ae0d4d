// A profile file ("[section]" lines and "key=value" lines) read from memory
// as the system's profile reader reads it from disk, so that the builder's
// tools and the launcher give every configuration the same meaning without
// the file system. Reading from memory means that nothing planted where a
// file would be written can change what a setup runs.
#pragma once
#include "base/text.h"

// A line ends at a line feed or a carriage return. Blanks (and Ctrl-Z)
// around keys, values and section names are dropped. A section's name runs
// from "[" to the line's last "]"; keys before any section
// belong to none. Only the first section of a name counts, and in it the
// first line of a key; names match without regard to the case of A-Z.
using ProfileVisitor = void (*)(const Text& key, const Text& value, void* context);
void ForEachProfileValue(const Text& profile, const char* section, ProfileVisitor visit, void* context);

// Whether a key (as ForEachProfileValue gives it) is `wanted`, without
// regard to the case of A-Z.
bool ProfileNameIs(const Text& name, const char* wanted);

// What the reader hands out for the text after "=": one pair of quotation
// marks (" or ') that encloses the whole value is removed, and at most 259
// characters come back (with the reader's habit of dropping the last one it
// copied from a quoted value that just fits).
Text ReceivedValue(const Text& written);

// The value of `key` in `section`, as ReceivedValue gives it; empty when the
// key is missing, and then `found` (when given) is false.
Text ProfileValue(const Text& profile, const char* section, const char* key, bool* found = nullptr);
