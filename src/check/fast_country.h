// The check's fast path: a country of the common shape read whole, in one
// pass over the report's own input block. In that shape the report reads
// exactly what XML reads, and no rule of the check has anything to say, so
// the country needs neither the XML reader nor the line rules: only its
// values, as views, and whether the bytes are what the XML reader would let
// through. Anything else, however harmless, is simply not the common shape,
// and the general reader and the rules take the country from its start.
#ifndef TIHEDUS_FAST_COUNTRY_H
#define TIHEDUS_FAST_COUNTRY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "check/value_rules.h"
#include "check/xml.h"
#include "report/attributes.h"
#include "report/bits.h"
#include "report/scan.h"
#include "text/utf8.h"

namespace check {
namespace fast {

// A country of the common shape, as the report and XML both read it.
struct Country {
    std::string_view name;      // in the run it was read from
    std::int64_t rahvaarv = 0;  // in thousands, as populationOf() reads it
    std::int32_t pindala = 0;
    const char* end = nullptr;  // just past its closing line's line feed
};

namespace detail {

// Where the reading stands in the run; no look goes past its end.
struct Cursor {
    const char* p;
    const char* end;
};

// Eight bytes at a time, exactly: the top bit of each byte of `w` that is
// `b`, or that is not. No borrow runs from byte to byte, so every bit is
// right, not only the first.
constexpr std::uint64_t highBits = bits::everyByte(0x80);
constexpr std::uint64_t lowBits = bits::everyByte(0x7F);
TIHEDUS_HOT_PATH std::uint64_t notEqual(std::uint64_t w, unsigned char b) {
    const std::uint64_t x = w ^ bits::everyByte(b);
    return (((x & lowBits) + lowBits) | x) & highBits;
}
TIHEDUS_HOT_PATH std::uint64_t equal(std::uint64_t w, unsigned char b) {
    return ~notEqual(w, b) & highBits;
}

// The bytes of `w` that are no plain ASCII of a name's text (plainText()
// below): above 0x7E or below 0x20, '&', '<' and '>'.
TIHEDUS_HOT_PATH std::uint64_t special(std::uint64_t w) {
    const std::uint64_t control = ~((w & lowBits) + bits::everyByte(0x60)) & highBits;
    return (w & highBits) | control | equal(w, 0x7F) | equal(w, '&') | equal(w, '<') |
           equal(w, '>');
}

// The first byte from `p` on that `hits` marks, or `end`: eight bytes are
// looked at a time, and those past `end` lie in the run's slack.
template <typename Hits>
TIHEDUS_HOT_PATH const char* firstOf(const char* p, const char* end, Hits hits) {
    for (;;) {
        if (const std::uint64_t m = hits(bits::load8(p))) {
            p += bits::lowZeros(m) / 8;
            return p < end ? p : end;
        }
        p += 8;
        if (p >= end) {
            return end;
        }
    }
}

// A line's indent: what the layout's lines begin with, white space to XML.
TIHEDUS_HOT_PATH void indent(Cursor& c) {
    c.p = firstOf(c.p, c.end, [](std::uint64_t w) { return notEqual(w, ' ') & notEqual(w, '\t'); });
}

// A tag as the data file's documentation writes it, as load8() loads it:
// its first eight bytes (fewer, masked, for a shorter tag), and for a longer
// one its last eight, which overlap them.
struct Tag {
    template <std::size_t N>
    constexpr explicit Tag(const char (&s)[N])
        : size(N - 1),
          head(word(s, 0, size < 8 ? size : 8)),
          mask(size < 8 ? (std::uint64_t{1} << (8 * size)) - 1 : ~std::uint64_t{0}),
          tail(size > 8 ? word(s, size - 8, 8) : 0) {
        static_assert(N - 1 >= 1 && N - 1 <= 16, "a tag is compared in two words at most");
    }
    static constexpr std::uint64_t word(const char* s, std::size_t from, std::size_t n) {
        std::uint64_t w = 0;
        for (std::size_t i = 0; i < n; ++i) {
            w |= std::uint64_t{static_cast<unsigned char>(s[from + i])} << (8 * i);
        }
        return w;
    }
    std::size_t size;
    std::uint64_t head, mask, tail;
};

// The tag `t` at the cursor, compared whole, in a load or two.
TIHEDUS_HOT_PATH bool literal(Cursor& c, const Tag& t) {
    if (static_cast<std::size_t>(c.end - c.p) < t.size) {
        return false;
    }
    std::uint64_t differs = (bits::load8(c.p) ^ t.head) & t.mask;
    if (t.size > 8) {
        differs |= bits::load8(c.p + t.size - 8) ^ t.tail;
    }
    if (differs != 0) {
        return false;
    }
    c.p += t.size;
    return true;
}

// A line's end: a line feed, a carriage return before it at most, which the
// report drops with it and XML reads as the same line end.
TIHEDUS_HOT_PATH bool lineEnd(Cursor& c) {
    if (c.p < c.end && *c.p == '\r') {
        ++c.p;
    }
    if (c.p < c.end && *c.p == '\n') {
        ++c.p;
        return true;
    }
    return false;
}

// Up to `most` digits and their value; a number of more is no common one.
TIHEDUS_HOT_PATH std::size_t digits(Cursor& c, std::int64_t& value, std::size_t most) {
    const char* const start = c.p;
    value = 0;
    while (c.p < c.end && c.p - start < static_cast<std::ptrdiff_t>(most) && *c.p >= '0' &&
           *c.p <= '9') {
        value = value * 10 + (*c.p - '0');
        ++c.p;
    }
    return static_cast<std::size_t>(c.p - start);
}

// A name's text that XML takes byte for byte as the report prints it: UTF-8
// of characters XML allows, no '&' (a reference), no '<' or '>' (markup, or
// "]]>"), and no control character at all, which a terminal would act on.
inline bool plainText(const char* p, const char* end) {
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F || b == '&' || b == '<' || b == '>') {
                return false;
            }
            ++p;
            continue;
        }
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        const utf8::Sequence s = utf8::next(u, reinterpret_cast<const unsigned char*>(end));
        if (!s.wellFormed || !xml::detail::isChar(utf8::codePoint(u, s.length))) {
            return false;
        }
        p += s.length;
    }
    return true;
}

