#include "format/real_names.h"

#include "archive/number_text.h"
#include "format/configuration_keys.h"
#include "format/profile.h"

bool ReadRealText(const Text& profile, const char* key, Text* utf8) {
    ProfileView view = FindRawProfileValue(profile, kBuilderSection, key);
    if (view.length < 2 || view.bytes[0] != '"' || view.bytes[view.length - 1] != '"') return false;
    *utf8 = Text(view.bytes + 1, view.length - 2);
    return true;
}

bool StandInAgrees(const Text& standIn, const Text& real) {
    // Walks both up to the end of the real name's folder part: the last
    // separator, where the stand-in's must be too.
    size_t realEnd = 0;
    for (size_t i = 0; i < real.Length(); ++i) {
        if (real[i] == '\\' || real[i] == '/' || real[i] == ':') realEnd = i + 1;
    }
    size_t s = 0;
    for (size_t r = 0; r < realEnd; ++r) {
        auto c = static_cast<uint8_t>(real[r]);
        if (c >= 0x80 && c < 0xC0) continue;  // the rest of a character already matched
        if (s == standIn.Length()) return false;
        auto stood = static_cast<uint8_t>(standIn[s++]);
        bool separator = stood == '\\' || stood == '/' || stood == ':';
        if (c < 0x80 ? stood != c : separator || stood >= 0x80) return false;
    }
    for (size_t i = s; i < standIn.Length(); ++i) {
        if (standIn[i] == '\\' || standIn[i] == '/' || standIn[i] == ':') return false;
    }
    return true;
}

Text RealNameKey(int32_t n) {
    Text key(kKeyNamePrefix);
    key.Append(IntegerToText(n));
    return key;
}
