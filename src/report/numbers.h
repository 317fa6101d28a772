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

#include "report/attributes.h"
#include "report/bits.h"
#include "report/general6.h"
#include "report/scan.h"

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The steps of reading up to eight digits at once, from a word of eight
// bytes, the first byte its lowest.
namespace digits {

// Each byte less '0': a digit is 0 to 9 then.
constexpr std::uint64_t lessZero(std::uint64_t bytes) { return bytes - bits::everyByte('0'); }

// The top bit of each byte that is no digit, and of the eighth byte whatever
// it is, so that there is always one. A digit's value has its top bit clear,
// and clear with 0x76 added; a borrow or a carry out of a byte that is no
// digit can spoil only the bytes after it, which no longer count.
constexpr std::uint64_t stops(std::uint64_t values) {
    return ((values | (values + bits::everyByte(0x76))) & bits::everyByte(0x80)) | std::uint64_t{1}
                                                                                       << 63;
}

// How many digits lead: at most seven.
inline std::size_t leading(std::uint64_t values) {
    return static_cast<std::size_t>(bits::lowZeros(stops(values))) / 8;
}

// The number the first `count` digit values make: moved to the top bytes, so
// that the ones below count as leading zeros (in two shifts, since all seven
// may go), then pairs, fours and the eight added up in every lane at once.
constexpr std::uint64_t number(std::uint64_t values, std::size_t count) {
    std::uint64_t v = (values << (56 - 8 * count)) << 8;
    v = (v * (10 * 256 + 1)) >> 8 & 0x00FF00FF00FF00FF;
    v = (v * (100 * 65536 + 1)) >> 16 & 0x0000FFFF0000FFFF;
    return (v * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

}  // namespace digits

// The C library's atoi, as the program's first host has it: leading white
// space, an optional sign, digits; saturated at the 32-bit limits rather than
// wrapped, however many digits follow. It reads the eight bytes from the
// digits' start and the byte at the run's end, which lie in its slack.
TIHEDUS_HOT_PATH std::int32_t leadingInt(scan::Padded s) {
    static_assert(scan::slack >= 8, "eight bytes are read at the run's end");
    const char* p = s.data();
    const char* const end = s.end();
    bool minus = false;
    // A value begins with its digits, as a rule.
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
    // branch hangs on the number's length.
    const std::uint64_t values = digits::lessZero(bits::load8(p));
    const std::size_t count = std::min(digits::leading(values), static_cast<std::size_t>(end - p));
    auto value = static_cast<std::int64_t>(digits::number(values, count));
    p += count;
    constexpr std::int64_t cap = std::int64_t{1} << 31;
    if (count == 7) {  // eight digits or more: the rare rest one at a time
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
    if (__builtin_add_overflow(total, value, &total)) {
        total = value > 0 ? int64Max : int64Min;
    }
}

// A float as a float holds it. On x87 (FLT_EVAL_METHOD 2) the compilers keep a
// float's value in a register wider than a float, across conversions and
// comparisons, GCC with its "fast" excess precision and Clang always; so
// every float the report makes is rounded here, by a store, before anything
// is done with it. Elsewhere a float is always one, and this is the value.
TIHEDUS_HOT_PATH float asFloat(float v) {
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
    volatile float stored = v;
    return stored;
#else
    return v;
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
inline int bitWidth(std::uint64_t v) { return v == 0 ? 0 : 64 - bits::highZeros(v); }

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
        return asFloat(static_cast<float>(n) / static_cast<float>(d));
    }
    constexpr std::int32_t doubleExact = std::int32_t{1} << 29;
    if (d > -doubleExact && d < doubleExact && d != 0) {
        return asFloat(static_cast<float>(static_cast<double>(n) / d));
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
    const float magnitude = asFloat(static_cast<float>(static_cast<std::int64_t>(q)) / scale);
    return (n < 0) != (d < 0) ? -magnitude : magnitude;
}

// A population in thousands as the report counts it: as a float, rounded to
// one where it is past 2^24 (it is below 2^42 in magnitude, so the float goes
// back to an integer exactly), for the density and for the total alike.
inline float counted(std::int64_t rahvaarv) { return asFloat(static_cast<float>(rahvaarv)); }

// The average density: the population total over the area total, the fraction
// dropped; no average (nan) where the total area is 0. The one 64-bit quotient
// that does not fit in 64 bits is 2^63.
inline float average(std::int64_t inimesi, std::int64_t pind) {
    if (pind == 0) {
        return notANumber;
    }
    return asFloat(inimesi == int64Min && pind == -1 ? -static_cast<float>(int64Min)
                                                     : static_cast<float>(inimesi / pind));
}

// A country's deviation from the average, as an absolute value.
inline float deviation(float tihedus, float keskmine) {
    return negatedBelowZero(asFloat(tihedus - keskmine));
}

// The most characters formatNumber() writes.
constexpr std::size_t maxNumberLength = general6MaxLength;

// The stream's default float form (%g, six significant digits), spelt as the
// report has always been spelt whatever the host's C library does: the
// exponent with a sign and at least `exponentDigits` digits, nan unsigned.
// Writes at most maxNumberLength characters at `out` and returns how many.
TIHEDUS_HOT_PATH std::size_t formatNumber(char* out, float value, int exponentDigits) {
    return static_cast<std::size_t>(general6(out, value, exponentDigits) - out);
}

#endif
