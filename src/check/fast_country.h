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

#include "check/comparison.h"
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

}  // namespace detail

// A country's five lines in the common shape, whatever its values say:
// each line an indent of spaces and tabs, then
//   <riik>
//   <nimi>NAME</nimi>
//   <rahvaarv>POPULATION</rahvaarv>
//   <pindala>AREA</pindala>
//   </riik>
// and a line feed inside the run, each value plain text (above), empty or
// not. XML reads such a country as its bytes stand: its values are their
// texts byte for byte, each where it stands on its line.
struct Shape {
    std::string_view value[3];  // the name, the population and the area, in the run
    std::size_t indent[5];      // the bytes before each line's tag
    const char* end;            // just past the closing line's line feed
};

namespace detail {

// A value line: its indent, its tags, its plain text between them.
TIHEDUS_HOT_PATH bool valueLine(Cursor& c, scan::Padded run, const Tag& open, const Tag& close,
                                std::size_t& indented, std::string_view& value) {
    const char* const start = c.p;
    indent(c);
    indented = static_cast<std::size_t>(c.p - start);
    if (!literal(c, open)) {
        return false;
    }
    const char* const text = c.p;
    // The text's end, eight bytes at a time; past the first byte that is not
    // plain ASCII, the whole test.
    const char* lt = firstOf(text, c.end, special);
    if (lt != c.end && *lt != '<') {
        const char* const other = lt;
        lt = scan::find(run.from(other), '<');
        if (!plainText(other, lt)) {
            return false;
        }
    }
    if (lt == c.end) {
        return false;
    }
    value = std::string_view(text, static_cast<std::size_t>(lt - text));
    c.p = lt;
    return literal(c, close) && lineEnd(c);
}

// A line of one tag alone.
TIHEDUS_HOT_PATH bool tagLine(Cursor& c, const Tag& tag, std::size_t& indented) {
    const char* const start = c.p;
    indent(c);
    indented = static_cast<std::size_t>(c.p - start);
    return literal(c, tag) && lineEnd(c);
}

// `v` whole as 1 to `most` digits; their value in `value`.
TIHEDUS_HOT_PATH bool allDigits(std::string_view v, std::size_t most, std::int64_t& value) {
    Cursor c{v.data(), v.data() + v.size()};
    return digits(c, value, most) != 0 && c.p == c.end;
}

}  // namespace detail

// The country whose opening line begins `run`, where it has the common
// shape; false for anything else.
TIHEDUS_HOT_PATH bool readShape(scan::Padded run, Shape& out) {
    using namespace detail;
    Cursor c{run.data(), run.end()};
    if (!tagLine(c, riik, out.indent[0]) ||
        !valueLine(c, run, nimi, nimiEnd, out.indent[1], out.value[0]) ||
        !valueLine(c, run, rahvaarv, rahvaarvEnd, out.indent[2], out.value[1]) ||
        !valueLine(c, run, pindala, pindalaEnd, out.indent[3], out.value[2]) ||
        !tagLine(c, riikEnd, out.indent[4])) {
        return false;
    }
    out.end = c.p;
    return true;
}

// The country of that shape whose values are as the documentation writes
// them and no rule speaks of: a name not empty; a population of 1 to 9
// digits, a comma and one digit, up to the world's; an area of 1 to 9
// digits, above 0 and up to the Earth's land. False for any other values.
TIHEDUS_HOT_PATH bool valuesOf(const Shape& shape, Country& out) {
    const std::string_view population = shape.value[1];
    const std::size_t comma = population.size() >= 3 ? population.size() - 2 : 0;
    std::int64_t x = 0, y = 0, area = 0;
    if (shape.value[0].empty() || comma == 0 || population[comma] != ',' ||
        !detail::allDigits(population.substr(0, comma), 9, x) ||
        !detail::allDigits(population.substr(comma + 1), 1, y) ||
        !detail::allDigits(shape.value[2], 9, area)) {
        return false;
    }
    const std::int64_t rahvaarv = 1000 * x + 100 * y;
    if (rahvaarv > worldPopulation || area == 0 || area > earthLand) {
        return false;
    }
    out.name = shape.value[0];
    out.rahvaarv = rahvaarv;
    out.pindala = static_cast<std::int32_t>(area);
    out.end = shape.end;
    return true;
}

// The country of that shape as XML reads it, its opening line `line`: each
// value its text, where it stands, and its element where its tag begins.
inline MeantCountry meantOf(const Shape& shape, std::size_t line) {
    // The lengths of <nimi>, <rahvaarv> and <pindala>.
    static constexpr std::size_t tagLength[valueCount] = {6, 10, 9};
    MeantCountry country;
    country.start = {line, shape.indent[0] + 1};
    country.end = line + 4;
    for (std::size_t k = 0; k < valueCount; ++k) {
        MeantValue& v = country.value[k];
        v.reset({line + 1 + k, shape.indent[k + 1] + 1});
        v.text.assign(shape.value[k].data(), shape.value[k].size());
        if (!v.text.empty()) {
            v.at = {line + 1 + k, shape.indent[k + 1] + tagLength[k] + 1};
        }
    }
    return country;
}

// Both at once: a country of the common shape and of plain values.
TIHEDUS_HOT_PATH bool read(scan::Padded run, Country& out) {
    Shape shape;
    return readShape(run, shape) && valuesOf(shape, out);
}

}  // namespace fast
}  // namespace check

#endif
