#include "pack/stored_names.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "format/name_folding.h"
#include "format/real_names.h"
#include "format/target_path.h"
#include "pack/utf8.h"

namespace {

// Windows-1252 bytes 0x80..0x9F; 0 where the code page has no character.
const uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

bool Utf8ToWindows1252(const std::string& utf8, std::string* ansi) {
    // A code point below 0x80 or from 0xA0 to 0xFF becomes one byte of the same value. Any other
    // code point is looked up in the table, and its index is added to 0x80: a code found at index
    // 3 becomes byte 0x83. Because ansi is cleared first, on false it holds only the text before
    // the failing character.
    ansi->clear();
    for (size_t i = 0; i < utf8.size();) {
        uint32_t code;
        if (!NextCodePoint(utf8, &i, &code)) return false;
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            *ansi += static_cast<char>(code);
            continue;
        }
        const uint16_t* found = std::find(kHighControls, kHighControls + 32, code);
        if (code == 0 || found == kHighControls + 32) return false;
        *ansi += static_cast<char>(0x80 + (found - kHighControls));
    }
    return true;
}

std::string Windows1252ToUtf8(const std::string& ansi) {
    std::string utf8;
    for (char c : ansi) {
        uint8_t byte = static_cast<uint8_t>(c);
        bool high = byte >= 0x80 && byte < 0xA0;
        // The five bytes the code page leaves undefined show as U+FFFD.
        uint32_t code = !high ? byte : kHighControls[byte - 0x80] ? kHighControls[byte - 0x80] : 0xFFFD;
        AppendUtf8(&utf8, code);
    }
    return utf8;
}

std::string Printable(const std::string& utf8) {
    std::string shown;
    for (size_t i = 0; i < utf8.size();) {
        size_t start = i;
        uint32_t code;
        // Only a well-formed character of 0x20 or more that lies outside 0x7F..0x9F is copied,
        // with all of its bytes.
        if (NextCodePoint(utf8, &i, &code) && code >= 0x20 && (code < 0x7F || code >= 0xA0)) {
            shown.append(utf8, start, i - start);
            continue;
        }
        // Otherwise only the first byte is escaped, and decoding resumes at the next byte. U+0085,
        // stored as bytes C2 85, therefore shows as \xC2 and then \x85, because 85 cannot start a
        // character.
        i = start + 1;
        char escaped[8];
        snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<uint8_t>(utf8[start]));
        shown += escaped;
    }
    return shown;
}

std::string ShownName(const std::string& ansi) { return Printable(Windows1252ToUtf8(ansi)); }

bool HoldsControlBytes(const std::string& ansi) {
    return std::any_of(ansi.begin(), ansi.end(), [](char c) { return static_cast<uint8_t>(c) < 0x20; });
}

bool LauncherRefusesName(const std::string& ansi, bool useDirs) {
    return !IsWritableRelativePart(StoredRelativePart(Text(ansi.data(), ansi.size()), useDirs));
}

std::string CheckStoredName(const std::string& relative, std::string* stored) {
    // A leading separator gets its own message; without this check the empty first component would
    // be reported as an empty path component.
    if (relative.empty()) return "an empty name";
    if (relative[0] == '/') return "a name that starts with a separator";
    if (!IsUtf8(relative)) return "a name that is not UTF-8";
    std::string name = relative;
    size_t start = 0;
    // i runs one past the end, so the last component is checked as if a separator followed it.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '/') {
            uint8_t c = static_cast<uint8_t>(name[i]);
            if (c < 0x20 || strchr("\\:*?\"<>|", c)) {
                return c == ':' ? "a colon (a drive or stream name on Windows)"
                                : "a character that Windows does not allow in file names";
            }
            continue;
        }
        std::string component = name.substr(start, i - start);
        // A doubled or trailing separator fails here: both "a//b" and "a/" do.
        if (component.empty()) return "an empty path component";
        if (component == "..") return "a \"..\" component";
        if (component.back() == '.' || component.back() == ' ')
            return "a component ending in a dot or a blank, which Windows drops";
        if (NamesDevice(component.data(), component.size())) return "a device name that Windows reserves (" + component + ")";
        // A separator becomes a backslash only after the component before it has passed, and
        // stored is written only once every component has passed: "a/b" becomes "a\b".
        if (i < name.size()) name[i] = '\\';
        start = i + 1;
    }
    *stored = name;
    return "";
}

