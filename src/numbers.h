// The report's arithmetic and its spelling of a number.
// The C library's atoi without its overflow, totals that cannot wrap, a
// density rounded once, and the stream's default float form as the report has
// always written it.
#ifndef TIHEDUS_NUMBERS_H
#define TIHEDUS_NUMBERS_H

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "general6.h"
#include "scan.h"

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The C library's atoi, as the program's first host has it: leading white
// space, an optional sign, digits; saturated at the 32-bit limits rather than
// wrapped, however many digits follow. The text has scan::slack bytes behind
// it, as every value cut from a line the reader gave does.
TIHEDUS_HOT_PATH std::int32_t leadingInt(std::string_view s) {
    const char* p = s.data();
    const char* const end = p + s.size();
    bool minus = false;
    // A value begins with its digits, as a rule. The byte at `end` is in the
    // slack, so it may be looked at too.
    if (*p < '0' || *p > '9') {
        // The C locale's white space: space, \t, \n, \v, \f and \r.
        while (p < end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) {
            ++p;
        }
        if (p < end && (*p == '+' || *p == '-')) {
            minus = *p == '-';
            ++p;
        }
    }
    // The first seven digits at once, however many there are, so that no
    // branch hangs on the number's length. Less '0', a digit byte is 0 to 9:
    // its top bit stays clear, and clear with 0x76 added. A borrow or a carry
    // out of a byte that is no digit can spoil only the bytes after it, which
    // no longer count.
    constexpr std::uint64_t ones = 0x0101010101010101;
    const std::uint64_t values = scan::load8(p) - 0x30 * ones;
    // The top bit of each byte that is not a digit, and of the eighth byte
    // whatever it is, so that there is always one.
    const std::uint64_t stops = ((values | (values + 0x76 * ones)) & 0x80 * ones) | std::uint64_t{1}
                                                                                        << 63;
    const std::size_t digits = std::min(static_cast<std::size_t>(scan::lowZeros(stops)) / 8,
                                        static_cast<std::size_t>(end - p));
    // The digits moved to the top bytes, so that the ones below count as
    // leading zeros (in two shifts, since all seven may go), then pairs, fours
    // and the eight added up in every lane at once.
    std::uint64_t v = (values << (56 - 8 * digits)) << 8;
    v = (v * (10 * 256 + 1)) >> 8 & 0x00FF00FF00FF00FF;
    v = (v * (100 * 65536 + 1)) >> 16 & 0x0000FFFF0000FFFF;
    v = (v * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
    auto value = static_cast<std::int64_t>(v);
    p += digits;
    constexpr std::int64_t cap = std::int64_t{1} << 31;
    if (digits == 7) {  // eight digits or more: the rare rest one at a time
        for (; p < end && *p >= '0' && *p <= '9'; ++p) {
            value = std::min(cap, value * 10 + (*p - '0'));
        }
    }
    if (minus) {
        return static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(std::min(value, cap - 1));
}

// Totals are 64-bit so that no real list can overflow them; a crafted one
// stops at the limit instead of wrapping.
inline void addSaturated(std::int64_t& total, std::int64_t value) {
#if defined(__GNUC__) || defined(__clang__)
    if (__builtin_add_overflow(total, value, &total)) {
        total = value > 0 ? int64Max : int64Min;
    }
#else
    if (value > 0 && total > int64Max - value) {
        total = int64Max;
    } else if (value < 0 && total < int64Min - value) {
        total = int64Min;
    } else {
        total += value;
    }
#endif
}

// -v where v < 0, else v itself: not fabs(), which would also clear the sign
// of -0 and of a nan. The sign bit is flipped without a branch, since a
// deviation is as likely below the average as above it.
inline float negatedBelowZero(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits ^= static_cast<std::uint32_t>(v < 0) << 31;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// The number of bits `v` takes, 0 for 0.
inline int bitWidth(std::uint64_t v) { return v == 0 ? 0 : 64 - scan::highZeros(v); }

// n / d rounded once to single precision, where n is a float's whole value.
// For an area up to 2^24 in magnitude a float division gives exactly that, and
// below 2^29 a double division rounded to float: either costs a fraction of a
// 64-bit integer division. Beyond it
// dividing in double rounds twice and can go wrong, and long double is not
// wide enough on every host, so the quotient is found in integers: scaled
// until it has at least 26 significant bits, with a sticky bit for any
// remainder, and rounded by the one conversion to float.
inline float quotient(std::int64_t n, std::int32_t d) {
    // A float holds n exactly, and every area up to 2^24 too: then the one
    // rounded division of floats is the quotient, and the quickest there is.
    constexpr std::int32_t floatExact = std::int32_t{1} << 24;
    if (d >= -floatExact && d <= floatExact && d != 0) {
        return static_cast<float>(n) / static_cast<float>(d);
    }
    constexpr std::int32_t doubleExact = std::int32_t{1} << 29;
    if (d > -doubleExact && d < doubleExact && d != 0) {
        return static_cast<float>(static_cast<double>(n) / d);
    }
    if (d == 0) {
        return n == 0 ? notANumber : (n > 0 ? infinity : -infinity);
    }
    if (n == 0) {
        return d > 0 ? 0.0f : -0.0f;
    }
    std::uint64_t a = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::uint64_t b = d < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(d))
                            : static_cast<std::uint64_t>(d);
    // A population is below 2^42 (1000 and 100 times two 32-bit values), an
    // area at most 2^31 in magnitude.
    const int wa = bitWidth(a);
    const int wb = bitWidth(b);
    assert(wa >= 1 && wa <= 42 && wb >= 1 && wb <= 32);
    // a / b >= 2^(wa - wb - 1), so a * 2^shift / b >= 2^25: 26 bits at least.
    const int shift = std::max(0, 26 - (wa - wb));
    // So a * 2^shift < 2^(wa + shift) <= 2^58: it stays in 64 bits.
    assert(shift <= 57 && wa + shift <= 58);
    a <<= shift;
    std::uint64_t q = a / b;
    assert(q >= std::uint64_t{1} << 25 && q < std::uint64_t{1} << 58);
    if (a % b != 0) {
        q |= 1;
    }
    // Dividing by a power of two that a float holds is exact.
    const float scale = static_cast<float>(std::uint64_t{1} << shift);
    const float magnitude = static_cast<float>(static_cast<std::int64_t>(q)) / scale;
    return (n < 0) != (d < 0) ? -magnitude : magnitude;
}

// The most characters formatNumber() writes: general6's, and one more digit
// in a widened exponent.
constexpr std::size_t maxNumberLength = general6MaxLength + 1;

// The stream's default float form (%g, six significant digits), spelt as the
// report has always been spelt whatever the host's C library does: the
// exponent with a sign and at least `exponentDigits` digits, nan unsigned.
// Writes at most maxNumberLength characters at `out` and returns how many.
// The values formatNumber() does not write in general6Fixed()'s one path:
// zeros, infinities, nans and the exponent forms. Kept out of line, so that
// the path every listing line takes carries none of their code.
TIHEDUS_COLD std::size_t formatRare(char* out, float value, int exponentDigits) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    char* end = general6(out, value);
    // Every float's decimal exponent has two digits (e-45 to e+38) in this form.
    if (exponentDigits > 2 && end - out >= 4 && end[-4] == 'e') {
        std::memmove(end - 1, end - 2, 2);
        end[-2] = '0';
        ++end;
    }
    const auto length = static_cast<std::size_t>(end - out);
    assert(length <= maxNumberLength);
    return length;
}

TIHEDUS_HOT_PATH std::size_t formatNumber(char* out, float value, int exponentDigits) {
    if (const char* end = general6Fixed(out, value)) {
        return static_cast<std::size_t>(end - out);
    }
    return formatRare(out, value, exponentDigits);
}

#endif
