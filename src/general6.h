// A float in the general form with six significant digits, exactly as
// std::to_chars(first, last, value, std::chars_format::general, 6) writes it
// (and printf's %g, on the exact value): the library call costs several hundred
// instructions a value, most of a country's work, so the range that densities
// and deviations really take is done here in a few dozen.
#ifndef TIHEDUS_GENERAL6_H
#define TIHEDUS_GENERAL6_H

#include <cassert>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

// The most characters general6() writes: "-1.17549e-38" takes 12, and the
// library is given room for more, which it never takes.
constexpr std::size_t general6MaxLength = 16;

// Writes the form at `out` (no NUL) and returns its end. It may use all of
// [out, out + general6MaxLength) as scratch, so that much room must be there.
inline char* general6(char* out, float value) {
    const float magnitude = value < 0 ? -value : value;
    if (magnitude == 0 || std::isinf(value)) {
        // Zeros and infinities, which a zero area gives and a real list has
        // several of, spelt here: the library's code for them is pages that a
        // run would otherwise fault in for these alone.
        char* p = out;
        if (std::signbit(value)) {
            *p++ = '-';
        }
        if (magnitude == 0) {
            *p++ = '0';
        } else {
            std::memcpy(p, "inf", 3);
            p += 3;
        }
        return p;
    }
    if (!(magnitude >= 1e-5f && magnitude < 1e7f)) {
        // nan and the rare far values: the library.
        const auto result =
            std::to_chars(out, out + general6MaxLength, value, std::chars_format::general, 6);
        assert(result.ec == std::errc{});
        return result.ptr;
    }
    std::uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    // magnitude = m / 2^k exactly. Every float in range is normal, with
    // 2^-17 <= magnitude < 2^24, so 0 <= k <= 40.
    const std::uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    const int k = 150 - static_cast<int>(bits >> 23);
    assert(k >= 0 && k <= 40);

    // The decimal exponent: magnitude lies in [2^t, 2^(t+1)), so floor(log10)
    // is floor(t log10 2) or one more. 1233 / 4096 is log10 2 closely enough
    // for |t| <= 24 (t log10 2 is an integer only at t = 0).
    const int t = 23 - k;
    int exponent = t >= 0 ? (t * 1233) >> 12 : -(((-t) * 1233 + 4095) >> 12);

    // q = magnitude * 10^(5 - exponent) rounded to an integer, ties to even,
    // in exact integer arithmetic: m * 10^11 < 2^61, and 10 * 2^k <= 160 where
    // the scale is a division (magnitude >= 10^6 means k <= 4).
    static constexpr std::uint64_t pow10[] = {1,         10,         100,         1000,
                                              10000,     100000,     1000000,     10000000,
                                              100000000, 1000000000, 10000000000, 100000000000};
    std::uint64_t q;
    std::uint64_t r;
    std::uint64_t d;
    for (;;) {
        const int s = 5 - exponent;
        if (s >= 0) {
            assert(s <= 11 && m < std::uint64_t{1} << 24);  // so n < 2^61
            const std::uint64_t n = m * pow10[s];
            d = std::uint64_t{1} << k;
            q = n >> k;
            r = n & (d - 1);
        } else {
            assert(s == -1 && k <= 4);
            d = (std::uint64_t{10} << k);
            q = m / d;
            r = m % d;
        }
        if (q < 1000000) {
            break;
        }
        ++exponent;  // the estimate was one short
    }
    if (2 * r > d || (2 * r == d && (q & 1) != 0)) {
        ++q;
    }
    if (q == 1000000) {  // 9.999995 and the like round up to the next power
        q = 100000;
        ++exponent;
    }

    assert(q >= 100000 && q < 1000000);
    // The six digits, and room behind them: each run of digits below is copied
    // eight bytes at a time, a size the compiler makes one move of, and what
    // lands past the run's end is written over or lies past the end returned.
    char digits[16] = {};
    for (int i = 5; i >= 0; --i) {
        digits[i] = static_cast<char>('0' + q % 10);
        q /= 10;
    }
    int n = 6;  // significant digits once trailing zeros go
    while (digits[n - 1] == '0') {
        --n;
    }

    char* p = out;
    if (value < 0) {
        *p++ = '-';
    }
    if (exponent < -4 || exponent >= 6) {
        *p++ = digits[0];
        if (n > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, 8);
            p += n - 1;
        }
        const int e = exponent < 0 ? -exponent : exponent;
        assert(e <= 9);  // e-05 to e+06 in this range
        *p++ = 'e';
        *p++ = exponent < 0 ? '-' : '+';
        *p++ = '0';
        *p++ = static_cast<char>('0' + e);
    } else if (exponent >= 0) {
        const int whole = exponent + 1;
        std::memcpy(p, digits, 8);
        p += whole;
        if (n > whole) {
            *p++ = '.';
            std::memcpy(p, digits + whole, 8);
            p += n - whole;
        }
    } else {
        *p++ = '0';
        *p++ = '.';
        for (int i = -1; i > exponent; --i) {
            *p++ = '0';
        }
        std::memcpy(p, digits, 8);
        p += n;
    }
    // The longest form here is as long as "-1.23457e-05".
    assert(p - out <= 12);
    return p;
}

#endif
