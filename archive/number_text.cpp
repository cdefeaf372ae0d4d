/*
 * Converts 32-bit integers and doubles to and from text, in the forms the entry lines use. Parsing
 * skips leading blanks and takes a sign; an integer may also be hexadecimal after '$', and a real
 * uses the decimal separator from gNumberFormat. The Try forms report failure by returning false,
 * and the plain forms then raise EConvertError through the message helpers. RealToText keeps at
 * most 15 significant digits, taken from an exact decimal expansion of the double, and writes them
 * plainly or with an exponent.
 */
#include "archive/number_text.h"

#include <cstring>

#include "base/failure.h"

// A zero decimalSeparator leaves '.' in use, through DecimalSeparator below.
NumberFormat gNumberFormat;

bool TryParseInteger(const Text& text, int32_t* value) {
    const char* p = text.Data();
    const char* end = p + text.Length();
    while (p < end && *p == ' ') ++p;
    // '$' starts hexadecimal with no sign, and the top digit can land in the sign bit, so
    // "$FFFFFFFF" gives -1.
    if (p < end && *p == '$') {
        ++p;
        if (p == end) return false;
        uint32_t result = 0;
        for (; p < end; ++p) {
            unsigned digit;
            if (*p >= '0' && *p <= '9') digit = *p - '0';
            else if (*p >= 'a' && *p <= 'f') digit = *p - 'a' + 10;
            else if (*p >= 'A' && *p <= 'F') digit = *p - 'A' + 10;
            else return false;
            // A result above 0x0FFFFFFF would lose its top digit in the shift, so a ninth
            // significant digit fails.
            if (result > 0x0FFFFFFFu) return false;
            result = result << 4 | digit;
        }
        *value = static_cast<int32_t>(result);
        return true;
    }
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    if (p == end) return false;
    uint64_t magnitude = 0;
    // The negative limit is one larger, so "-2147483648" parses; checking after each digit keeps
    // the 64-bit magnitude far from overflow.
    const uint64_t limit = negative ? 2147483648u : 2147483647u;
    for (; p < end; ++p) {
        if (*p < '0' || *p > '9') return false;
        magnitude = magnitude * 10 + static_cast<unsigned>(*p - '0');
        if (magnitude > limit) return false;
    }
    *value = static_cast<int32_t>(negative ? 0 - magnitude : magnitude);
    return true;
}

int32_t TextToInteger(const Text& text) {
    int32_t value;
    if (!TryParseInteger(text, &value)) RaiseInvalidInteger(text);
    return value;
}

Text IntegerToText(int32_t value) {
    char digits[12];
    char* p = digits + sizeof digits;
    // The magnitude is taken unsigned so that 2147483648 fits; 12 characters hold its ten digits
    // and the sign.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        *--p = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) *--p = '-';
    return Text(p, static_cast<size_t>(digits + sizeof digits - p));
}

// The exact decimal expansion of a positive finite double: value = m * 2^e
// becomes the integer m * 2^e (e >= 0) or m * 5^-e scaled by 10^e (e < 0),
// written out in base 10^4. 84 limbs hold the largest case, 2^1024 and
// 2^53 * 5^1074.
namespace {

// The digits are written from the end of buffer, in groups of four; 2^53 * 5^1074 has 767 of them.
struct ExactDecimal {
    char buffer[800];
    char* digits;           // in buffer, first significant digit
    int count = 0;          // significant digits, no leading zeros
    int pointPosition = 0;  // value = 0.digits * 10^pointPosition
};

struct BigNumber {
    uint32_t limbs[84];
    int size = 0;

