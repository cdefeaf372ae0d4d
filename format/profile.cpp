#include "format/profile.h"

#include <cstring>

namespace {

constexpr size_t kMostValueCharacters = 259;

bool IsProfileBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r') || c == 26; }

char FoldCase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Whether `length` bytes at `p` spell `name` without regard to the case of
// A-Z. The reader keeps names as zero-terminated texts: a NUL ends them.
bool NameMatches(const char* p, size_t length, const char* name) {
    size_t i = 0;
    for (; i < length && p[i] && name[i]; ++i) {
        if (FoldCase(p[i]) != FoldCase(name[i])) return false;
    }
    return (i == length || !p[i]) && !name[i];
}

Text UpToNul(const char* p, size_t length) {
    size_t end = 0;
    while (end < length && p[end]) ++end;
    return Text(p, end);
}

struct FirstValue {
    const char* key;
    Text value;
    bool found;
};

void KeepFirst(const Text& key, const Text& value, void* context) {
    auto* wanted = static_cast<FirstValue*>(context);
    if (wanted->found || !ProfileNameIs(key, wanted->key)) return;
    wanted->value = value;
    wanted->found = true;
}

}  // namespace

bool ProfileNameIs(const Text& name, const char* wanted) { return NameMatches(name.Data(), name.Length(), wanted); }

void ForEachProfileValue(const Text& profile, const char* section, ProfileVisitor visit, void* context) {
    const char* p = profile.Data();
    size_t end = profile.Length(), start = 0;
    // A file that starts with the UTF-8 byte-order mark is read after it.
    if (end >= 3 && memcmp(p, "\xEF\xBB\xBF", 3) == 0) start = 3;
    // 0: before the wanted section, 1: in it, 2: past it.
    int state = 0;
    while (start < end && state < 2) {
        size_t lineEnd = start;
        while (lineEnd < end && p[lineEnd] != '\n' && p[lineEnd] != '\r') ++lineEnd;
        size_t first = start, last = lineEnd;
        start = lineEnd + 1;
        while (first < last && IsProfileBlank(p[first])) ++first;
        if (first == last) continue;
        if (p[first] == '[') {
            size_t close = last;
            while (close > first && p[close - 1] != ']') --close;
            if (close > first) {
                size_t nameStart = first + 1, nameEnd = close - 1;
                while (nameStart < nameEnd && IsProfileBlank(p[nameStart])) ++nameStart;
                while (nameEnd > nameStart && IsProfileBlank(p[nameEnd - 1])) --nameEnd;
                bool wanted = NameMatches(p + nameStart, nameEnd - nameStart, section);
                state = wanted && state == 0 ? 1 : state == 1 ? 2 : 0;
                continue;
            }
        }
        if (state != 1) continue;
        while (last > first && IsProfileBlank(p[last - 1])) --last;
        size_t nameEnd = first;
        while (nameEnd < last && p[nameEnd] != '=') ++nameEnd;
        size_t valueStart = nameEnd < last ? nameEnd + 1 : last;
        while (nameEnd > first && IsProfileBlank(p[nameEnd - 1])) --nameEnd;
        while (valueStart < last && IsProfileBlank(p[valueStart])) ++valueStart;
        visit(UpToNul(p + first, nameEnd - first), UpToNul(p + valueStart, last - valueStart), context);
    }
}

Text ReceivedValue(const Text& written) {
    const char* p = written.Data();
    size_t first = 0, last = written.Length();
    while (first < last && IsProfileBlank(p[first])) ++first;
    while (last > first && IsProfileBlank(p[last - 1])) --last;
    bool enclosed = last - first >= 2 && (p[first] == '"' || p[first] == '\'') && p[last - 1] == p[first];
    if (enclosed) ++first;
    size_t length = last - first;
    bool dropsLast = enclosed && length <= kMostValueCharacters + 1;
    if (length > kMostValueCharacters) length = kMostValueCharacters;
    if (dropsLast) --length;
    return Text(p + first, length);
}

Text ProfileValue(const Text& profile, const char* section, const char* key, bool* found) {
    FirstValue wanted = {key, Text(), false};
    ForEachProfileValue(profile, section, KeepFirst, &wanted);
    if (found) *found = wanted.found;
    return ReceivedValue(wanted.value);
}
