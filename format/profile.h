// A profile file ("[section]" lines and "key=value" lines) read from memory
// as the system's profile reader reads it from disk, so that the builder's
// tools and the launcher give every configuration the same meaning without
// the file system. Reading from memory means that nothing planted where a
// file would be written can change what a setup runs.
#pragma once
#include "base/text.h"

// The most characters of a value the reader hands out (the system's reader
// fills a buffer of 260).
constexpr size_t kMostValueCharacters = 259;

// What the reader drops around names and values: blanks, line ends, Ctrl-Z.
inline bool IsProfileBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 26; }
// Whether the text begins and ends with the same quotation mark (" or '),
// a pair that the reader removes.
inline bool IsEnclosedInQuotes(const char* p, size_t length) {
    return length >= 2 && (p[0] == '"' || p[0] == '\'') && p[length - 1] == p[0];
}

// The value of `key` in `section`, as the system's reader returns it, or
// the empty text when the key is missing. A line ends at a line feed or a
// carriage return. Blanks (and Ctrl-Z) around keys, values and section
// names are dropped; a NUL ends a name or a value. A section's name runs
// from "[" to the line's last "]". Only the first section of a name counts,
// and in it the first line of a key; names match without regard to the
// case of A-Z. The value is what ReceivedValue makes of the text after "=".
Text ProfileValue(const Text& profile, const char* section, const char* key);

// A switch: `whenEmpty` for an empty or missing value, else on unless "0".
bool ProfileSwitch(const Text& profile, const char* section, const char* key, bool whenEmpty);

// A value where it stands in the profile's text.
struct ProfileView {
    const char* bytes;
    size_t length;
};
ProfileView FindProfileValue(const Text& profile, const char* section, const char* key);
// The same before the reader's rules for values: the text after "=" up to
// the line's end or a NUL, blanks around it dropped, of any length. For the
// builder's own values, which no system reader has to read.
ProfileView FindRawProfileValue(const Text& profile, const char* section, const char* key);

// What the reader hands out for the text after "=": one pair of quotation
// marks (" or ') that encloses the whole value is removed, and at most 259
// characters come back (with the reader's habit of dropping the last one it
// copied from a quoted value that just fits).
ProfileView ReceivedValue(const char* written, size_t length);
