/*
 * Rebuilds typed arguments for msiexec or cmd. Each argument is decoded into the scratch buffer
 * and checked character by character. It is then appended with a leading space, and quoted when it
 * is empty or holds a separator. The output length keeps counting past the buffer, so an overflow
 * is only reported once all arguments are done.
 */
#include "starter/shell_arguments.h"

#include "base/command_line.h"

namespace {

bool Holds(const wchar_t* set, wchar_t c) {
    for (; *set; ++set) {
        if (*set == c) return true;
    }
    return false;
}

// Counts every character even after it stops fitting, always keeping one slot for the terminator;
// the final length check turns that count into the overflow result.
void Add(ArgumentOutput* out, const wchar_t* from, const wchar_t* to) {
    for (; from < to; ++from) {
        if (out->length + 1 < out->room) out->text[out->length] = *from;
        ++out->length;
    }
}

}  // namespace

bool ReaderTakes(ArgumentReader reader, wchar_t c) {
    // These are refused for both readers; cmd's own metacharacters are refused only when cmd is
    // the reader.
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == '"') return false;
    return reader == ArgumentReader::kInstaller || !Holds(L"%!&|<>^()", c);
}

int AppendArguments(ArgumentReader reader, const wchar_t* typed, wchar_t* scratch, ArgumentOutput* out) {
    // cmd splits a batch file's arguments at commas, semicolons and equals
    // signs too.
    const wchar_t* separators = reader == ArgumentReader::kCommandShell ? L" \t,;=" : L" \t";
    int number = 0;
    while (IsArgumentBlank(*typed)) ++typed;
    while (*typed) {
        typed = DecodeArgument(typed, scratch);
        while (IsArgumentBlank(*typed)) ++typed;
        ++number;
        const wchar_t* end = scratch;
        // An empty argument is written as "" so that it still counts as one argument.
        bool separated = !*scratch;
        for (; *end; ++end) {
            // Returns the 1-based number of the refused argument; arguments before it are already
            // in the output.
            if (!ReaderTakes(reader, *end)) return number;
            separated |= Holds(separators, *end);
        }
        // PROPERTY="a value" for msiexec; "an argument" otherwise.
        const wchar_t* quoteFrom = scratch;
        if (reader == ArgumentReader::kInstaller) {
            while (quoteFrom < end && *quoteFrom != '=') ++quoteFrom;
            // DIR=C:\a b becomes DIR="C:\a b"; without an '=', quoteFrom returns to the start and
            // the whole argument is quoted.
            quoteFrom = quoteFrom < end ? quoteFrom + 1 : scratch;
        }
        Add(out, L" ", L" " + 1);
        Add(out, scratch, quoteFrom);
        if (separated) Add(out, L"\"", L"\"" + 1);
        Add(out, quoteFrom, end);
        if (separated) Add(out, L"\"", L"\"" + 1);
    }
    // -1 when the text and its terminator did not fit in room; 0 on success.
    if (out->length >= out->room) return -1;
    out->text[out->length] = 0;
    return 0;
}
