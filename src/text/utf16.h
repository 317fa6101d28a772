// UTF-8 to UTF-16 for a console that takes text as UTF-16 (the Windows console):
// a whole line is checked first, since a line that is not UTF-8 goes out as the
// bytes it is, and is then converted piece by piece into a buffer of fixed size.
#ifndef TIHEDUS_UTF16_H
#define TIHEDUS_UTF16_H

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace utf16 {

// The length of the UTF-8 sequence at `p` (at most `left` bytes) and its code
// point, or 0 when the bytes there are not one well-formed sequence: overlong
// forms, surrogates and values past U+10FFFF are not.
inline std::size_t decode(const unsigned char* p, std::size_t left, std::uint32_t& point) {
    const unsigned lead = p[0];
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    std::size_t length;
    std::uint32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, point = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, point = lead & 0x07;
    } else {
        return 0;  // a continuation byte, C0, C1 or F5 to FF
    }
    if (left < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) {
            return 0;
        }
        point = point << 6 | (p[i] & 0x3Fu);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

inline bool valid(const char* text, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + size;
    std::uint32_t point;
    while (p < end) {
        const std::size_t n = decode(p, static_cast<std::size_t>(end - p), point);
        if (n == 0) {
            return false;
        }
        p += n;
    }
    return true;
}

// Converts valid UTF-8 from `text` on into at most `room` units at `out`, each
// LF as CR LF, and moves `text` past what it took. A code point and a line end
// are never split between two pieces, so `room` must be at least 2.
template <typename Unit>
std::size_t convert(const char*& text, const char* end, Unit* out, std::size_t room) {
    assert(room >= 2);
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* last = reinterpret_cast<const unsigned char*>(end);
    std::size_t n = 0;
    while (p < last && n + 2 <= room) {
        std::uint32_t point;
        std::size_t length = decode(p, static_cast<std::size_t>(last - p), point);
        assert(length != 0);  // the caller has checked the text
        if (length == 0) {    // but never stand still on a byte that is not
            length = 1, point = 0xFFFD;
        }
        p += length;
        if (point == '\n') {
            out[n++] = static_cast<Unit>('\r');
            out[n++] = static_cast<Unit>('\n');
        } else if (point < 0x10000) {
            out[n++] = static_cast<Unit>(point);
        } else {
            point -= 0x10000;
            out[n++] = static_cast<Unit>(0xD800 + (point >> 10));
            out[n++] = static_cast<Unit>(0xDC00 + (point & 0x3FF));
        }
    }
    text = reinterpret_cast<const char*>(p);
    return n;
}

}  // namespace utf16

#endif
