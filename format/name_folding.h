// Names as Windows compares them. Two entries whose names differ only in
// case, or that meet once a flat setup drops their folders, land on one
// file: the second would overwrite the first, or the program run be
// another than the one packed. The builder refuses such names, and list,
// test and the launcher judge a setup by the same rule.
#pragma once
#include <cstdint>

#include "base/text.h"

// `name` (UTF-8) without regard to case, for the letters of Windows-1252 and
// the Greek and Cyrillic alphabets: each in its upper case, other
// characters as they are, and bytes that are no UTF-8 too.
Text FoldNameCase(const Text& name);

// Among the landing parts of a run's entries (the parts below the
// extraction folder, in catalog order), the index of the first that lands
// where an earlier one does, as Windows compares names ("/" and "\" alike),
// or -1. When `earlierOf` is given (room for `count`), every entry's is
// found: the index of the first entry it meets, or -1.
int32_t FirstRepeatedLanding(const Text* landingParts, int32_t count, int32_t* earlierOf = nullptr);
