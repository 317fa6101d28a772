// The few bit operations the word-at-a-time code is made of: GCC's and
// Clang's builtins (attributes.h allows no other compiler).
#ifndef TIHEDUS_BITS_H
#define TIHEDUS_BITS_H

#include <cstdint>
#include <cstring>

#include "report/attributes.h"

namespace bits {

// The number of zero bits below the lowest one, and above the highest one;
// v must not be 0.
inline int lowZeros(std::uint64_t v) { return __builtin_ctzll(v); }
inline int highZeros(std::uint64_t v) { return __builtin_clzll(v); }

// Eight bytes as one number, the first byte its lowest, on a host of either
// byte order, and back.
inline std::uint64_t load8(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

inline void store8(char* p, std::uint64_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    std::memcpy(p, &v, sizeof v);
}

// A byte repeated in all eight of a word's.
constexpr std::uint64_t everyByte(unsigned char b) { return std::uint64_t{0x0101010101010101} * b; }

}  // namespace bits

#endif
