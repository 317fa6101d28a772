// The reader's word-at-a-time pieces against plain byte-by-byte versions:
// leadingInt() on every kind of number followed by every byte value, and the
// searches on runs of every length at every alignment. Each run lies in a
// buffer of its own with exactly the slack behind it, filled with what would
// be found or counted were the slack taken for part of the run: so a piece
// that reads past its run's end shows it here, and one that reads past the
// slack is caught by the sanitizer build.
//
// Prints each failing case (the first few of each kind) and exits 1, or exits 0.

#include "report/scan.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "report/numbers.h"

namespace {

// A plain view of text has no slack behind it: nothing that reads past a
// run's end takes one, and nothing but a buffer's owner makes a Padded run.
static_assert(!std::is_convertible_v<std::string_view, scan::Padded>);
static_assert(!std::is_constructible_v<scan::Padded, std::string_view>);
static_assert(!std::is_constructible_v<scan::Padded, const char*, std::size_t>);
static_assert(!std::is_invocable_v<decltype(&leadingInt), std::string_view>);
static_assert(!std::is_invocable_v<decltype(&scan::find), std::string_view, char>);
static_assert(!std::is_invocable_v<decltype(&scan::copy), char*, std::string_view>);
static_assert(std::is_invocable_v<decltype(&leadingInt), scan::Padded>);

int failures = 0;

void fail(const std::string& what) {
    if (++failures <= 20) {
        std::printf("%s\n", what.c_str());
    }
}

std::string shown(std::string_view text) {
    std::string s;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            s += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", u);
            s += hex;
        }
    }
    return s;
}

// `text` in a buffer of its own, with the slack behind it filled with `fill`.
std::vector<char> padded(std::string_view text, char fill) {
    std::vector<char> buffer(text.begin(), text.end());
    buffer.resize(text.size() + scan::slack, fill);
    return buffer;
}

// atoi as the report reads it: white space, a sign, digits, saturated at the
// 32-bit limits.
std::int32_t plainLeadingInt(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) {
        ++i;
    }
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        minus = s[i++] == '-';
    }
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = std::min<std::int64_t>(value * 10 + (s[i] - '0'), std::int64_t{1} << 31);
    }
    return static_cast<std::int32_t>(minus ? -value : std::min<std::int64_t>(value, INT32_MAX));
}

void checkLeadingInt(const std::string& text, std::size_t length) {
    const std::string_view view(text.data(), length);
    const std::int32_t expected = plainLeadingInt(view);
    // Digits behind the end would add to the number were they read as part of it.
    const std::vector<char> buffer = padded(view, '7');
    const std::int32_t actual = leadingInt(scan::Padded::inBuffer(buffer.data(), length));
    if (actual != expected) {
        fail("leadingInt(\"" + shown(view) + "\") = " + std::to_string(actual) + ", expected " +
             std::to_string(expected));
    }
}

void leadingInts() {
    const char* const starts[] = {"",    " ",  "\t\n\v\f\r ", "+", "-", " -",
                                  "\t+", "--", "+-",          "x", "0"};
    // Digit runs of every length from 0 to 12, with leading zeros, and the
    // limits on both sides.
    std::vector<std::string> runs;
    const std::string digits = "918273645091827364";
    for (std::size_t n = 0; n <= 12; ++n) {
        runs.push_back(digits.substr(0, n));
        runs.push_back(std::string(n, '0') + "5");
    }
    for (const char* limit : {"2147483647", "2147483648", "2147483649", "99999999", "100000000",
                              "4294967296", "99999999999999999999"}) {
        runs.push_back(limit);
    }
    for (const char* start : starts) {
        for (const std::string& run : runs) {
            for (int after = 0; after < 256; ++after) {
                const std::string text = start + run + static_cast<char>(after) + "12";
                // The whole text, and cut just past the digits, at their end,
                // inside them and before them.
                const std::size_t digitsEnd = std::string_view(start).size() + run.size();
                for (const std::size_t cut : {text.size(), digitsEnd + 1, digitsEnd,
                                              digitsEnd - run.size() / 2, digitsEnd - run.size()}) {
                    checkLeadingInt(text, cut);
                }
            }
        }
    }
}

// The searches: `wanted` at every place in runs of 0 to 80 bytes, or nowhere,
// at every alignment, with `wanted` also just behind the run's end.
void searches() {
    for (std::size_t align = 0; align < 16; ++align) {
        for (std::size_t length = 0; length <= 80; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::string run(align, '#');
                run += std::string(length, 'a');
                if (at < length) {
                    run[align + at] = '>';
                }
                // One byte past the end, so that a '>' found in the slack is not the end itself.
                std::vector<char> buffer = padded(run, '>');
                buffer[run.size()] = '.';
                const char* const begin = buffer.data() + align;
                const scan::Padded text = scan::Padded::inBuffer(begin, length);
                const char* const expected = begin + at;
                if (scan::find(text, '>') != expected) {
                    fail("find: '>' at " + std::to_string(at) + " of " + std::to_string(length) +
                         ", aligned " + std::to_string(align));
                }
                if (scan::findEither(text, '<', '>') != expected ||
                    scan::findEither(text, '>', '<') != expected) {
                    fail("findEither: '>' at " + std::to_string(at) + " of " +
                         std::to_string(length) + ", aligned " + std::to_string(align));
                }
            }
            // Of two wanted bytes, the first one found, whichever it is.
            if (length >= 2) {
                std::string run(align, '#');
                run += std::string(length, 'a');
                run[align + length - 1] = ',';
                run[align + length / 2] = '<';
                const std::vector<char> buffer = padded(run, ',');
                const char* const begin = buffer.data() + align;
                if (scan::findEither(scan::Padded::inBuffer(begin, length), ',', '<') !=
                    begin + length / 2) {
                    fail("findEither: the '<' before the ',' in " + std::to_string(length) +
                         " bytes, aligned " + std::to_string(align));
                }
            }
        }
    }
}

// Before the one wanted byte, every other byte value: a word at a time, the
// bytes next to the wanted one in value (one bit off, the top bit off, zero)
// are where a search by arithmetic would take a byte for it.
void neighbours() {
    for (int other = 0; other < 256; ++other) {
        if (other == '>') {
            continue;
        }
        for (std::size_t length = 1; length <= 24; ++length) {
            std::string run(length, static_cast<char>(other));
            run[length - 1] = '>';
            const std::vector<char> buffer = padded(run, static_cast<char>(other));
            const scan::Padded text = scan::Padded::inBuffer(buffer.data(), length);
            const char* const wanted = buffer.data() + length - 1;
            if (scan::find(text, '>') != wanted ||
                (other != ',' && scan::findEither(text, ',', '>') != wanted)) {
                fail("'>' after " + std::to_string(length - 1) + " bytes " + std::to_string(other));
            }
        }
    }
}

void copies() {
    for (std::size_t length = 0; length <= 100; ++length) {
        std::string run;
        for (std::size_t i = 0; i < length; ++i) {
            run += static_cast<char>('A' + i % 26);
        }
        const std::vector<char> from = padded(run, '!');
        std::vector<char> to(length + scan::slack, '?');
        scan::copy(to.data(), scan::Padded::inBuffer(from.data(), length));
        if (std::string_view(to.data(), length) != run) {
            fail("copy of " + std::to_string(length) + " bytes");
        }
    }
}

}  // namespace

int main() {
    leadingInts();
    searches();
    neighbours();
    copies();
    if (failures > 0) {
        std::printf("%d cases failed\n", failures);
        return 1;
    }
    return 0;
}
