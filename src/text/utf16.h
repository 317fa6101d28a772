// UTF-8 to UTF-16 for a console that takes text as UTF-16 (the Windows console):
// a whole line is checked first (utf8::valid), since a line that is not UTF-8
// goes out as the bytes it is, and is then converted piece by piece into a
// buffer of fixed size.
#ifndef TIHEDUS_UTF16_H
#define TIHEDUS_UTF16_H

#include <cassert>
#include <cstddef>

#include "text/utf8.h"

namespace utf16 {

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
        const utf8::Sequence sequence = utf8::next(p, last);
        assert(sequence.wellFormed);  // the caller has checked the text
        char32_t point = sequence.wellFormed ? utf8::codePoint(p, sequence.length) : 0xFFFD;
        p += sequence.length;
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
