// The box that tells the user why a setup stops: which file or program, and
// why, in English and German.
#pragma once
#include "base/text.h"

struct StopReason {
    const char* english;
    const char* german;
};

// Shows "Setup stopped" for `subject` (a path, and what the system said of
// it) and waits for the answer.
void ShowStopBox(const Text& subject, const StopReason& reason);
