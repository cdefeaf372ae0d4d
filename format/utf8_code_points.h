// UTF-8, one code point at a time: how both sides read the names and texts
// they hold in it.
#pragma once
#include <cstddef>
#include <cstdint>

// Reads the code point at `*at` of `bytes` (`length` of them) and moves past
// it; false, not moving, for bytes that are not well-formed UTF-8 (overlong
// forms, surrogates and values beyond U+10FFFF too).
bool DecodeUtf8(const char* bytes, size_t length, size_t* at, uint32_t* code);
// Writes `code` into `out`, which has room for four bytes; returns how many
// it took.
size_t EncodeUtf8(uint32_t code, char* out);
