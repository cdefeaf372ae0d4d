#include "format/name_folding.h"

#include <new>

#include "base/memory.h"

namespace {

// The upper case of the small letters that Windows-1252 holds and of the
// Greek and Cyrillic alphabets, byte by byte in UTF-8, where each keeps its
// length; other characters as they are, bytes that begin no character too.
Text FoldedName(const Text& name, bool oneSeparator) {
    Text folded(name);
    auto* p = reinterpret_cast<uint8_t*>(folded.Data());
    size_t length = folded.Length();
    for (size_t i = 0; i < length; ++i) {
        uint8_t lead = p[i], next = i + 1 < length ? p[i + 1] : 0;
        if (lead >= 'a' && lead <= 'z') {
            p[i] = static_cast<uint8_t>(lead - 0x20);
        } else if (lead == '/' && oneSeparator) {
            p[i] = '\\';
        } else if ((lead == 0xC3 && next >= 0xA0 && next <= 0xBE && next != 0xB7) ||  // à..þ but ÷
                   (lead == 0xCE && next >= 0xB1 && next <= 0xBF) ||                   // α..ο
                   (lead == 0xD0 && next >= 0xB0 && next <= 0xBF)) {                   // а..п
            p[++i] = static_cast<uint8_t>(next - 0x20);
        } else if (lead == 0xC5 && (next == 0x93 || next == 0xA1 || next == 0xBE)) {  // œ š ž
            p[++i] = static_cast<uint8_t>(next - 1);
        } else if (lead == 0xC3 && next == 0xBF) {  // ÿ, Ÿ
            p[i] = 0xC5;
            p[++i] = 0xB8;
        } else if (lead == 0xCF && next >= 0x80 && next <= 0x89) {  // π..ω, ς as σ
            p[i] = 0xCE;
            p[++i] = static_cast<uint8_t>(next == 0x82 ? 0xA3 : next + 0x20);
        } else if (lead == 0xD1 && next >= 0x80 && next <= 0x9F) {  // р..я, ѐ..џ
            p[i] = 0xD0;
            p[++i] = static_cast<uint8_t>(next < 0x90 ? next + 0x20 : next - 0x10);
        }
    }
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
