/*
 * Wraps DecodeUtf8 and EncodeUtf8 for std::string and converts between UTF-8 and UTF-16.
 */
#include "pack/utf8.h"

#include <algorithm>
#include <stdexcept>

#include "format/utf8_code_points.h"

bool NextCodePoint(const std::string& text, size_t* i, uint32_t* code) {
    return DecodeUtf8(text.data(), text.size(), i, code);
}

bool IsUtf8(const std::string& text) {
    uint32_t code;
    for (size_t i = 0; i < text.size();) {
        if (!NextCodePoint(text, &i, &code)) return false;
    }
    return true;
}

bool IsAscii(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
}

void AppendUtf8(std::string* out, uint32_t code) {
    char bytes[4];
    // Four bytes are enough for the longest UTF-8 form, and EncodeUtf8's return value is taken as
    // the byte count.
    out->append(bytes, EncodeUtf8(code, bytes));
}

std::u16string Utf8ToUtf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t code;
        if (!NextCodePoint(utf8, &i, &code)) throw std::runtime_error("'" + utf8 + "' is not UTF-8");
        // The code minus 0x10000 is split into 10-bit halves. For U+1F600 that leaves 0xF600,
        // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
        if (code >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& utf16) {
    std::string out;
    for (size_t i = 0; i < utf16.size(); ++i) {
        uint32_t code = utf16[i];
        // A high surrogate joins the next unit only when that unit is a low surrogate, which
        // reverses the split above.
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] < 0xE000)
            code = 0x10000 + ((code - 0xD800) << 10) + (utf16[++i] - 0xDC00);
        AppendUtf8(&out, code);
    }
    return out;
}