// The documented tags, in their order in a country.
constexpr Tag riik{"<riik>"};
constexpr Tag nimi{"<nimi>"};
constexpr Tag nimiEnd{"</nimi>"};
constexpr Tag rahvaarv{"<rahvaarv>"};
constexpr Tag rahvaarvEnd{"</rahvaarv>"};
constexpr Tag pindala{"<pindala>"};
constexpr Tag pindalaEnd{"</pindala>"};
constexpr Tag riikEnd{"</riik>"};
constexpr Tag comma{","};

}  // namespace detail

// The country whose opening line begins `run`, where it has the common
// shape: five lines, each an indent of spaces and tabs, then
//   <riik>
//   <nimi>NAME</nimi>            NAME not empty, plain text (above)
//   <rahvaarv>D,D</rahvaarv>     1 to 9 digits, a comma, one digit
//   <pindala>D</pindala>         1 to 9 digits
//   </riik>
// each ending in a line feed inside the run, with values no rule speaks of:
// a population up to the world's, an area above 0 and up to the Earth's land.
// False for anything else; `out` is then left as it was.
TIHEDUS_HOT_PATH bool read(scan::Padded run, Country& out) {
    using namespace detail;
    Cursor c{run.data(), run.end()};
    indent(c);
    if (!literal(c, riik) || !lineEnd(c)) {
        return false;
    }
    indent(c);
    if (!literal(c, nimi)) {
        return false;
    }
    const char* const name = c.p;
    // The name's end, eight bytes at a time; past the first byte that is not
    // plain ASCII, the whole test.
    const char* lt = firstOf(name, c.end, special);
    if (lt != c.end && *lt != '<') {
        const char* const other = lt;
        lt = scan::find(run.from(other), '<');
        if (!plainText(other, lt)) {
            return false;
        }
    }
    if (lt == name || lt == c.end) {
        return false;
    }
    c.p = lt;
    if (!literal(c, nimiEnd) || !lineEnd(c)) {
        return false;
    }
    indent(c);
    std::int64_t x = 0, y = 0, area = 0;
    if (!literal(c, rahvaarv) || digits(c, x, 9) == 0 || !literal(c, comma) ||
        digits(c, y, 1) != 1 || !literal(c, rahvaarvEnd) || !lineEnd(c)) {
        return false;
    }
    indent(c);
    if (!literal(c, pindala) || digits(c, area, 9) == 0 || !literal(c, pindalaEnd) || !lineEnd(c)) {
        return false;
    }
    indent(c);
    if (!literal(c, riikEnd) || !lineEnd(c)) {
        return false;
    }
    const std::int64_t rahvaarv = 1000 * x + 100 * y;
    if (rahvaarv > worldPopulation || area == 0 || area > earthLand) {
        return false;
    }
    out.name = std::string_view(name, static_cast<std::size_t>(lt - name));
    out.rahvaarv = rahvaarv;
    out.pindala = static_cast<std::int32_t>(area);
    out.end = c.p;
    return true;
}

}  // namespace fast
}  // namespace check

#endif
