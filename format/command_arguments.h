// What reaches an installer that is no program unchanged. A batch file gets
// its arguments through cmd.exe, which reads its own characters again
// inside quotation marks too (a percent sign expands a variable, a caret
// escapes, an ampersand starts another command) and ends the command at a
// line break; an MSI package gets them on msiexec.exe's one command line,
// which a quotation mark can reshape. Either gets only text without them.
#pragma once
#include "base/text.h"

// Position of the first character in `text` (UTF-8) that cmd.exe could take
// for its own: one of " % ! & | < > ^ ( ), or a control character (below
// 32, DEL, or U+0080 to U+009F, whose first byte is given); kNotFound when
// there is none.
size_t FirstUnsafeForCommandShell(const Text& text);
