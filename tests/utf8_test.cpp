// utf8::next against the Unicode standard's own table of well-formed byte
// sequences (Table 3-7), written here as data: for every string of up to three
// bytes, and for four-byte strings made of the bytes at every range's edges,
// the length and the verdict next() gives must be the reference's. Where the
// bytes are not well formed, the length is their maximal subpart (the longest
// start of some well-formed sequence, at least one byte): what a reader that
// puts U+FFFD for each replaces, as the standard recommends. Then the
// standard's own example of such replacement, every code point written by
// utf8::append and read back, and utf8::valid on whole texts.
//
// Prints each failure (the first few of each kind) and exits 1, or exits 0.

#include "text/utf8.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Range {
    unsigned char low, high;
};

// Table 3-7: each row the byte ranges of one kind of well-formed sequence.
struct Form {
    int length;
    Range bytes[4];
};
constexpr Form forms[] = {
    {1, {{0x00, 0x7F}}},
    {2, {{0xC2, 0xDF}, {0x80, 0xBF}}},
    {3, {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}}},
    {3, {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {3, {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}}},
    {3, {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {4, {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {4, {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}},
    {4, {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}},
};

// The reference: the form the bytes begin, or else their maximal subpart.
utf8::Sequence reference(const unsigned char* p, std::size_t size) {
    std::size_t longest = 1;
    for (const Form& form : forms) {
        std::size_t k = 0;
        while (k < static_cast<std::size_t>(form.length) && k < size && p[k] >= form.bytes[k].low &&
               p[k] <= form.bytes[k].high) {
            ++k;
        }
        if (k == static_cast<std::size_t>(form.length)) {
            return {k, true};
        }
        if (k > longest) {
            longest = k;
        }
    }
    return {longest, false};
}

int failures = 0;

void compare(const unsigned char* p, std::size_t size) {
    const utf8::Sequence want = reference(p, size);
    const utf8::Sequence got = utf8::next(p, p + size);
    if (got.length != want.length || got.wellFormed != want.wellFormed) {
        if (++failures <= 20) {
            std::printf("next(");
            for (std::size_t i = 0; i < size; ++i) {
                std::printf("%s%02X", i ? " " : "", p[i]);
            }
            std::printf(") = {%zu, %d}, the standard's: {%zu, %d}\n", got.length, got.wellFormed,
                        want.length, want.wellFormed);
        }
    }
}

void fail(const char* what) {
    ++failures;
    std::printf("%s\n", what);
}

}  // namespace

int main() {
    unsigned char b[4];
    // Every string of one, two and three bytes, the end of the text after it.
    for (unsigned x = 0; x < 256; ++x) {
        b[0] = static_cast<unsigned char>(x);
        compare(b, 1);
        for (unsigned y = 0; y < 256; ++y) {
            b[1] = static_cast<unsigned char>(y);
            compare(b, 2);
            for (unsigned z = 0; z < 256; ++z) {
                b[2] = static_cast<unsigned char>(z);
                compare(b, 3);
            }
        }
    }
    // Four bytes, each one at an edge of a range above or its neighbour.
    const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF,
                                   0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xE1, 0xEC, 0xED, 0xEE,
                                   0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    for (const unsigned char w : edges) {
        for (const unsigned char x : edges) {
            for (const unsigned char y : edges) {
                for (const unsigned char z : edges) {
                    const unsigned char four[] = {w, x, y, z};
                    compare(four, 4);
                }
            }
        }
    }

    // The standard's example (section 3.9.6): 61 F1 80 80 E1 80 C2 62 80 63
    // 80 BF 64 reads as a, three U+FFFD, b, U+FFFD, c, two U+FFFD, d.
    const std::string example = "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64";
    const std::vector<std::size_t> lengths = {1, 3, 2, 1, 1, 1, 1, 1, 1, 1};
    std::vector<std::size_t> got;
    const auto* p = reinterpret_cast<const unsigned char*>(example.data());
    for (const auto* end = p + example.size(); p < end; p += got.back()) {
        got.push_back(utf8::next(p, end).length);
    }
    if (got != lengths) {
        fail("the standard's example is cut into other pieces than its own");
    }

    // Every scalar value written and read back, one sequence of the length
    // its range takes.
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        std::string s;
        utf8::append(s, c);
        const auto* q = reinterpret_cast<const unsigned char*>(s.data());
        const utf8::Sequence sequence = utf8::next(q, q + s.size());
        const std::size_t length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (s.size() != length || !sequence.wellFormed || sequence.length != length ||
            utf8::codePoint(q, length) != c) {
            if (++failures <= 40) {
                std::printf("U+%04X does not come back as the %zu bytes it takes\n",
                            static_cast<unsigned>(c), length);
            }
        }
    }

    // Whole texts.
    struct Text {
        std::string bytes;
        bool valid;
    };
    const Text texts[] = {{"", true},
                          {"K\xC3\xBCpros", true},
                          {"K\xFCpros", false},
                          {"ok \xC3", false},
                          {"\xF0\x9F\x87\xAA\xF0\x9F\x87\xAA", true},
                          {"\xC3\xBC\xED\xA0\x80", false}};
    for (const Text& text : texts) {
        if (utf8::valid(text.bytes.data(), text.bytes.size()) != text.valid) {
            fail(("utf8::valid is wrong on " + text.bytes).c_str());
        }
    }
    return failures == 0 ? 0 : 1;
}
