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

// A line's indent: what the layout's lines begin with, white space to XML.
inline void indent(Cursor& c) {
    while (c.p < c.end && (*c.p == ' ' || *c.p == '\t')) {
        ++c.p;
    }
}

// A tag as the data file's documentation writes it, compared whole.
inline bool literal(Cursor& c, std::string_view s) {
    if (static_cast<std::size_t>(c.end - c.p) < s.size() ||
        std::memcmp(c.p, s.data(), s.size()) != 0) {
        return false;
    }
    c.p += s.size();
    return true;
}

// A line's end: a line feed, a carriage return before it at most, which the
// report drops with it and XML reads as the same line end.
inline bool lineEnd(Cursor& c) {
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
inline std::size_t digits(Cursor& c, std::int64_t& value, std::size_t most) {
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
inline bool read(scan::Padded run, Country& out) {
    using namespace detail;
    Cursor c{run.data(), run.end()};
    indent(c);
    if (!literal(c, "<riik>") || !lineEnd(c)) {
        return false;
    }
    indent(c);
    if (!literal(c, "<nimi>")) {
        return false;
    }
    const char* const name = c.p;
    // The name's end, a vector at a time: the block's slack lies behind it.
    const char* const lt = scan::find(run.from(name), '<');
    if (lt == name || lt == c.end || !plainText(name, lt)) {
        return false;
    }
    c.p = lt;
    if (!literal(c, "</nimi>") || !lineEnd(c)) {
        return false;
    }
    indent(c);
    std::int64_t x = 0, y = 0, area = 0;
    if (!literal(c, "<rahvaarv>") || digits(c, x, 9) == 0 || !literal(c, ",") ||
        digits(c, y, 1) != 1 || !literal(c, "</rahvaarv>") || !lineEnd(c)) {
        return false;
    }
    indent(c);
    if (!literal(c, "<pindala>") || digits(c, area, 9) == 0 || !literal(c, "</pindala>") ||
        !lineEnd(c)) {
        return false;
    }
    indent(c);
    if (!literal(c, "</riik>") || !lineEnd(c)) {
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
