// A float in the general form with six significant digits, exactly as
// std::to_chars(first, last, value, std::chars_format::general, 6) writes it
// (and printf's %g, on the exact value): the library call costs several hundred
// instructions a value, most of a country's work, so the range that densities
// and deviations really take is done here in about a hundred, with no branch
// that hangs on the digits.
#ifndef TIHEDUS_GENERAL6_H
#define TIHEDUS_GENERAL6_H

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "report/attributes.h"
#include "report/bits.h"

// The room general6() is given: its longest form, "-1.17549e-038", takes 13.
constexpr std::size_t general6MaxLength = 16;

namespace general6Detail {

// What a binary exponent tells of the decimal one: a float m / 2^k (m of 24
// bits, the top one set) lies in [2^(23-k), 2^(24-k)), a span narrower than a
// decade, so its decimal exponent is `exponent` or, where m >= `next`, one
// more. Worked out exactly, in integers, for 0 <= k <= 40.
struct Decade {
    int exponent;
    std::uint64_t next;
};

// 10^0 to 10^11: the decade table's bounds and round6()'s scales.
constexpr std::uint64_t pow10[] = {1,         10,         100,         1000,
                                   10000,     100000,     1000000,     10000000,
                                   100000000, 1000000000, 10000000000, 100000000000};

struct DecadeTable {
    Decade at[41];
};

constexpr DecadeTable makeDecades() {
    DecadeTable table{};
    for (int k = 0; k <= 40; ++k) {
        const int t = 23 - k;
        // The largest e with 10^e <= 2^t.
        int e = 0;
        if (t >= 0) {
            while (pow10[e + 1] <= (std::uint64_t{1} << t)) {
                ++e;
            }
        } else {
            while (pow10[-e] < (std::uint64_t{1} << -t)) {
                --e;
            }
        }
        // m / 2^k >= 10^(e+1) holds where m >= 10^(e+1) * 2^k, or, for e + 1 < 0,
        // where m >= 2^k / 10^-(e+1), rounded up.
        const std::uint64_t next =
            e + 1 >= 0 ? pow10[e + 1] << k
                       : ((std::uint64_t{1} << k) + pow10[-(e + 1)] - 1) / pow10[-(e + 1)];
        table.at[k] = Decade{e, next};
    }
    return table;
}

constexpr DecadeTable decadeTable = makeDecades();
constexpr const Decade* decades = decadeTable.at;

// The two digits of every number below 100, the first in the low byte.
struct DigitPairs {
    std::uint16_t of[100];
};

constexpr DigitPairs makeDigitPairs() {
    DigitPairs pairs{};
    for (int i = 0; i < 100; ++i) {
        pairs.of[i] = static_cast<std::uint16_t>(('0' + i / 10) | ('0' + i % 10) << 8);
    }
    return pairs;
}

constexpr DigitPairs digitPairs = makeDigitPairs();

// The six digits of q as characters, the first in the lowest byte, then two
// '0's: a pair of digits a table look-up, so no digit waits for another.
inline std::uint64_t sixDigits(std::uint32_t q) {
    assert(q < 1000000);
    const std::uint32_t low = q % 10000;
    return digitPairs.of[q / 10000] | std::uint64_t{digitPairs.of[low / 100]} << 16 |
           std::uint64_t{digitPairs.of[low % 100]} << 32 | std::uint64_t{0x3030} << 48;
}

// A magnitude in [1e-5f, 1e7f), to six significant digits: `text` holds
// them as characters, the first in the lowest byte, then two '0's; `digits`
// counts them once trailing zeros go, and `exponent` is the decimal exponent
// of the first.
struct Rounded {
    std::uint64_t text;
    int digits;
    int exponent;
};

inline Rounded round6(float magnitude) {
    assert(magnitude >= 1e-5f && magnitude < 1e7f);
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // magnitude = m / 2^k exactly. Every float in range is normal, with
    // 2^-17 <= magnitude < 2^24, so 0 <= k <= 40.
    const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    const int k = 150 - static_cast<int>(bits >> 23);
    assert(k >= 0 && k <= 40);
    const Decade& decade = decades[k];
    int exponent = decade.exponent + (m >= decade.next ? 1 : 0);

    // q = magnitude * 10^(5 - exponent) rounded to an integer, ties to even,
    // in exact integer arithmetic: m * 10^11 < 2^61 (1e-5f lies just below
    // 10^-5, so the exponent can be -6), and 10 * 2^k <= 160 where the scale is
    // a division (magnitude >= 10^6 means k <= 4).
    std::uint64_t q;
    if (exponent <= 5) {
        assert(exponent >= -6);
        // Below 10^6 the scale 2^k is at least 2^4. Adding half of it, less one
        // unless the quotient is odd, rounds ties to even; no branch, since
        // whether a value rounds up is as good as random.
        assert(k >= 4);
        const std::uint64_t n = m * pow10[5 - exponent];
        q = (n + (std::uint64_t{1} << (k - 1)) - 1 + ((n >> k) & 1)) >> k;
    } else {
        assert(exponent == 6 && k <= 4);
        const std::uint64_t d = std::uint64_t{10} << k;
        const std::uint64_t r = m % d;
        q = m / d;
        q += (2 * r > d || (2 * r == d && (q & 1) != 0)) ? 1 : 0;
    }
    if (q == 1000000) {  // 9.999995 and the like round up to the next power
        q = 100000;
        ++exponent;
    }
    assert(q >= 100000 && q < 1000000);
    const std::uint64_t text = sixDigits(static_cast<std::uint32_t>(q));
    // The first digit is never 0, so the zero bytes on top are the trailing zeros.
    const int digits =
        8 - static_cast<int>(static_cast<unsigned>(bits::highZeros(text - 0x3030303030303030)) / 8);
    return {text, digits, exponent};
}

}  // namespace general6Detail

