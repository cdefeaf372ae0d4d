// Names in any script. The catalog holds, for every name that is not plain
// ASCII, an ASCII stand-in that any launcher built to the archive format
// reads alike on every code page: each character beyond ASCII becomes one
// ASCII character (a Latin letter its base letter, anything else "_"), and
// a file's own name may carry "~2", "~3"... before its extension, so that
// no two stand-ins meet. The builder's section holds the real name, in
// UTF-8, under "Name<n>", and the real program and parameters under "Run"
// and "Args", each between quotation marks: read whole by this system's own
// profile reader, byte for byte whatever the code page, with any blank or
// quotation mark at either end kept.
#pragma once
#include <cstdint>

#include "base/text.h"

// The text that the builder's section holds under `key`, without the
// quotation marks; false when the key is missing or its value is not
// enclosed in them. (Whether it is UTF-8 is for the reader to check, with
// the platform's own means.)
bool ReadRealText(const Text& profile, const char* key, Text* utf8);

// Whether a real name lands in the folder its stand-in names: the parts up
// to their last separator (backslash, slash or colon) hold the same ASCII
// characters at the same places, and the stand-in one ASCII character, no
// separator, for each character beyond ASCII.
bool StandInAgrees(const Text& standIn, const Text& real);

// The key of the n-th entry's real name, counted from 1.
Text RealNameKey(int32_t n);
