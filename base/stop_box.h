// The box that tells the user why a setup stops: which file or program, and
// why, in English and German.
#pragma once
#include "base/text.h"

// Shows "Setup stopped" for `subject` (a path, and what the system said of
// it) and waits for the answer. `reason` holds the English words, a zero,
// then the German ones.
void ShowStopBox(const Text& subject, const char* reason);
