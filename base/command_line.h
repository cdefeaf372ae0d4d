// Windows command lines, split into arguments by the usual rules (those of
// the C runtime's start-up): blanks separate arguments outside quotation
// marks; 2n backslashes before a mark stand for n and the mark opens or
// closes a quoted part, 2n+1 for n and a mark of its own; backslashes
// elsewhere stand for themselves.
#pragma once

inline bool IsArgumentBlank(wchar_t c) { return c == ' ' || c == '\t'; }

// Decodes the argument at `line` into `out`, zero-terminated; `out` needs
// room for as many characters as the rest of the line holds, and one more.
// Returns where the argument ends.
const wchar_t* DecodeArgument(const wchar_t* line, wchar_t* out);