// The form of a value written without an exponent, one whose magnitude rounds
// to at least 1e-4 and below 1e6: all that densities and deviations usually
// are, so it is the one path the report takes for them. Writes at `out` and
// returns the end, or returns nullptr for any other value. Either way it may
// use all of [out, out + general6MaxLength) as scratch.
inline char* general6Fixed(char* out, float value) {
    // Zeros, whose sign fabs() would lose, and nans fail the range test.
    const float magnitude = std::fabs(value);
    if (!(magnitude >= 1e-5f && magnitude < 1e7f)) {
        return nullptr;
    }
    const general6Detail::Rounded r = general6Detail::round6(magnitude);
    if (r.exponent < -4 || r.exponent >= 6) {
        return nullptr;
    }
    char* p = out;
    *p = '-';
    p += std::signbit(value) ? 1 : 0;
    if (r.exponent >= 0) {
        // The point after the whole part's digits, written whether or not a
        // fraction follows it: the length decides which bytes count.
        const int whole = r.exponent + 1;
        const std::uint64_t wholeBytes = (std::uint64_t{1} << (8 * whole)) - 1;
        bits::store8(p, (r.text & wholeBytes) | (std::uint64_t{'.'} << (8 * whole)) |
                            ((r.text & ~wholeBytes) << 8));
        // The fraction's digits and its point, if there are any: in bits,
        // since a compiler may make a branch of a conditional, and whether a
        // value has a fraction is as good as random.
        const int fraction = r.digits - whole;
        return p + whole + ((fraction + 1) & -static_cast<int>(fraction > 0));
    }
    const int zeros = -r.exponent - 1;
    std::memcpy(p, "0.000000", 8);
    bits::store8(p + 2 + zeros, r.text);
    return p + 2 + zeros + r.digits;
}

namespace general6Detail {

// The exponent form, after the sign: the first digit, the point and the other
// digits if there are any, 'e', the exponent's sign and its digits, at least
// `exponentDigits` of them. `text` holds the digits as round6() gives them.
inline char* exponentForm(char* p, std::uint64_t text, int digits, int exponent,
                          int exponentDigits) {
    char form[8];
    bits::store8(form, text);
    *p++ = form[0];
    if (digits > 1) {
        *p++ = '.';
        std::memcpy(p, form + 1, 7);
        p += digits - 1;
    }
    *p++ = 'e';
    *p++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;
    // A float's decimal exponent has two digits at most (e-45 to e+38).
    assert(e <= 45 && (exponentDigits == 2 || exponentDigits == 3));
    if (exponentDigits == 3) {
        *p++ = '0';
    }
    *p++ = static_cast<char>('0' + e / 10);
    *p++ = static_cast<char>('0' + e % 10);
    return p;
}

// Rounded digits of a magnitude outside round6()'s range, from the library's
// exponent form with six significant digits, which every float has room in.
inline Rounded roundedFar(float magnitude) {
    char form[32];
    const auto result =
        std::to_chars(form, form + sizeof form, magnitude, std::chars_format::scientific, 5);
    assert(result.ec == std::errc{} && result.ptr - form >= 10 && form[1] == '.' && form[7] == 'e');
    // "d.ddddde+XX": the six digits, then the exponent.
    char digitsText[8] = {form[0], form[2], form[3], form[4], form[5], form[6], '0', '0'};
    int exponent = 0;
    for (const char* p = form + 9; p < result.ptr; ++p) {
        exponent = exponent * 10 + (*p - '0');
    }
    exponent = form[8] == '-' ? -exponent : exponent;
    int digits = 6;
    while (digits > 1 && digitsText[digits - 1] == '0') {
        --digits;
    }
    return {bits::load8(digitsText), digits, exponent};
}

}  // namespace general6Detail

// Every value general6Fixed() leaves: zeros, infinities, nan (written
// without a sign, whatever its sign bit), and the exponent forms, with at
// least `exponentDigits` digits in the exponent. Out of line, so that the
// path every listing line takes carries none of this code. Writes at `out`
// and returns the end.
TIHEDUS_COLD char* general6Rest(char* out, float value, int exponentDigits) {
    char* p = out;
    if (std::isnan(value)) {
        std::memcpy(p, "nan", 3);
        return p + 3;
    }
    *p = '-';
    p += std::signbit(value) ? 1 : 0;
    const float magnitude = std::fabs(value);
    if (magnitude == 0 || std::isinf(value)) {
        // Zeros and infinities, which a zero area gives and a real list has
        // several of, spelt here: the library's code for them is pages that a
        // run would otherwise fault in for these alone.
        if (magnitude == 0) {
            *p = '0';
            return p + 1;
        }
        std::memcpy(p, "inf", 3);
        return p + 3;
    }
    const general6Detail::Rounded r = magnitude >= 1e-5f && magnitude < 1e7f
                                          ? general6Detail::round6(magnitude)
                                          : general6Detail::roundedFar(magnitude);
    return general6Detail::exponentForm(p, r.text, r.digits, r.exponent, exponentDigits);
}

// The whole form, as std::to_chars(general, 6) writes it when
// `exponentDigits` is 2, but with nan unsigned. Writes at `out` (no NUL) and
// returns its end; it may use all of [out, out + general6MaxLength) as scratch.
TIHEDUS_HOT_PATH char* general6(char* out, float value, int exponentDigits) {
    if (char* end = general6Fixed(out, value)) {
        return end;
    }
    return general6Rest(out, value, exponentDigits);
}

#endif
