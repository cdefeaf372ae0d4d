/*
 * Checks the conversions between doubles and the ten-byte extended reals a catalog stores. A table
 * of hand-built encodings pins the exact result of the portable reader for ordinary values, range
 * edges, rounding ties and malformed encodings. A seeded round trip sends random doubles to the
 * extended form and back and compares the bits. On hosts whose long double has a 64-bit
 * significand, a seeded sweep also checks that the portable routines match ExtendedToDouble and
 * DoubleToExtended in both directions. MakeExtended builds the byte image the conversions read,
 * and BitsOf turns each result into raw bits.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <random>

#include "archive/catalog_format.h"

namespace {

// Going through the bits rather than comparing doubles lets -0 differ from 0 and lets a NaN match
// the NaN with the same bits.
uint64_t BitsOf(double value) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

struct Extended {
    // MakeExtended fills indices 0 through 9.
    uint8_t bytes[kExtendedSize];
};

// Lays the value out little-endian: the 64-bit significand in bytes 0–7, low byte first, then the
// sign-and-exponent word in bytes 8–9; bits of signAndExponent above 16 are dropped. For example,
// 0x3FFF with kTop gives seven zero bytes, then 0x80, 0xFF, 0x3F.
Extended MakeExtended(uint32_t signAndExponent, uint64_t significand) {
    Extended e;
    for (int i = 0; i < 8; ++i) e.bytes[i] = static_cast<uint8_t>(significand >> (8 * i));
    e.bytes[8] = static_cast<uint8_t>(signAndExponent);
    e.bytes[9] = static_cast<uint8_t>(signAndExponent >> 8);
    return e;
}

// The explicit integer bit of the extended significand, which a normal value has set.
constexpr uint64_t kTop = uint64_t{1} << 63;

struct ConversionCase {
    const char* what;
    uint32_t signAndExponent;
    uint64_t significand;
    uint64_t doubleBits;
};

// Values a catalog holds, the edges of a double's range and the encodings
// only a damaged or hostile catalog holds.
const ConversionCase kCases[] = {
    {"zero", 0, 0, 0},
    {"negative zero", 0x8000, 0, 0x8000000000000000},
    {"one", 0x3FFF, kTop, 0x3FF0000000000000},
    {"minus two and a half", 0xC000, 0xA000000000000000, 0xC004000000000000},
    {"a date with its time", 0x400E, 0xAFC8800000000000, 0x40E5F91000000000},
    {"the largest double", 0x43FE, 0xFFFFFFFFFFFFF800, 0x7FEFFFFFFFFFFFFF},
    {"above it, rounding up to infinity", 0x43FE, 0xFFFFFFFFFFFFFC00, 0x7FF0000000000000},
    {"far above it", 0x7FFE, kTop, 0x7FF0000000000000},
    {"negative infinity", 0xFFFF, kTop, 0xFFF0000000000000},
    {"a quiet NaN", 0x7FFF, 0xC000000000000000, 0x7FF8000000000000},
    {"a signalling NaN turns quiet", 0x7FFF, 0x8000000000000800, 0x7FF8000000000001},
    {"an unnormal", 0x3FFF, 0x4000000000000000, 0xFFF8000000000000},
    {"a pseudo-infinity", 0x7FFF, 0, 0xFFF8000000000000},
    {"a pseudo-NaN", 0x7FFF, 0x4000000000000000, 0xFFF8000000000000},
    {"a tie, kept even", 0x3FFF, 0x8000000000000400, 0x3FF0000000000000},
    {"a tie, rounded to even", 0x3FFF, 0x8000000000000C00, 0x3FF0000000000002},
    {"above a tie", 0x3FFF, 0x8000000000000401, 0x3FF0000000000001},
    {"the smallest normal double", 0x3C01, kTop, 0x0010000000000000},
    {"the largest denormal double", 0x3C00, 0xFFFFFFFFFFFFF000, 0x000FFFFFFFFFFFFF},
    {"a denormal rounding up to the smallest normal", 0x3C00, 0xFFFFFFFFFFFFF800, 0x0010000000000000},
    {"the smallest denormal double", 0x3BCD, kTop, 0x0000000000000001},
    {"half of it, a tie to zero", 0x3BCC, kTop, 0},
    {"above half of it", 0x3BCC, 0x8000000000000001, 0x0000000000000001},
    {"far below it", 0x0001, kTop, 0},
    {"an extended denormal", 0x8000, 1, 0x8000000000000000},
    {"a pseudo-denormal", 0x0000, kTop, 0},
};

TEST(ExtendedReal, PortableConversionTable) {
    for (const ConversionCase& c : kCases) {
        Extended e = MakeExtended(c.signAndExponent, c.significand);
        // For "one": the exponent 0x3FFF minus the extended bias 16383 is 0, which rebiased by
        // 1023 gives 0x3FF; the 63 fraction bits below kTop, shifted right by 11, leave zero; so
        // the result is 0x3FF0000000000000. For the ties, bit 10 is half of the lowest kept bit.
        EXPECT_EQ(BitsOf(PortableExtendedToDouble(e.bytes)), c.doubleBits) << c.what;
    }
}

// Every double survives the way to the catalog and back, bit for bit (NaNs
// but for the quiet bit).
TEST(ExtendedReal, PortableRoundTrip) {
    // A fixed seed makes any failing value reproducible from the printed bits.
    std::mt19937_64 random(7);
    for (int i = 0; i < 200000; ++i) {
        uint64_t bits = random();
        // Clearing the exponent field keeps the sign and fraction, which gives denormals or zero.
        // Forcing the exponent to 0x40E puts values in [32768, 65536).
        if (i % 4 == 1) bits &= 0x800FFFFFFFFFFFFF;                     // denormals
        if (i % 4 == 2) bits = (bits & 0x800FFFFFFFFFFFFF) | 0x40E0000000000000;  // dates
        double value;
        memcpy(&value, &bits, sizeof value);
        Extended e;
        PortableDoubleToExtended(value, e.bytes);
        // For a NaN (all exponent bits set and a nonzero fraction), the quiet bit 51 comes back
        // set. An infinity and any other value must come back unchanged.
        uint64_t expected = (bits & 0x7FF0000000000000) == 0x7FF0000000000000 && (bits & 0xFFFFFFFFFFFFF)
                                ? bits | uint64_t{1} << 51
                                : bits;
        ASSERT_EQ(BitsOf(PortableExtendedToDouble(e.bytes)), expected) << std::hex << bits;
    }
}

#if LDBL_MANT_DIG == 64
// On an x87 host the portable conversions give the bits the unit gives.
TEST(ExtendedReal, PortableAgreesWithTheX87Unit) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 400000; ++i) {
        // Exponents near a double's range and its edges, and any at all.
        uint32_t exponent = static_cast<uint32_t>(random());
        switch (i % 4) {
        // Case 0 draws biased exponents 0x3C00 to 0x43FF, the exponents of normal doubles plus one
        // beyond each end. Case 1 draws 0x3BC0 to 0x3C0F, around the denormal and underflow edge.
        // Case 2 gives 0 or 0x7FFF with a random sign bit. The default case keeps any 16-bit word.
        case 0: exponent = 0x3C00 + exponent % 0x800; break;
        case 1: exponent = 0x3BC0 + exponent % 0x50; break;
        case 2: exponent = (exponent & 1 ? 0x7FFF : 0) | (exponent & 0x8000); break;
        default: break;
        }
        uint64_t significand = random();
        // With the low 11 bits clear, the significand fits a double exactly. With only bit 10 set
        // among them, the value is halfway and round-to-nearest-even decides.
        if (i % 8 == 3) significand &= ~uint64_t{0x7FF};  // exactly a double's bits
        if (i % 8 == 5) significand = (significand & ~uint64_t{0x7FF}) | 0x400;  // a tie
        Extended e = MakeExtended(exponent & 0xFFFF, significand);
        ASSERT_EQ(BitsOf(PortableExtendedToDouble(e.bytes)), BitsOf(ExtendedToDouble(e.bytes)))
            << std::hex << (exponent & 0xFFFF) << ' ' << significand;

        uint64_t bits = random();
        if (i % 3 == 1) bits &= 0x800FFFFFFFFFFFFF;
        // The two masks can both apply, for example at i = 7, which gives an infinity or NaN with
        // its sign kept.
        if (i % 5 == 2) bits |= 0x7FF0000000000000;
        double value;
        memcpy(&value, &bits, sizeof value);
        Extended portable, unit;
        PortableDoubleToExtended(value, portable.bytes);
        DoubleToExtended(value, unit.bytes);
        // The two images must agree in every one of the kExtendedSize bytes.
        ASSERT_EQ(memcmp(portable.bytes, unit.bytes, kExtendedSize), 0) << std::hex << bits;
    }
}
#endif

}  // namespace
