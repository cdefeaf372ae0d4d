/*
 * Reads one key from a profile held in memory, line by line, with no file system involved.
 * FindRawProfileValue tracks whether it is before, in or past the first matching section, and
 * returns a view into the profile's own bytes. The other readers pass that view through
 * ReceivedValue, then copy it or judge it as a switch.
 */
#include "format/profile.h"

namespace {

// Narrows [*first, *last) of `p` to leave out the blanks at both ends.
void TrimBlanks(const char* p, size_t* first, size_t* last) {
    while (*first < *last && IsProfileBlank(p[*first])) ++*first;
    while (*last > *first && IsProfileBlank(p[*last - 1])) --*last;
}

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Whether `length` bytes at `p` spell `name` without regard to the case of
// A-Z. The reader keeps names as zero-terminated texts: a NUL ends them.
bool NameMatches(const char* p, size_t length, const char* name) {
    size_t i = 0;
    for (; i < length && p[i] && name[i]; ++i) {
        if (FoldCase(p[i]) != FoldCase(name[i])) return false;
    }
    // Both the whole name and the text must be used up. "Exe" against "Executable" fails because
    // name[3] is still unread.
    return (i == length || !p[i]) && !name[i];
}

}  // namespace

ProfileView FindRawProfileValue(const Text& profile, const char* section, const char* key) {
    const char* p = profile.Data();
    size_t end = profile.Length(), start = 0;
    // A file that starts with the UTF-8 byte-order mark is read after it.
    if (end >= 3 && p[0] == '\xEF' && p[1] == '\xBB' && p[2] == '\xBF') start = 3;
    // 0: before the wanted section, 1: in it, 2: past it.
    int state = 0;
    while (start < end && state < 2) {
        size_t first = start, last = start;
        while (last < end && p[last] != '\n' && p[last] != '\r') ++last;
        start = last + 1;
        TrimBlanks(p, &first, &last);
        if (first == last) continue;
        if (p[first] == '[') {
            size_t nameStart = first + 1, nameEnd = last;
            while (nameEnd > first && p[nameEnd - 1] != ']') --nameEnd;
            if (nameEnd > first) {
                --nameEnd;
                TrimBlanks(p, &nameStart, &nameEnd);
                // Once the wanted section has been entered, any later header ends the search, so a
                // repeated section is never read.
                state = state == 1 ? 2 : NameMatches(p + nameStart, nameEnd - nameStart, section) ? 1 : 0;
                continue;
            }
        }
        if (state != 1) continue;
        size_t nameEnd = first;
        while (nameEnd < last && p[nameEnd] != '=') ++nameEnd;
        // A line without "=" is a key with an empty value, and a matching name still returns it.
        size_t value = nameEnd < last ? nameEnd + 1 : last;
        TrimBlanks(p, &first, &nameEnd);
        if (!NameMatches(p + first, nameEnd - first, key)) continue;
        size_t valueEnd = value;
        while (valueEnd < last && p[valueEnd]) ++valueEnd;
        TrimBlanks(p, &value, &valueEnd);
        return {p + value, valueEnd - value};
    }
    return {p, 0};
}

ProfileView FindProfileValue(const Text& profile, const char* section, const char* key) {
    ProfileView raw = FindRawProfileValue(profile, section, key);
    return ReceivedValue(raw.bytes, raw.length);
}

ProfileView ReceivedValue(const char* p, size_t length) {
    size_t first = 0, last = length;
    TrimBlanks(p, &first, &last);
    bool enclosed = IsEnclosedInQuotes(p + first, last - first);
    if (enclosed) ++first;
    size_t kept = last - first;
    // Usually the decrement drops the closing quote: "abc" gives abc. At 260 (259 characters plus
    // the quote), the clamp cuts the quote first and the decrement takes a real character, leaving
    // 258. Longer quoted values are simply cut to 259.
    bool dropsLast = enclosed && kept <= kMostValueCharacters + 1;
    if (kept > kMostValueCharacters) kept = kMostValueCharacters;
    if (dropsLast) --kept;
    return {p + first, kept};
}

Text ProfileValue(const Text& profile, const char* section, const char* key) {
    ProfileView value = FindProfileValue(profile, section, key);
    return Text(value.bytes, value.length);
}

bool ProfileSwitch(const Text& profile, const char* section, const char* key, bool whenEmpty) {
    ProfileView value = FindProfileValue(profile, section, key);
    // Anything but a lone "0" is on: "00" and "false" both turn the switch on.
    return value.length == 0 ? whenEmpty : value.length != 1 || value.bytes[0] != '0';
}
