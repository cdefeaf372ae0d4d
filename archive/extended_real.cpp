#include <cfloat>
#include <cstring>

#include "archive/catalog_format.h"

namespace {

constexpr int kExtendedBias = 16383, kDoubleBias = 1023;
constexpr uint64_t kTopBit = uint64_t{1} << 63;
constexpr uint64_t kDoubleInfinity = uint64_t{0x7FF} << 52;
// What the x87 unit stores for a value it can't convert (an unnormal, a
// pseudo-infinity or pseudo-NaN): the negative quiet NaN.
constexpr uint64_t kIndefinite = uint64_t{0xFFF8} << 48;

double DoubleFromBits(uint64_t bits) {
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

double PortableExtendedToDouble(const uint8_t bytes[kExtendedSize]) {
    uint64_t significand = 0;
    for (int i = 7; i >= 0; --i) significand = significand << 8 | bytes[i];
    uint32_t signAndExponent = static_cast<uint32_t>(bytes[8] | bytes[9] << 8);
    uint64_t sign = static_cast<uint64_t>(signAndExponent >> 15) << 63;
    int exponent = static_cast<int>(signAndExponent & 0x7FFF);
    bool integerBit = (significand & kTopBit) != 0;
    if (exponent == 0x7FFF || (exponent != 0 && !integerBit)) {
        if (exponent != 0x7FFF || !integerBit) return DoubleFromBits(kIndefinite);
        uint64_t fraction = significand << 1;
        // A NaN keeps the fraction's top bits and turns quiet.
        return DoubleFromBits(sign | kDoubleInfinity | (fraction ? uint64_t{1} << 51 | fraction >> 12 : 0));
    }
    if (significand == 0) return DoubleFromBits(sign);
    // Denormals and pseudo-denormals share the smallest exponent.
    if (exponent == 0) exponent = 1;
    while (!(significand & kTopBit)) {
        significand <<= 1;
        --exponent;
    }
    // The value is significand * 2^(exponent - bias - 63), the significand's
    // top bit set; a double keeps 53 bits of it, fewer below its normal range.
    int biased = exponent - kExtendedBias + kDoubleBias;
    if (biased >= 0x7FF) return DoubleFromBits(sign | kDoubleInfinity);
    int dropped = 11 + (biased > 0 ? 0 : 1 - biased);
    if (dropped > 64) return DoubleFromBits(sign);
    uint64_t kept = dropped == 64 ? 0 : significand >> dropped;
    uint64_t rest = dropped == 64 ? significand : significand & ((uint64_t{1} << dropped) - 1);
    uint64_t half = uint64_t{1} << (dropped - 1);
    // Rounded to the nearest, ties to even, as the unit rounds by default.
    if (rest > half || (rest == half && (kept & 1))) ++kept;
    // The kept integer bit lands in the exponent field: a carry out of the
    // significand, or a denormal rounded up, moves the exponent on by itself,
    // to infinity at the top.
    return DoubleFromBits(sign | ((static_cast<uint64_t>(biased > 0 ? biased - 1 : 0) << 52) + kept));
}

void PortableDoubleToExtended(double value, uint8_t bytes[kExtendedSize]) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    uint32_t signBit = static_cast<uint32_t>(bits >> 63) << 15;
    int exponent = static_cast<int>(bits >> 52 & 0x7FF);
    uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
    uint64_t significand;
    if (exponent == 0x7FF) {
        // Loading a signalling NaN makes it quiet.
        significand = kTopBit | (fraction ? uint64_t{1} << 62 | fraction << 11 : 0);
        exponent = 0x7FFF;
    } else if (exponent != 0) {
        significand = kTopBit | fraction << 11;
        exponent += kExtendedBias - kDoubleBias;
    } else if (fraction != 0) {
        // A double's denormal is a normal extended value.
        int top = 63;
        while (!(fraction >> top)) --top;
        significand = fraction << (63 - top);
        exponent = kExtendedBias - kDoubleBias - 51 + top;
    } else {
        significand = 0;
    }
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(significand >> (8 * i));
    bytes[8] = static_cast<uint8_t>(exponent);
    bytes[9] = static_cast<uint8_t>((exponent >> 8) | (signBit >> 8));
}

#if LDBL_MANT_DIG == 64
// The x87 unit converts both ways in one instruction each, and so does the
// launcher, which has no room for more.
double ExtendedToDouble(const uint8_t bytes[kExtendedSize]) {
    // Loaded straight from the bytes: a long double in memory would ask
    // the 32-bit caller for a frame aligned to 16 bytes.
    long double value;
    __asm__("fldt %1" : "=t"(value) : "m"(*reinterpret_cast<const uint8_t(*)[kExtendedSize]>(bytes)));
    return static_cast<double>(value);
}

void DoubleToExtended(double value, uint8_t bytes[kExtendedSize]) {
    long double extended = value;
    memcpy(bytes, &extended, kExtendedSize);
}
#else
double ExtendedToDouble(const uint8_t bytes[kExtendedSize]) { return PortableExtendedToDouble(bytes); }

void DoubleToExtended(double value, uint8_t bytes[kExtendedSize]) { PortableDoubleToExtended(value, bytes); }
#endif
