// tihedus --fix: the documented layout, as the bundled sample has it: the
// list's line, five lines a country (two spaces before the country's tags,
// four before its values), the list's closing line, each ending with LF.
#ifndef TIHEDUS_FIX_LAYOUT_H
#define TIHEDUS_FIX_LAYOUT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fix/kept.h"
#include "report/output.h"

namespace fix {

namespace detail {

// Appends at `p` the constant `text` (a literal), and moves past it: a copy
// of known length, which the compiler writes in place.
template <std::size_t n>
char* put(char* p, const char (&text)[n]) {
    std::memcpy(p, text, n - 1);
    return p + n - 1;
}

// A number that is not negative, in decimal digits.
inline char* digits(char* p, std::uint32_t value) {
    char reversed[10];
    std::size_t n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n != 0) {
        *p++ = reversed[--n];
    }
    return p;
}

}  // namespace detail

// The countries written to `out`; false where a write failed. Each
// country's lines are put together in place, a piece of known length at a
// time, and written a block at a time.
inline bool writeLayout(const Kept& kept, Output& out) {
    using detail::put;
    constexpr std::size_t chunk = std::size_t{1} << 16;
    // The five lines' tags and indents, and the values' most digits.
    constexpr std::size_t fixed = 96;
    if (!out.write("<riigid>\n")) {
        return false;
    }
    std::string text;
    text.resize(chunk + fixed);
    std::size_t used = 0;
    const auto flush = [&] {
        const bool ok = out.write(std::string_view(text.data(), used));
        used = 0;
        return ok;
    };
    const bool ok = kept.each([&](std::string_view name, std::int32_t hundreds, std::int32_t area) {
        if (used + fixed + name.size() > text.size()) {
            if (!flush()) {
                return false;
            }
            if (fixed + name.size() > text.size()) {
                text.resize(fixed + name.size());
            }
        }
        char* p = &text[used];
        p = put(p, "  <riik>\n    <nimi>");
        std::memcpy(p, name.data(), name.size());
        p += name.size();
        p = put(p, "</nimi>\n    <rahvaarv>");
        p = detail::digits(p, static_cast<std::uint32_t>(hundreds / 10));
        *p++ = ',';
        *p++ = static_cast<char>('0' + hundreds % 10);
        p = put(p, "</rahvaarv>\n    <pindala>");
        p = detail::digits(p, static_cast<std::uint32_t>(area));
        p = put(p, "</pindala>\n  </riik>\n");
        used = static_cast<std::size_t>(p - text.data());
        return used < chunk || flush();
    });
    return ok && flush() && out.write("</riigid>\n");
}

}  // namespace fix

#endif
