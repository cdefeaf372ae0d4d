#include "format/target_path.h"

Text IncludeBackslash(const Text& text) {
    Text result(text);
    if (!result.Empty() && !result.EndsWith('\\')) result.Append('\\');
    return result;
}

Text StoredRelativePart(const Text& storedName, bool useDirs) {
    if (!useDirs) return FileNamePart(storedName);
    return storedName.StartsWith('\\') ? storedName.Sub(1) : storedName;
}

// Three letters as one number; OR-ing 0x20 folds a letter's two cases
// together and maps nothing else onto a lowercase letter.
static constexpr uint32_t LowercaseLetters(const char* name) {
    return (static_cast<uint8_t>(name[0]) | static_cast<uint8_t>(name[1]) << 8 | static_cast<uint8_t>(name[2]) << 16) |
           0x202020;
}

bool NamesDevice(const char* component, size_t length) {
    size_t base = 0;
    while (base < length && component[base] != '.') ++base;
    while (base > 3 && component[base - 1] == ' ') --base;
    // Windows takes the superscripts 1, 2 and 3 for digits too, which the
    // builder's names hold as single bytes (B9, B2, B3) and the launcher's,
    // in UTF-8, as two (C2 B9, C2 B2, C2 B3).
    const char* digitAt = component + 3;
    if (base == 5 && static_cast<uint8_t>(*digitAt) == 0xC2) {
        ++digitAt;
        --base;
    }
    if (base != 3 && base != 4) return false;
    uint32_t letters = LowercaseLetters(component);
    if (letters == LowercaseLetters("com") || letters == LowercaseLetters("lpt")) {
        if (base != 4) return false;
        unsigned digit = static_cast<uint8_t>(*digitAt);
        return digit - '1' < 9 || digit == 0xB9 || (digit | 1) == 0xB3;
    }
    return base == 3 && (letters == LowercaseLetters("con") || letters == LowercaseLetters("prn") ||
                         letters == LowercaseLetters("aux") || letters == LowercaseLetters("nul"));
}

// A component that Windows takes for another name: one ending in a dot or
// a blank, which Windows drops (so that "..", "... " and ". " step out of
// the destination, and "win.ini." lands on "win.ini"), or a device's name,
// which it opens as the device wherever it stands. An empty one (doubled
// separators) collapses harmlessly.
static bool NamesSomethingElse(const char* component, size_t length) {
    return NamesDevice(component, length) ||
           (length != 0 && (component[length - 1] == '.' || component[length - 1] == ' '));
}

// Windows would cut the path at a NUL and keep the rest out of sight, a
// line break or a tab would split the delete list's lines and the entry
// line's fields, and a colon names a drive or a stream.
bool IsWritableRelativePart(const Text& relativePart) {
    const char* p = relativePart.Data();
    size_t start = 0;
    for (size_t i = 0; i <= relativePart.Length(); ++i) {
        if (i == relativePart.Length() || p[i] == '\\' || p[i] == '/') {
            if (NamesSomethingElse(p + start, i - start)) return false;
            start = i + 1;
        } else if (static_cast<uint8_t>(p[i]) < 32 || p[i] == ':') {
            return false;
        }
    }
    return true;
}
