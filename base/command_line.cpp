/*
 * Copies one decoded argument into the caller's buffer, by the header's rules for quotation marks
 * and backslashes.
 */
#include "base/command_line.h"

const wchar_t* DecodeArgument(const wchar_t* line, wchar_t* out) {
    bool quoted = false;
    for (;; ++line) {
        unsigned backslashes = 0;
        while (*line == '\\') ++backslashes, ++line;
        if (*line == '"') {
            for (; backslashes > 1; backslashes -= 2) *out++ = '\\';
            if (backslashes)
                *out++ = '"';
            else
                quoted = !quoted;
            continue;
        }
        for (; backslashes > 0; --backslashes) *out++ = '\\';
        // The returned pointer rests on the ending zero or blank, so the caller skips blanks
        // itself.
        if (!*line || (!quoted && IsArgumentBlank(*line))) break;
        *out++ = *line;
    }
    *out = 0;
    return line;
}