namespace {

// The next character, or U+FFFD for a byte that begins none.
uint32_t NextCharacter(const std::string& text, size_t* i) {
    uint32_t code;
    // On a malformed byte the index moves on by one, so the callers' loops always make progress.
    if (NextCodePoint(text, i, &code)) return code;
    ++*i;
    return 0xFFFD;
}

// A component in ASCII, one character for each: the base letter of a
// Latin-1 letter, else "_"; only "_" where base letters would name a device
// ("CÖN" is "C_N", not "CON").
std::string StandInComponent(const std::string& component) {
    static const char kLatin1Letters[] = "AAAAAAACEEEEIIIIDNOOOOO_OUUUUYTsaaaaaaaceeeeiiiidnooooo_ouuuuyty";
    // The first pass indexes the 64-character string by code minus 0xC0, which covers
    // U+00C0..U+00FF. If that result names a device, the second pass writes "_" for every
    // character beyond ASCII instead.
    for (bool letters : {true, false}) {
        std::string standIn;
        for (size_t i = 0; i < component.size();) {
            uint32_t code = NextCharacter(component, &i);
            standIn += code < 0x80                            ? static_cast<char>(code)
                       : letters && code >= 0xC0 && code <= 0xFF ? kLatin1Letters[code - 0xC0]
                                                                 : '_';
        }
        if (!letters || !NamesDevice(standIn.data(), standIn.size())) return standIn;
    }
    return "";
}

}  // namespace

std::string FoldCase(const std::string& name) {
    Text folded = FoldNameCase(Text(name.data(), name.size()));
    return std::string(folded.Data(), folded.Length());
}

std::string StandInText(const std::string& utf8) { return StandInComponent(utf8); }

bool LauncherName(const std::string& stored, const std::string& real, std::string* name) {
    if (real.empty()) {
        *name = Windows1252ToUtf8(stored);
        return true;
    }
    *name = real;
    // name holds real even when this returns false.
    return IsUtf8(real) && StandInAgrees(Text(stored.data(), stored.size()), Text(real.data(), real.size()));
}

std::vector<std::string> StandInNames(const std::vector<std::string>& names) {
    std::vector<std::string> standIns(names.size());
    std::set<std::string> taken;
    // Plain ASCII names keep theirs; the others take the next free one.
    for (const std::string& name : names) {
        if (IsAscii(name)) taken.insert(FoldCase(name));
    }
    for (size_t n = 0; n < names.size(); ++n) {
        const std::string& name = names[n];
        std::string standIn;
        for (size_t start = 0; start <= name.size();) {
            size_t end = std::min(name.find('\\', start), name.size());
            standIn += StandInComponent(name.substr(start, end - start)) + (end < name.size() ? "\\" : "");
            start = end + 1;
        }
        // Only an all-ASCII name comes out unchanged, and it is already reserved, so it gets no
        // suffix.
        if (standIn == name) {
            standIns[n] = standIn;
            continue;
        }
        // When there is no backslash, rfind gives npos, and npos + 1 wraps to 0.
        size_t fileName = standIn.rfind('\\') + 1;
        size_t extension = standIn.rfind('.');
        // A dot counts only inside the file's own name, so "v1.0\x" gets its suffix at the end, as
        // "v1.0\x~2".
        if (extension == std::string::npos || extension < fileName) extension = standIn.size();
        std::string candidate = standIn;
        for (int suffix = 2; taken.count(FoldCase(candidate)); ++suffix)
            candidate = standIn.substr(0, extension) + "~" + std::to_string(suffix) + standIn.substr(extension);
        taken.insert(FoldCase(candidate));
        standIns[n] = candidate;
    }
    return standIns;
}
