/*
 * Scans the UTF-8 text once and returns the index of the first character cmd.exe treats as its
 * own, or of the first control character.
 */
#include "format/command_arguments.h"

size_t FirstUnsafeForCommandShell(const Text& text) {
    static const char kShellOwn[] = "\"%!&|<>^()";
    for (size_t i = 0; i < text.Length(); ++i) {
        auto c = static_cast<uint8_t>(text[i]);
        // A C1 control arrives as C2 followed by 80 to 9F, and the index returned is that of the
        // C2.
        bool c1Control = c == 0xC2 && i + 1 < text.Length() && static_cast<uint8_t>(text[i + 1]) < 0xA0 &&
                         static_cast<uint8_t>(text[i + 1]) >= 0x80;
        if (c < 0x20 || c == 0x7F || c1Control) return i;
        for (const char* own = kShellOwn; *own; ++own) {
            if (text[i] == *own) return i;
        }
    }
    return kNotFound;
}
