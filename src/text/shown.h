// Text from outside (a value from the data file, a file name, an option) as a
// terminal can show it without being driven or misled by it.
#ifndef TIHEDUS_SHOWN_H
#define TIHEDUS_SHOWN_H

#include <cstddef>
#include <string>
#include <string_view>

#include "text/utf8.h"

namespace shown {

// How much of a value a message quotes, in characters; the rest is cut.
constexpr std::size_t quotedMost = 40;

// The characters that reorder or hide the text around them, which shown
// could make a line read otherwise than it is: every one of Unicode's
// Bidi_Control characters (the marks, embeddings, overrides and isolates,
// the Arabic letter mark among them) and the Default_Ignorable_Code_Points
// that show nothing (the soft hyphen, the zero-width ones, the word joiner
// and the invisible operators, the fillers, the byte-order mark, the tag
// characters). The variation selectors U+FE00 to U+FE0F are not among them:
// the forms keep them, as a name's readers want its emoji as they are, and
// only text shown on a terminal escapes them (escapedWhenShown).
struct Range {
    char32_t first, last;
};
constexpr Range reorderingOrHiding[] = {
    {0x00AD, 0x00AD},    // soft hyphen
    {0x034F, 0x034F},    // combining grapheme joiner
    {0x061C, 0x061C},    // Arabic letter mark
    {0x115F, 0x1160},    // Hangul fillers
    {0x17B4, 0x17B5},    // Khmer inherent vowels
    {0x180B, 0x180F},    // Mongolian free variation selectors and vowel separator
    {0x200B, 0x200F},    // zero width space, non-joiner, joiner; left-to-right, right-to-left marks
    {0x202A, 0x202E},    // embeddings and overrides
    {0x2060, 0x206F},    // word joiner, invisible operators, isolates, deprecated format characters
    {0x3164, 0x3164},    // Hangul filler
    {0xFEFF, 0xFEFF},    // byte-order mark, zero width no-break space
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xFFF0, 0xFFF8},    // unassigned, default ignorable
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol format controls
    {0xE0000, 0xE0FFF},  // tag characters and the rest of the plane's ignorables
};

// Whether a character reorders or hides the text around it.
constexpr bool reordersOrHides(char32_t c) {
    for (const Range& range : reorderingOrHiding) {
        if (c >= range.first && c <= range.last) {
            return true;
        }
    }
    return false;
}

// Whether a character is escaped in text shown on a terminal: one that
// reorders or hides text; a variation selector (U+E0100 to U+E01EF lie
// among the plane's ignorables above), which shows nothing where the
// character before it has no such variant, so that two names that look alike
// differ; and the line and paragraph separators, which a terminal shows as a
// break, as nothing or as a box.
constexpr bool escapedWhenShown(char32_t c) {
    return reordersOrHides(c) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x2028 || c == 0x2029;
}

// Appends `c` as a JSON-style escape, \uNNNN in lower-case hex; past U+FFFF
// as the two escapes of its UTF-16 surrogate pair, as JSON writes it.
inline void appendEscaped(std::string& out, char32_t c) {
    static constexpr char hex[] = "0123456789abcdef";
    if (c > 0xFFFF) {
        appendEscaped(out, 0xD800 + ((c - 0x10000) >> 10));
        appendEscaped(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
        return;
    }
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hex[(c >> shift) & 0xF];
    }
}

// A backslash is doubled in a value, so that no escape can be forged; in a
// name (a file's, an option's) only where the next character would make it
// read as one of the escapes written here, so that a Windows path keeps its
// backslashes as they are.
enum class Backslashes { doubled, whereAmbiguous };

// `text` with control characters (C0, DEL and the C1 ones, which a terminal
// may take for commands) and bytes that are not UTF-8 as \xNN (\t, \r, \n for
// those three), and the characters that reorder or hide text, the variation
// selectors and U+2028, U+2029 as \uNNNN; past `most` characters cut with an
// ellipsis.
inline void append(std::string& out, std::string_view text, std::size_t most = quotedMost,
                   Backslashes backslashes = Backslashes::doubled) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    for (std::size_t count = 0; p < end; ++count) {
        if (count == most) {
            out += "…";
            return;
        }
        const utf8::Sequence sequence = utf8::next(p, end);
        const std::size_t n = sequence.length;
        const bool c1 = n == 2 && p[0] == 0xC2 && p[1] < 0xA0;
        if (!sequence.wellFormed || c1 || *p < 0x20 || *p == 0x7F) {
            for (std::size_t i = 0; i < (c1 ? 2 : 1); ++i, ++p) {
                const unsigned char b = *p;
                if (b == '\t') {
                    out += "\\t";
                } else if (b == '\r') {
                    out += "\\r";
                } else if (b == '\n') {
                    out += "\\n";
                } else {
                    out += "\\x";
                    out += hex[b >> 4];
                    out += hex[b & 15];
                }
            }
            continue;
        }
        const char32_t c = utf8::codePoint(p, n);
        if (escapedWhenShown(c)) {
            appendEscaped(out, c);
            p += n;
            continue;
        }
        if (*p == '\\') {
            const char next = p + 1 < end ? static_cast<char>(p[1]) : '\0';
            const bool ambiguous = next == 'x' || next == 'u' || next == 't' || next == 'r' ||
                                   next == 'n' || next == '\\';
            if (backslashes == Backslashes::doubled || ambiguous) {
                out += '\\';
            }
        }
        out.append(reinterpret_cast<const char*>(p), n);
        p += n;
    }
}

// „text“, shown safely and cut, as a message quotes a value.
inline std::string quoted(std::string_view text) {
    std::string out = "„";
    append(out, text);
    out += "“";
    return out;
}

// A name given to the program (a file, an option), shown safely and whole.
inline std::string name(std::string_view text) {
    std::string out;
    append(out, text, std::string::npos, Backslashes::whereAmbiguous);
    return out;
}

}  // namespace shown

#endif
