#include "format/name_folding.h"

#include <new>

#include "base/memory.h"
#include "format/utf8_code_points.h"

namespace {

// The upper case of the small letters that Windows-1252 holds and of the
// Greek and Cyrillic alphabets; other characters as they are.
uint32_t UpperCaseLetter(uint32_t code) {
    if ((code >= 'a' && code <= 'z') || (code >= 0xE0 && code <= 0xFE && code != 0xF7)) return code - 0x20;
    if ((code >= 0x3B1 && code <= 0x3C9 && code != 0x3C2) || (code >= 0x430 && code <= 0x44F)) return code - 0x20;
    if (code >= 0x450 && code <= 0x45F) return code - 0x50;
    switch (code) {
        case 0x3C2: return 0x3A3;  // final sigma
        case 0xFF: return 0x178;
        case 0x153: case 0x161: case 0x17E: return code - 1;
    }
    return code;
}

Text FoldedName(const Text& name, bool oneSeparator) {
    Text folded;
    // U+FFFD, the widest a byte can become, takes three.
    folded.Resize(name.Length() * 3);
    size_t written = 0;
    for (size_t at = 0; at < name.Length();) {
        uint32_t code;
        if (!DecodeUtf8(name.Data(), name.Length(), &at, &code)) {
            code = 0xFFFD;
            ++at;
        }
        if (oneSeparator && code == '/') code = '\\';
        written += EncodeUtf8(UpperCaseLetter(code), folded.Data() + written);
    }
    folded.Resize(written);
    return folded;
}

uint32_t FoldedNameHash(const Text& folded) {
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < folded.Length(); ++i) hash = (hash ^ static_cast<uint8_t>(folded[i])) * 16777619u;
    return hash;
}

}  // namespace

Text FoldNameCase(const Text& name) { return FoldedName(name, false); }

int32_t FirstRepeatedLanding(const Text* landingParts, int32_t count, int32_t* earlierOf) {
    if (count <= 0) return -1;
    // Open addressing, at most half full: each slot holds the index of the
    // first entry of a folded name, or -1.
    size_t slots = 16;
    while (slots < 2 * static_cast<size_t>(count)) slots *= 2;
    auto* table = static_cast<int32_t*>(AllocateOrFail(slots * sizeof(int32_t)));
    for (size_t s = 0; s < slots; ++s) table[s] = -1;
    auto* folded = static_cast<Text*>(AllocateOrFail(static_cast<size_t>(count) * sizeof(Text)));
    int32_t made = 0, first = -1;
    while (made < count && (first < 0 || earlierOf)) {
        int32_t i = made++;
        new (&folded[i]) Text(FoldedName(landingParts[i], true));
        size_t s = FoldedNameHash(folded[i]) & (slots - 1);
        while (table[s] >= 0 && folded[table[s]] != folded[i]) s = (s + 1) & (slots - 1);
        int32_t met = table[s];
        if (met < 0) table[s] = i;
        else if (first < 0) first = i;
        if (earlierOf) earlierOf[i] = met;
    }
    for (int32_t i = 0; i < made; ++i) folded[i].~Text();
    Release(folded);
    Release(table);
    return first;
}
