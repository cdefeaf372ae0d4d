/*
 * Expands the four directory macros by searching an uppercased copy of the text, so case is
 * ignored while the inserted folders and other text keep theirs.
 */
#include "launcher/directory_macros.h"

static Text UpperAsciiCopy(const Text& text) {
    Text upper = text;
    char* p = upper.Data();
    for (size_t i = 0; i < upper.Length(); ++i) {
        if (p[i] >= 'a' && p[i] <= 'z') p[i] = static_cast<char>(p[i] - 32);
    }
    return upper;
}

Text ExpandMacros(const Text& text, const MacroDirectories& directories) {
    static const char kMacros[] = "<AD><WD><SD><TD>";
    Text result = text;
    for (int m = 0; m < 4; ++m) {
        // The macros sit four bytes apart in kMacros, so m = 2 gives "<SD>".
        size_t at = UpperAsciiCopy(result).Find(kMacros + 4 * m, 4);
        if (at != kNotFound) result = result.Sub(0, at) + directories.folders[m] + result.Sub(at + 4);
    }
    return result;
}
