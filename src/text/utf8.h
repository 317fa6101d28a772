// UTF-8 as the Unicode standard reads it (Table 3-7, well-formed byte
// sequences): what a sequence at a place is, where a text that is not UTF-8
// breaks, and a code point written as UTF-8. The program's one reading of
// UTF-8: the console's conversion, the messages and the forms all go through
// here.
#ifndef TIHEDUS_UTF8_H
#define TIHEDUS_UTF8_H

#include <cstddef>
#include <string>

namespace utf8 {

// The sequence at `p`, before `end`: its length, and whether it is well
// formed. One that is not is its maximal subpart (a lead byte and the
// continuation bytes it may take, as far as they go), at least one byte,
// which is what a reader that replaces each with U+FFFD replaces, as the
// standard recommends.
struct Sequence {
    std::size_t length;
    bool wellFormed;
};

inline Sequence next(const unsigned char* p, const unsigned char* end) {
    const unsigned char b = *p;
    std::size_t n;
    unsigned low = 0x80, high = 0xBF;  // the second byte's range
    if (b < 0x80) {
        return {1, true};
    } else if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        low = b == 0xE0 ? 0xA0 : 0x80;   // no overlong form
        high = b == 0xED ? 0x9F : 0xBF;  // no surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        low = b == 0xF0 ? 0x90 : 0x80;   // no overlong form
        high = b == 0xF4 ? 0x8F : 0xBF;  // nothing past U+10FFFF
    } else {
        return {1, false};  // a continuation byte, C0, C1 or F5 to FF
    }
    if (end - p < 2 || p[1] < low || p[1] > high) {
        return {1, false};
    }
    for (std::size_t i = 2; i < n; ++i) {
        if (static_cast<std::size_t>(end - p) <= i || p[i] < 0x80 || p[i] > 0xBF) {
            return {i, false};
        }
    }
    return {n, true};
}

// The code point of a well-formed sequence of `length` bytes at `p`.
inline char32_t codePoint(const unsigned char* p, std::size_t length) {
    static constexpr unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t point = p[0] & leadBits[length];
    for (std::size_t i = 1; i < length; ++i) {
        point = point << 6 | (p[i] & 0x3Fu);
    }
    return point;
}

// Whether every sequence of `text` is well formed.
inline bool valid(const char* text, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = p + size;
    while (p < end) {
        const Sequence sequence = next(p, end);
        if (!sequence.wellFormed) {
            return false;
        }
        p += sequence.length;
    }
    return true;
}

// Appends the code point `point` (at most U+10FFFF, no surrogate) as UTF-8.
inline void append(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// U+FFFD, which stands for a sequence that is not UTF-8.
constexpr char replacement[] = "\xEF\xBF\xBD";  // data: the character's three bytes

// `text` appended with each maximal ill-formed subsequence as one U+FFFD, as
// the standard recommends and as Python's and a browser's decoders read it.
inline void appendReplacing(std::string& out, const char* text, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* const end = p + size;
    while (p < end) {
        const Sequence sequence = next(p, end);
        if (sequence.wellFormed) {
            out.append(reinterpret_cast<const char*>(p), sequence.length);
        } else {
            out += replacement;
        }
        p += sequence.length;
    }
}

}  // namespace utf8

#endif
