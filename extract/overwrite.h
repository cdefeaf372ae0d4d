// The rule on a file that already stands where an entry goes.
#pragma once
#include "base/text.h"

enum class OverwriteAnswer { Yes, No, Cancel };

// True when the entry may be written: no file stood there, or it may be
// replaced (OverWrite on, or the user said Yes) and was set aside as far as
// it could be (extract/replaced_files.h); creating the new file fails on
// anything still there.
bool ConfirmOverwrite(const Text& targetPath, bool overWrite);
OverwriteAnswer AskOverwrite(const Text& targetPath);
