/*
 * Reads and writes single UTF-8 code points. DecodeUtf8 finds the length from the lead byte,
 * checks each continuation byte, rejects overlong forms, surrogates and values past U+10FFFF, and
 * only then moves `*at`. EncodeUtf8 fills continuation bytes from the last one backwards.
 */
#include "format/utf8_code_points.h"

bool DecodeUtf8(const char* bytes, size_t length, size_t* at, uint32_t* code) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(bytes[k]); };
    uint8_t lead = byte(*at);
    // 0xxxxxxx gives 0 extra bytes, 110xxxxx 1, 1110xxxx 2, 11110xxx 3; a continuation byte or
    // 0xF8 and above gives -1.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || *at + extra >= length + (extra == 0 ? 1 : 0)) return false;
    uint32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(*at + k) & 0xC0) != 0x80) return false;
        value = value << 6 | (byte(*at + k) & 0x3F);
    }
    static const uint32_t kSmallestOfLength[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms are rejected, e.g. C0 80 decodes to 0 with one extra byte, which is below
    // 0x80.
    if (value < kSmallestOfLength[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    *code = value;
    *at += extra + 1;
    return true;
}

size_t EncodeUtf8(uint32_t code, char* out) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    size_t length = code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    static const uint8_t kLeadMark[] = {0, 0, 0xC0, 0xE0, 0xF0};
    // For U+00E9 (length 2): out[1] = 0x80|0x29 = 0xA9, code becomes 3, then out[0] = 0xC0|3 =
    // 0xC3.
    for (size_t k = length - 1; k > 0; --k, code >>= 6) out[k] = static_cast<char>(0x80 | (code & 0x3F));
    out[0] = static_cast<char>(kLeadMark[length] | code);
    return length;
}
