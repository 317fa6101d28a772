// Short runs of bytes, looked through and copied a vector or a machine word at
// a time: the report's lines are a few dozen bytes each, and for so little a
// library call costs more than the work it does.
//
// These read, and copy() writes, up to `slack` bytes past the end of the run
// they are given, so they take a Padded run: one whose buffer has that many
// bytes behind the run's end. Only a buffer's owner makes one (the input
// block and the carried line, the output block, the country list's blocks);
// any part of a Padded run that ends at or before its end is Padded too.
#ifndef TIHEDUS_SCAN_H
#define TIHEDUS_SCAN_H

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "report/attributes.h"
#include "report/bits.h"

// AddressSanitizer, by either compiler's word for it (see hideSpare()).
#if defined(__SANITIZE_ADDRESS__)
#define TIHEDUS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIHEDUS_ASAN 1
#endif
#endif
#ifdef TIHEDUS_ASAN
#include <sanitizer/asan_interface.h>
#endif

// The vector search needs SSE2, which every x86-64 has; elsewhere, or with
// TIHEDUS_PORTABLE, the search takes a machine word at a time.
#if defined(__SSE2__) && !defined(TIHEDUS_PORTABLE)
#include <emmintrin.h>
#define TIHEDUS_SCAN_SSE2 1
#endif

namespace scan {

// The bytes every buffer the text passes through keeps behind its end.
constexpr std::size_t slack = 16;

// Where an empty run lies when it lies nowhere else.
inline constexpr char emptyRun[slack] = {};

// A run of bytes with `slack` bytes of the same buffer behind its end, which
// may be read (and, where the owner says so, written) but are never used.
class Padded {
public:
    // An empty run, with slack of its own.
    constexpr Padded() : data_(emptyRun), size_(0) {}
    // The owner of [data, data + size + slack) vouches for the slack here.
    static constexpr Padded inBuffer(const char* data, std::size_t size) { return {data, size}; }

    constexpr const char* data() const { return data_; }
    constexpr std::size_t size() const { return size_; }
    constexpr const char* end() const { return data_ + size_; }
    constexpr bool empty() const { return size_ == 0; }
    constexpr char operator[](std::size_t i) const { return data_[i]; }
    constexpr char back() const { return data_[size_ - 1]; }
    constexpr operator std::string_view() const { return {data_, size_}; }

    // [from, end()): what lies behind it is this run's own slack.
    Padded from(const char* from) const {
        assert(from >= data_ && from <= end());
        return {from, static_cast<std::size_t>(end() - from)};
    }
    // [data(), to): the rest of this run, then its slack, lies behind it.
    Padded upTo(const char* to) const {
        assert(to >= data_ && to <= end());
        return {data_, static_cast<std::size_t>(to - data_)};
    }
    void removeSuffix(std::size_t n) {
        assert(n <= size_);
        size_ -= n;
    }

private:
    constexpr Padded(const char* data, std::size_t size) : data_(data), size_(size) {}

    const char* data_;
    std::size_t size_;
};

// A piece of a run looked at as one: splat a byte, load a piece, compare every
// byte at once to a mask, find the first hit in the mask. The search below is
// written once over it.
#ifdef TIHEDUS_SCAN_SSE2
// Sixteen bytes in an SSE2 register; a mask has a bit a byte.
struct Piece {
    static constexpr std::size_t size = 16;
    using Mask = unsigned;

    static Piece splat(char c) { return {_mm_set1_epi8(c)}; }
    static Piece load(const char* p) {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
    }
    Mask equal(Piece other) const {
        return static_cast<Mask>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, other.bytes)));
    }
    static std::size_t first(Mask m) { return static_cast<std::size_t>(__builtin_ctz(m)); }

    __m128i bytes;
};
#else
// Eight bytes in a machine word, the first byte its lowest; a mask has the top
// bit of each byte that hit. A byte that hit can make the bytes after it seem
// to hit too (its borrow runs on), but never one before it, so the first hit
// is always right, and no later one is ever looked at.
struct Piece {
    static constexpr std::size_t size = 8;
    using Mask = std::uint64_t;

    static Piece splat(char c) { return {bits::everyByte(static_cast<unsigned char>(c))}; }
    static Piece load(const char* p) { return {bits::load8(p)}; }
    Mask equal(Piece other) const {
        const std::uint64_t zeroWhereEqual = bytes ^ other.bytes;
        return (zeroWhereEqual - bits::everyByte(1)) & ~zeroWhereEqual & bits::everyByte(0x80);
    }
    static std::size_t first(Mask m) { return static_cast<std::size_t>(bits::lowZeros(m)) / 8; }

    std::uint64_t bytes;
};
#endif

// A piece may be loaded at the run's very end.
static_assert(slack >= Piece::size, "a piece loaded at a run's end must lie in its slack");

// The first hit in `run`, or its end: whole pieces are looked at from the
// run's start, the first before any test of the end, since the slack is there
// to read even at the end, and a hit past the end counts as none.
template <typename Hits>
TIHEDUS_HOT_PATH const char* firstHit(Padded run, Hits hits) {
    const char* p = run.data();
    const char* const end = run.end();
    typename Piece::Mask found = hits(Piece::load(p));
    while (found == 0) {
        p += Piece::size;
        if (p >= end) {
            return end;
        }
        found = hits(Piece::load(p));
    }
    p += Piece::first(found);
    return p < end ? p : end;
}

// The first `c` in `run`, or its end.
TIHEDUS_HOT_PATH const char* find(Padded run, char c) {
    const Piece wanted = Piece::splat(c);
    return firstHit(run, [wanted](Piece piece) { return piece.equal(wanted); });
}

// The first `a` or `b` in `run`, or its end.
TIHEDUS_HOT_PATH const char* findEither(Padded run, char a, char b) {
    const Piece first = Piece::splat(a);
    const Piece second = Piece::splat(b);
    return firstHit(
        run, [first, second](Piece piece) { return piece.equal(first) | piece.equal(second); });
}

// `from` to `to`, which do not overlap, in pieces of `slack` bytes: up to
// slack - 1 bytes past either end are read and written, so `to` too must have
// room for the run and its slack behind it.
TIHEDUS_HOT_PATH void copy(char* to, Padded from) {
    for (std::size_t i = 0; i < from.size(); i += slack) {
        std::memcpy(to + i, from.data() + i, slack);
    }
}

// AddressSanitizer knows a heap buffer's bounds, but not that a string's
// capacity past its size is no part of it: hideSpare() marks that part (and
// the terminator) unreadable, so that a read past the slack of a string made
// Padded is caught as one past any other buffer's end. showSpare() undoes it,
// before anything changes the string. Without the sanitizer both do nothing.
#ifdef TIHEDUS_ASAN
inline void hideSpare(const std::string& s) {
    ASAN_POISON_MEMORY_REGION(s.data() + s.size(), s.capacity() + 1 - s.size());
}
inline void showSpare(const std::string& s) {
    ASAN_UNPOISON_MEMORY_REGION(s.data(), s.capacity() + 1);
}
#else
inline void hideSpare(const std::string&) {}
inline void showSpare(const std::string&) {}
#endif

}  // namespace scan

#endif
