// The console writer's UTF-8 check and its conversion to UTF-16: what counts as
// UTF-8 decides whether a line reaches a console as text or as its bytes, so
// the malformed forms a data file can hold are each a row here, and so are the
// pieces a long line is cut into.
//
// Prints each failing row and exits 1, or exits 0.

#include "text/utf16.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Row {
    const char* what;
    std::string bytes;
    bool valid;
    std::u16string units;  // the conversion, LF as CR LF; for valid rows only
};

const std::vector<Row> rows = {
    {"empty", "", true, u""},
    {"ASCII with a tab and NUL", std::string("a\tb\0c", 5), true, std::u16string(u"a\tb\0c", 5)},
    {"LF becomes CR LF", "a\nb\n", true, u"a\r\nb\r\n"},
    {"a CR stays alone", "a\rb", true, u"a\rb"},
    {"two bytes", "K\xC3\xBCpros", true, u"K\u00FCpros"},
    {"two bytes, the least", "\xC2\x80", true, u"\u0080"},
    {"three bytes", "\xC5\xA0veits", true, u"\u0160veits"},
    {"three bytes, the most", "\xEF\xBF\xBF", true, u"\uFFFF"},
    {"four bytes, a surrogate pair", "\xF0\x9F\x87\xAA", true, u"\U0001F1EA"},
    {"four bytes, the most", "\xF4\x8F\xBF\xBF", true, u"\U0010FFFF"},
    {"Latin-1", "K\xFCpros", false, u""},
    {"a lone continuation byte", "\x80", false, u""},
    {"overlong, two bytes", "\xC0\xAF", false, u""},
    {"overlong, C1", "\xC1\xBF", false, u""},
    {"overlong, three bytes", "\xE0\x80\xAF", false, u""},
    {"overlong, four bytes", "\xF0\x8F\xBF\xBF", false, u""},
    {"a surrogate, high", "\xED\xA0\x80", false, u""},
    {"a surrogate, low", "\xED\xBF\xBF", false, u""},
    {"past U+10FFFF", "\xF4\x90\x80\x80", false, u""},
    {"F5 and above", "\xF5\x80\x80\x80", false, u""},
    {"cut short at the end", "ok \xC3", false, u""},
    {"cut short by ASCII", "\xE2\x82x", false, u""},
    {"valid, then not", "\xC3\xBC\xFC", false, u""},
};

std::u16string convertAll(const std::string& bytes, std::size_t room,
                          std::vector<std::size_t>& sizes) {
    std::u16string all;
    std::vector<char16_t> piece(room + 2);  // room to overrun, which is then reported
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const std::size_t n = utf16::convert(p, end, piece.data(), room);
        if (n == 0) {
            break;  // no progress: reported as a difference below
        }
        sizes.push_back(n);
        all.append(piece.data(), n);
    }
    return all;
}

}  // namespace

int main() {
    int failures = 0;
    for (const Row& row : rows) {
        if (utf8::valid(row.bytes.data(), row.bytes.size()) != row.valid) {
            std::printf("%s: valid() says %s\n", row.what, row.valid ? "no" : "yes");
            ++failures;
            continue;
        }
        if (row.valid) {
            std::vector<std::size_t> sizes;
            if (convertAll(row.bytes, 64, sizes) != row.units) {
                std::printf("%s: converted wrongly\n", row.what);
                ++failures;
            }
        }
    }

    // A long line in small pieces: every piece full but for what would split a
    // surrogate pair or a CR LF, and nothing lost or doubled at the cuts.
    std::string line;
    std::u16string expected;
    for (int i = 0; i < 500; ++i) {
        line +=
            "\xF0\x9F\x87\xAA"
            "a\n\xC3\xBC";
        expected +=
            u"\U0001F1EA"
            u"a\r\n\u00FC";
    }
    for (std::size_t room : {2, 3, 4, 5, 4096}) {
        std::vector<std::size_t> sizes;
        const std::u16string all = convertAll(line, room, sizes);
        bool cutsGood = true;
        std::size_t at = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            at += sizes[i];
            const char16_t lastUnit = all[at - 1];
            const bool split = lastUnit == u'\r' || (lastUnit >= 0xD800 && lastUnit <= 0xDBFF);
            const bool underfull = i + 1 < sizes.size() && sizes[i] + 1 < room;
            cutsGood = cutsGood && !split && !underfull && sizes[i] <= room;
        }
        if (all != expected || !cutsGood) {
            std::printf("pieces of %zu units: %s\n", room,
                        all != expected ? "the text differs" : "a piece was cut badly");
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
