// Short runs of bytes, looked through and copied a machine word or a vector at
// a time: the report's lines are a few dozen bytes each, and for so little a
// library call costs more than the work it does.
//
// Each of these may read, and copy() may write, up to `slack` bytes past the
// end of the run it is given. Every buffer the report's text passes through
// keeps that many bytes behind its last one for them: the input block and the
// carried line (input.h), the output block (output.h) and the country list's
// blocks (countries.h). Nothing ever uses what lies there; the sanitizer
// build, which knows each buffer's bounds, is the check that no run goes past.
#ifndef TIHEDUS_SCAN_H
#define TIHEDUS_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#include <emmintrin.h>
#define TIHEDUS_SCAN_SSE2 1
#endif

// TIHEDUS_HOT_PATH marks what runs for every line or value, a few times a
// country: a compiler weighing a long caller may not inline it of its own
// accord, and a call costs more than the work. TIHEDUS_COLD marks what a run
// meets seldom, kept out of the hot path's way.
#if defined(__GNUC__) || defined(__clang__)
#define TIHEDUS_HOT_PATH inline __attribute__((always_inline))
#define TIHEDUS_COLD inline __attribute__((noinline, cold))
#else
#define TIHEDUS_HOT_PATH inline
#define TIHEDUS_COLD inline
#endif

namespace scan {

constexpr std::size_t slack = 16;

#ifdef TIHEDUS_SCAN_SSE2
// Where `wanted` is among the 16 bytes at p, a bit each.
inline unsigned hits16(const char* p, __m128i wanted) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
}

// The first hit at or after p, or end: the first piece is looked at before
// any test of the end, since the slack is there to read even at the end, and
// a hit past the end counts as none.
template <typename Hits>
inline const char* firstHit(const char* p, const char* end, Hits hits) {
    unsigned found = hits(p);
    while (found == 0) {
        p += 16;
        if (p >= end) {
            return end;
        }
        found = hits(p);
    }
    p += static_cast<unsigned>(__builtin_ctz(found));
    return p < end ? p : end;
}
#endif

// The first `c` in [p, end), or end. Reads whole 16-byte pieces from p, so
// up to slack - 1 bytes past end.
inline const char* find(const char* p, const char* end, char c) {
#ifdef TIHEDUS_SCAN_SSE2
    const __m128i wanted = _mm_set1_epi8(c);
    return firstHit(p, end, [wanted](const char* at) { return hits16(at, wanted); });
#else
    if (p == end) {  // memchr of nothing still needs a real pointer
        return end;
    }
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return hit != nullptr ? static_cast<const char*>(hit) : end;
#endif
}

// The first `a` or `b` in [p, end), or end, as find() looks.
inline const char* findEither(const char* p, const char* end, char a, char b) {
#ifdef TIHEDUS_SCAN_SSE2
    const __m128i first = _mm_set1_epi8(a);
    const __m128i second = _mm_set1_epi8(b);
    return firstHit(
        p, end, [first, second](const char* at) { return hits16(at, first) | hits16(at, second); });
#else
    for (; p < end; ++p) {
        if (*p == a || *p == b) {
            return p;
        }
    }
    return end;
#endif
}

// n bytes from `from` to `to`, which do not overlap, in 16-byte pieces: up to
// slack - 1 bytes past either end are read and written.
inline void copy(char* to, const char* from, std::size_t n) {
    for (std::size_t i = 0; i < n; i += slack) {
        std::memcpy(to + i, from + i, slack);
    }
}

// Eight bytes as one number, the first byte its lowest, on a host of either
// byte order, and back.
inline std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

inline void store8(char* p, std::uint64_t v) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    std::memcpy(p, &v, sizeof v);
}

// The number of zero bits below the lowest one, and above the highest one;
// v must not be 0.
inline int lowZeros(std::uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_ctzll(v);
#else
    int n = 0;
    for (; (v & 1) == 0; v >>= 1) {
        ++n;
    }
    return n;
#endif
}

inline int highZeros(std::uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_clzll(v);
#else
    int n = 0;
    for (; (v >> 63) == 0; v <<= 1) {
        ++n;
    }
    return n;
#endif
}

}  // namespace scan

#endif