    // Multiplies in place from the lowest limb, carrying upward; a carry left at the end takes one
    // more limb.
    void MultiplyAdd(uint32_t factor, uint32_t addend) {
        uint64_t carry = addend;
        for (int i = 0; i < size; ++i) {
            uint64_t product = static_cast<uint64_t>(limbs[i]) * factor + carry;
            limbs[i] = static_cast<uint32_t>(product);
            carry = product >> 32;
        }
        if (carry) limbs[size++] = static_cast<uint32_t>(carry);
    }
    // Divides by 10000 in 16-bit steps: 32-bit arithmetic only, so the
    // 32-bit launcher needs no 64-bit division helpers.
    uint32_t DivideBy10000() {
        uint32_t remainder = 0;
        for (int i = size - 1; i >= 0; --i) {
            // Each half-limb step divides at most 9999 * 65536 + 65535, which is below 2^32.
            uint32_t high = remainder << 16 | limbs[i] >> 16;
            remainder = high % 10000;
            uint32_t low = remainder << 16 | (limbs[i] & 0xFFFF);
            remainder = low % 10000;
            limbs[i] = (high / 10000) << 16 | low / 10000;
        }
        while (size > 0 && limbs[size - 1] == 0) --size;
        return remainder;
    }
};

void ExpandExactly(double value, ExactDecimal* out) {
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    int biased = static_cast<int>(bits >> 52 & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    int exponent;
    // A denormal has no implicit bit and the smallest exponent; in both cases value = mantissa *
    // 2^exponent.
    if (biased == 0) {
        exponent = -1074;
    } else {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    // Shedding trailing zero bits shrinks the number to expand; the value is positive, so the loop
    // ends.
    while ((mantissa & 1) == 0) {
        mantissa >>= 1;
        ++exponent;
    }
    BigNumber big;
    big.limbs[0] = static_cast<uint32_t>(mantissa);
    big.limbs[1] = static_cast<uint32_t>(mantissa >> 32);
    big.size = big.limbs[1] ? 2 : 1;
    int decimalShift = 0;
    // MultiplyAdd takes a 32-bit factor, so powers of two go in steps of 2^31.
    for (; exponent >= 31; exponent -= 31) big.MultiplyAdd(1u << 31, 0);
    if (exponent > 0) big.MultiplyAdd(1u << exponent, 0);
    // For e < 0, m * 2^e equals m * 5^-e / 10^-e: the fives multiply in, 5^13 (1220703125) at a
    // time, and decimalShift records the division by ten.
    for (; exponent <= -13; exponent += 13, decimalShift -= 13) big.MultiplyAdd(1220703125u, 0);
    for (; exponent < 0; ++exponent, --decimalShift) big.MultiplyAdd(5, 0);

    // Written from the end, lowest digits first; the highest group of four
    // may start with zeros.
    char* const end = out->buffer + sizeof out->buffer;
    char* first = end;
    while (big.size > 0) {
        uint32_t chunk = big.DivideBy10000();
        for (int i = 0; i < 4; ++i, chunk /= 10) *--first = static_cast<char>('0' + chunk % 10);
    }
    while (*first == '0') ++first;
    out->digits = first;
    out->count = static_cast<int>(end - first);
    // Example: 0.5 is 1 * 2^-1 and expands to 5 with a shift of -1, giving digits "5", count 1 and
    // pointPosition 0.
    out->pointPosition = out->count + decimalShift;
}

}  // namespace

Text RealToText(double value, char separator) {
    // Only NaN compares unequal to itself.
    if (value != value) return Text("NAN");
    // The longest form: a sign, 15 digits, the separator, "E-" and three
    // exponent digits.
    char out[24];
    char* p = out;
    if (value < 0) {
        *p++ = '-';
        value = -value;
    }
    if (value == 0) return Text("0");
    // Above the largest finite double only infinity remains, written INF after any sign.
    if (value > 1.7976931348623157e308) {
        memcpy(p, "INF", 3);
        return Text(out, static_cast<size_t>(p + 3 - out));
    }

    ExactDecimal exact;
    ExpandExactly(value, &exact);
    char* d = exact.digits;
    int count = exact.count;
    // Rounds half up on the sixteenth digit. A carry through all nines leaves a 1 followed by
    // zeros and moves the point on, so 999999999999999.5 becomes 1E15.
    if (count > 15) {
        bool roundUp = d[15] >= '5';
        count = 15;
        for (int i = count - 1; roundUp && i >= 0; --i) {
            roundUp = d[i] == '9';
            d[i] = roundUp ? '0' : static_cast<char>(d[i] + 1);
        }
        if (roundUp) {
            d[0] = '1';
            ++exact.pointPosition;
        }
    }
    while (count > 1 && d[count - 1] == '0') --count;

    int point = exact.pointPosition;
    // Plain form for points from -3 to 15: 0.0001 (point -3) stays plain, while 0.00001 and 1E15
    // (point 16) take an exponent.
    if (point <= 15 && point >= -3) {
        // The integer digits, padded with zeros up to the point, or a 0;
        // then the fraction, led by zeros down to the first digit.
        if (point <= 0) *p++ = '0';
        for (int i = 0; i < point; ++i) *p++ = i < count ? d[i] : '0';
        if (count > point) {
            *p++ = separator;
            for (int i = point; i < count; ++i) *p++ = i < 0 ? '0' : d[i];
        }
    } else {
        *p++ = d[0];
        if (count > 1) {
            *p++ = separator;
            for (int i = 1; i < count; ++i) *p++ = d[i];
        }
        *p++ = 'E';
        // pointPosition counts the digits before the point, so 1E20, with digits "1" and point 21,
        // has exponent 20.
        int decimalExponent = point - 1;
        if (decimalExponent < 0) {
            *p++ = '-';
            decimalExponent = -decimalExponent;
        }
        // At most three digits: 10^308 and 5 * 10^-324 are the extremes.
        if (decimalExponent >= 100) *p++ = static_cast<char>('0' + decimalExponent / 100);
        if (decimalExponent >= 10) *p++ = static_cast<char>('0' + decimalExponent / 10 % 10);
        *p++ = static_cast<char>('0' + decimalExponent % 10);
    }
    return Text(out, static_cast<size_t>(p - out));
}

bool TryParseReal(const Text& text, char separator, double* value) {
    const char* p = text.Data();
    const char* end = p + text.Length();
    while (p < end && *p == ' ') ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';

    // Up to 19 significant digits are kept exactly; further ones only move
    // the decimal exponent.
    uint64_t mantissa = 0;
    // kept counts significant digits, so leading zeros take no room; decimalExponent scales the
    // mantissa.
    int kept = 0, decimalExponent = 0, digitCount = 0;
    bool afterSeparator = false;
    for (; p < end; ++p) {
        if (*p >= '0' && *p <= '9') {
            ++digitCount;
            if (kept < 19) {
                if (mantissa || *p != '0') ++kept;
                mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
                if (afterSeparator) --decimalExponent;
            } else if (!afterSeparator) {
                ++decimalExponent;
            }
        } else if (*p == separator && !afterSeparator) {
            afterSeparator = true;
        } else {
            break;
        }
    }
    // At least one digit is required, so "." or a bare sign fails.
    if (digitCount == 0) return false;
    if (p < end && (*p == 'E' || *p == 'e')) {
        ++p;
        bool negativeExponent = false;
        if (p < end && (*p == '+' || *p == '-')) negativeExponent = *p++ == '-';
        if (p == end || *p < '0' || *p > '9') return false;
        int written = 0;
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            // The exponent stops growing past 100000 so that it can't overflow an int; such values
            // become zero or fail as too large.
            if (written < 100000) written = written * 10 + (*p - '0');
        }
        // Example: "1.5E3" gives mantissa 15 and exponent -1 + 3 = 2, so 1500.
        decimalExponent += negativeExponent ? -written : written;
    }
    while (p < end && *p == ' ') ++p;
    // Trailing blanks pass, but any other character left over fails.
    if (p != end) return false;

    double result;
    // A zero mantissa gives zero whatever the exponent; with a minus sign the result is negative
    // zero.
    if (mantissa == 0) {
        result = 0;
    } else if (mantissa < (uint64_t{1} << 53) && decimalExponent >= -22 && decimalExponent <= 22) {
        // Both operands are exact doubles, so one rounding gives the
        // correctly rounded value.
        double scale = 1;
        // Powers of ten up to 10^22 are exact in a double.
        for (int i = 0; i < (decimalExponent < 0 ? -decimalExponent : decimalExponent); ++i) scale *= 10;
        result = decimalExponent < 0 ? static_cast<double>(mantissa) / scale
                                     : static_cast<double>(mantissa) * scale;
    } else {
        // Otherwise the value is scaled in long double by repeated squaring, applying a power for
        // each set bit of the exponent. A result past the largest double fails; a tiny one becomes
        // zero or a denormal.
        long double scaled = static_cast<long double>(mantissa);
        long double power = 10;
        for (int e = decimalExponent < 0 ? -decimalExponent : decimalExponent; e > 0; e >>= 1, power *= power) {
            if (e & 1) scaled = decimalExponent < 0 ? scaled / power : scaled * power;
        }
        result = static_cast<double>(scaled);
        if (result > 1.7976931348623157e308) return false;
    }
    *value = negative ? -result : result;
    return true;
}

// gNumberFormat's separator when it is set, else '.'.
static char DecimalSeparator() { return gNumberFormat.decimalSeparator ? gNumberFormat.decimalSeparator : '.'; }

Text RealToText(double value) { return RealToText(value, DecimalSeparator()); }

double TextToReal(const Text& text) {
    double value;
    if (!TryParseReal(text, DecimalSeparator(), &value)) RaiseInvalidReal(text);
    return value;
}
