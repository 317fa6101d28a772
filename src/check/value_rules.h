// The check's rules for a country's values: each a pure function of a value's
// text (or its line's) and the report's reading of it, giving at most one
// fault, so that each can be tried alone (tests/value_rules_test.cpp). The
// words follow doc/glossary-et.md; every reading they state is the report's
// own, worked out by country_lines.h.
#ifndef TIHEDUS_VALUE_RULES_H
#define TIHEDUS_VALUE_RULES_H

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check/codes.h"
#include "check/level.h"
#include "check/meaning.h"
#include "check/xml.h"
#include "text/shown.h"
#include "text/utf8.h"

namespace check {

// What a rule finds: its level, where it stands (in bytes from the start of
// the value, or of the line for the line's rules) and what it says.
struct Fault {
    const char* code;  // the kind of fault, as every message names it
    Level level;
    std::size_t at;
    std::string message;
};
using Found = std::optional<Fault>;

// The C locale's white space, as the report's number reading skips it.
inline bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Where text that is no white space begins in `v` from `i` on; v.size() for none.
inline std::size_t textAfter(std::string_view v, std::size_t i) {
    while (i < v.size() && isSpace(v[i])) {
        ++i;
    }
    return i;
}

// Where text begins in `v` from `i` on that is no white space to a person
// either (a no-break space, a narrow one, ...): v.size() for none. What the
// report leaves unread after a number, but a person reads as a space.
inline std::size_t personTextAfter(std::string_view v, std::size_t i) {
    for (;;) {
        i = textAfter(v, i);
        const std::size_t n = meaning::detail::spaceAt(v, i);
        if (n == 0) {
            return i;
        }
        i += n;
    }
}

// A person's white space before the number, at `start`, that the report's
// reading does not skip (atoi skips ASCII's alone), so that it reads no
// number there: the character's code point, 0 where there is none, or
// where no number follows it.
inline char32_t spaceBeforeNumber(std::string_view v, std::size_t start) {
    const std::size_t n = meaning::detail::spaceAt(v, start);
    if (n < 2) {
        return 0;
    }
    const std::size_t at = personTextAfter(v, start);
    if (at == v.size() || !(isDigit(v[at]) || v[at] == '+' || v[at] == '-' || v[at] == ',')) {
        return 0;
    }
    return utf8::codePoint(reinterpret_cast<const unsigned char*>(v.data()) + start, n);
}

inline std::string referenced(std::string_view ref);

// The character reference XML reads at `at` (&#160;, &#x34;; not &#X, which
// XML does not know), from '&' to ';'; empty where there is none.
inline std::string_view characterReferenceAt(std::string_view v, std::size_t at) {
    if (at + 3 >= v.size() || v[at] != '&' || v[at + 1] != '#') {
        return {};
    }
    const std::size_t semicolon = v.find(';', at);
    if (semicolon == std::string_view::npos || semicolon - at > 10) {
        return {};
    }
    const std::string_view ref = v.substr(at, semicolon - at + 1);
    return referenced(ref).empty() ? std::string_view() : ref;
}

// A person's white space written as a reference before the number, at
// `start` (<rahvaarv>&#160;1,4</rahvaarv>): the reference, empty where
// there is none or no number follows it; its code point in `space`.
inline std::string_view spaceReferenceBeforeNumber(std::string_view v, std::size_t start,
                                                   char32_t& space) {
    const std::string_view ref = characterReferenceAt(v, start);
    if (ref.empty()) {
        return {};
    }
    const std::string c = referenced(ref);
    if (meaning::detail::spaceAt(c, 0) != c.size() || c.size() < 2) {
        return {};
    }
    const std::size_t at = personTextAfter(v, start + ref.size());
    if (at == v.size() || !(isDigit(v[at]) || v[at] == '+' || v[at] == '-' || v[at] == ',')) {
        return {};
    }
    space = utf8::codePoint(reinterpret_cast<const unsigned char*>(c.data()), c.size());
    return ref;
}

// The value with the reference `ref` at `at` read as its character.
inline std::string withReferenceRead(std::string_view v, std::size_t at, std::string_view ref) {
    return std::string(v.substr(0, at)) + referenced(ref) + std::string(v.substr(at + ref.size()));
}

// The message's part for such a character: what it is, and what it does;
// `written` is the reference it is written as, if it is one.
inline std::string spaceBeforeMessage(char32_t c, bool comma, std::string_view written = {}) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string point = "U+";
    for (int shift = 12; shift >= 0; shift -= 4) {
        point += digits[(c >> shift) & 15];
    }
    return ": arvu ees on märk " + point +
           (written.empty() ? std::string() : " viitena " + shown::quoted(written)) +
           ", mis pole aruande jaoks tühik, nii et aruanne " +
           (comma ? "koma ees olevat arvu" : "arvu") + " ei loe; ";
}

// A number as the value's text has it: its sign, the run of digits, and
// where each begins and ends in the value.
struct Number {
    std::size_t start;   // after leading white space: the sign or the first digit
    std::size_t digits;  // where the digits begin
    std::size_t end;     // just past the last digit
    bool minus;
    bool fits;  // the digits' value fits in 32 bits, signed
};

inline Number numberAt(std::string_view v, std::size_t from = 0) {
    Number n{};
    std::size_t i = textAfter(v, from);
    n.start = i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
        n.minus = v[i] == '-';
        ++i;
    }
    n.digits = i;
    std::uint64_t value = 0;
    for (; i < v.size() && isDigit(v[i]); ++i) {
        value = value > (std::uint64_t{1} << 32) ? value
                                                 : value * 10 + static_cast<unsigned>(v[i] - '0');
    }
    n.end = i;
    n.fits = value <= (n.minus ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1);
    return n;
}

// A number in thousands, as a message gives the report's reading of a population.
inline void appendThousands(std::string& out, std::int64_t value) {
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, written.ptr);
    if (value != 0) {
        out += " (tuhandetes)";
    }
}
inline std::string thousands(std::int64_t value) {
    std::string out;
    appendThousands(out, value);
    return out;
}

// Where digits are grouped by thousands after the number that ends at `end`:
// the length of the separator (a space, a no-break space or a narrow one)
// before three digits, 0 where there is none.
inline std::size_t groupSeparator(std::string_view v, std::size_t end) {
    std::size_t n = 0;
    if (end < v.size() && v[end] == ' ') {
        n = 1;
    } else if (v.substr(end, 2) == "\xC2\xA0") {  // data: U+00A0 in UTF-8
        n = 2;
    } else if (v.substr(end, 3) == "\xE2\x80\xAF") {  // data: U+202F in UTF-8
        n = 3;
    }
    if (n == 0 || end + n + 3 > v.size()) {
        return 0;
    }
    for (std::size_t i = end + n; i < end + n + 3; ++i) {
        if (!isDigit(v[i])) {
            return 0;
        }
    }
    return end + n + 3 == v.size() || !isDigit(v[end + n + 3]) ? n : 0;
}

// The whole number a run of digits grouped by thousands means: the digits
// from `start`, past each group separator; and where the grouping ends.
inline std::int64_t groupedValue(std::string_view v, std::size_t start, std::size_t& end) {
    std::int64_t value = 0;
    std::size_t i = start;
    for (;;) {
        while (i < v.size() && isDigit(v[i]) && value < (std::int64_t{1} << 40)) {
            value = value * 10 + (v[i] - '0');
            ++i;
        }
        const std::size_t separator = groupSeparator(v, i);
        if (separator == 0) {
            break;
        }
        i += separator;
    }
    end = i;
    return value;
}

// What a value's message needs, nearly always: made with it, the message
// grows in place instead of being copied at each part.
constexpr std::size_t messageRoom = 192;

// The population's value `v`, which the report reads as `read` thousands.
// Whether `v` is digits, then a comma and one digit when `comma`: the form
// nearly every value has, in which no rule finds anything.
inline bool plainNumber(std::string_view v, bool comma) {
    std::size_t i = 0;
    while (i < v.size() && isDigit(v[i])) {
        ++i;
    }
    if (i == 0 || i > 9) {
        return false;
    }
    return comma ? i + 2 == v.size() && v[i] == ',' && isDigit(v[i + 1]) : i == v.size();
}

// The units that may follow a number without changing what it means, as a
// person writes them after a population in millions or an area in thousands
// of km². Any other text may change it (mld, tuh, k, an exponent, km² alone):
// the check does not guess what it means.
inline bool isUnit(std::string_view text, bool population) {
    return meaning::detail::keepsTheUnit(meaning::detail::trimmed(text), population);
}

// The most a real value can be, in the file's units: the world's population
// (some 8 300 million, in thousands) and the Earth's land (148 940 thousand
// km²). A value past it was written in another unit.
constexpr std::int64_t worldPopulation = 8300000;
constexpr std::int64_t earthLand = 148940;

// A population the report reads as `read` that is past the world's.
inline Found pastTheWorld(std::string_view v, std::int64_t read) {
    if (read <= worldPopulation) {
        return std::nullopt;
    }
    return Fault{
        code::rahvaarvLiigaSuur, Level::error, 0,
        "rahvaarv " + shown::quoted(v) + ": aruanne loeb väärtuseks " + std::to_string(read) +
            " (tuhandetes), mis on rohkem kui maailma rahvaarv (8300 miljonit); rahvaarv on "
            "ilmselt kirjutatud muus ühikus kui miljonites"};
}

// An area the report reads as `read` that is past the Earth's land.
inline Found pastTheLand(std::string_view v, std::int64_t read) {
    if (read <= earthLand) {
        return std::nullopt;
    }
    return Fault{code::pindalaLiigaSuur, Level::error, 0,
                 "pindala " + shown::quoted(v) + ": aruanne loeb väärtuseks " +
                     std::to_string(read) +
                     ", mis on rohkem kui kogu Maa maismaa (148 940 tuhat km²); pindala on ilmselt "
                     "kirjutatud "
                     "muus ühikus kui tuhandetes km²"};
}

// A person's white space before the number, written as itself or as a
// reference, which the report's reading does not skip, so that it reads no
// number there: the fault, with the number that was meant where `meaningOf`
// knows it; none where no such space stands at `start`.
template <typename Shown, typename Reading>
Found spaceBeforeFault(std::string_view v, std::size_t start, bool comma, Shown shown,
                       Reading reading, meaning::Value (*meaningOf)(std::string_view)) {
    char32_t space = spaceBeforeNumber(v, start);
    std::string_view ref;
    if (space == 0 && (ref = spaceReferenceBeforeNumber(v, start, space)).empty()) {
        return std::nullopt;
    }
    const meaning::Value m =
        ref.empty() ? meaningOf(v) : meaningOf(withReferenceRead(v, start, ref));
    return Fault{code::tuhikArvuEes, Level::error, start,
                 shown() + spaceBeforeMessage(space, comma, ref) + reading() +
                     (meaning::known(m) ? ", mitte " + std::to_string(m.thousandths / 1000)
                                        : std::string())};
}

inline Found populationFault(std::string_view v, std::int64_t read) {
    if (plainNumber(v, true)) {
        return pastTheWorld(v, read);
    }
    // The message's parts, made only for a fault: most values have none.
    const auto reading = [read] {
        std::string s;
        s.reserve(64);
        s += "aruanne loeb väärtuseks ";
        appendThousands(s, read);
        return s;
    };
    // Begun with room for the whole message, which the rest is added to.
    const auto shown = [v] {
        std::string s;
        s.reserve(messageRoom);
        s += "rahvaarv „";
        shown::append(s, v);
        s += "“";
        return s;
    };
    const auto meant = [](const std::string& read) {
        const meaning::Value m = meaning::population(read);
        return meaning::known(m) ? ", mitte " + std::to_string(m.thousandths / 1000)
                                 : std::string();
    };
    const Number x = numberAt(v);
    if (x.start == v.size()) {
        return Fault{code::tuhiVaartus, Level::error, 0,
                     "rahvaarv puudub (väärtus on tühi); " + reading()};
    }
    if (x.end == x.digits) {
        if (x.start < v.size() && v[x.start] == ',' && x.start + 1 < v.size() &&
            isDigit(v[x.start + 1])) {
            return Fault{code::komaEesTuhi, Level::warning, 0,
                         shown() + ": koma ees pole numbrit; " + reading()};
        }
        if (Found f = spaceBeforeFault(v, x.start, v.find(',') != v.npos, shown, reading,
                                       meaning::population)) {
            return f;
        }
        return Fault{code::poleArv, Level::error, 0, shown() + " pole arv; " + reading()};
    }
    if (!x.fits) {
        return Fault{code::liigaSuurArv, Level::error, 0,
                     shown() + ": arv " + shown::quoted(v.substr(x.start, x.end - x.start)) +
                         " ei mahu 32 bitti; " + reading()};
    }
    if (groupSeparator(v, x.end) != 0) {
        std::size_t end;
        const std::int64_t millions = groupedValue(v, x.digits, end);
        std::int64_t meant = millions * 1000;
        if (end < v.size() && v[end] == ',') {
            const Number y = numberAt(v, end + 1);
            if (y.end > y.digits && y.end - y.digits == 1) {
                meant += 100 * (v[y.digits] - '0');
            }
        }
        return Fault{code::numbriruhm, Level::error, 0,
                     shown() + ": numbrid on rühmitatud tühikuga; " + reading() + ", mitte " +
                         std::to_string((x.minus ? -1 : 1) * meant)};
    }
    const bool comma = x.end < v.size() && v[x.end] == ',';
    std::size_t end = x.end;
    if (comma) {
        // The report reads the figure after the comma as atoi does, past white space.
        const std::size_t d0 = textAfter(v, x.end + 1);
        std::size_t d = d0;
        while (d < v.size() && isDigit(v[d])) {
            ++d;
        }
        const std::size_t decimals = d - d0;
        if (decimals == 0) {
            // A digit written as a reference (1,&#52;): a digit to XML, text to the report.
            const std::string_view ref = characterReferenceAt(v, d0);
            const std::string digit = ref.empty() ? std::string() : referenced(ref);
            if (digit.size() == 1 && isDigit(digit[0])) {
                return Fault{code::komaJarelTuhi, Level::error, 0,
                             shown() + ": koma järel on number " + digit + " viitena " +
                                 shown::quoted(ref) +
                                 ", mille aruanne loeb nii, nagu see on kirjutatud, mitte "
                                 "numbrina; " +
                                 reading() + meant(withReferenceRead(v, d0, ref))};
            }
            return Fault{code::komaJarelTuhi, Level::error, 0,
                         shown() + ": koma järel pole numbrit; " + reading()};
        }
        if (decimals > 1) {
            // A second comma or a point after the figures (1,365,884) makes
            // them digit groups of no certain meaning: no meaning is said.
            std::string meant;
            if (decimals <= 3 && (d >= v.size() || (v[d] != ',' && v[d] != '.'))) {
                std::int64_t whole = 0, fraction = 0;
                for (std::size_t i = x.digits; i < x.end; ++i) {
                    whole = whole * 10 + (v[i] - '0');
                }
                for (std::size_t i = d0; i < d; ++i) {
                    fraction = fraction * 10 + (v[i] - '0');
                }
                fraction *= decimals == 2 ? 10 : 1;
                meant = ", mitte " + std::to_string((x.minus ? -1 : 1) * (whole * 1000 + fraction));
            }
            return Fault{
                code::kumnendkohad, Level::error, 0,
                shown() + ": koma järel peab olema täpselt üks number; " + reading() + meant};
        }
        end = d;
    } else if (x.end + 1 < v.size() && v[x.end] == '.' && isDigit(v[x.end + 1])) {
        return Fault{code::arvPunkt, Level::error, 0,
                     shown() + ": kümnendkohad eraldab koma, mitte punkt; " + reading()};
    }
    if (x.minus) {
        return Fault{
            code::negatiivne, Level::error, 0,
            shown() + " on negatiivne; " + reading() +
                (comma ? ", sest miinusmärk kehtib ainult koma ees oleva arvu kohta" : "")};
    }
    // White space a person reads as such after the number (a no-break space)
    // is no text after it, and a unit may stand after that.
    if (const std::size_t rest = textAfter(v, end);
        rest < v.size() && personTextAfter(v, end) < v.size()) {
        // A comma further on still counts: the report reads the figure after
        // it, and leaves out only what comes between.
        const std::size_t later = comma ? std::string_view::npos : v.find(',', rest);
        const std::string_view unread =
            v.substr(rest, later == std::string_view::npos ? later : later - rest);
        if (unread.empty()) {
            // 84 ,7: the report reads the figure after the comma all the same.
            return Fault{code::tuhikKomaEes, Level::warning, end,
                         shown() + ": koma ees on tühik; " + reading()};
        }
        const bool unit = later == std::string_view::npos && isUnit(unread, true);
        return Fault{unit ? code::uhik : code::tekstArvuJarel, unit ? Level::warning : Level::error,
                     unit ? personTextAfter(v, end) : rest,
                     shown() + ": " + reading() + " ega arvesta arvule järgnevat teksti " +
                         shown::quoted(unit ? meaning::detail::trimmed(unread) : unread) +
                         (unit ? "" : ", mis võib arvu tähendust muuta")};
    }
    if (const Found past = pastTheWorld(v, read)) {
        return past;
    }
    if (!comma) {
        return Fault{code::komata, Level::warning, 0,
                     shown() +
                         " on komata; aruanne loeb selle täisarvuna miljonites ehk väärtuseks " +
                         thousands(read)};
    }
    return std::nullopt;
}

// The area's value `v`, which the report reads as `read`.
inline Found areaFault(std::string_view v, std::int32_t read) {
    if (plainNumber(v, false)) {
        return pastTheLand(v, read);
    }
    const auto reading = [read] { return "aruanne loeb väärtuseks " + std::to_string(read); };
    // Begun with room for the whole message, which the rest is added to.
    const auto shown = [v] {
        std::string s;
        s.reserve(messageRoom);
        s += "pindala „";
        shown::append(s, v);
        s += "“";
        return s;
    };
    const Number n = numberAt(v);
    if (n.start == v.size()) {
        return Fault{code::tuhiVaartus, Level::error, 0,
                     "pindala puudub (väärtus on tühi); " + reading()};
    }
    if (n.end == n.digits) {
        if (Found f = spaceBeforeFault(v, n.start, false, shown, reading, meaning::area)) {
            return f;
        }
        return Fault{code::poleArv, Level::error, 0, shown() + " pole arv; " + reading()};
    }
    if (!n.fits) {
        return Fault{code::liigaSuurArv, Level::error, 0,
                     shown() + " ei mahu 32 bitti; " + reading()};
    }
    if (groupSeparator(v, n.end) != 0) {
        std::size_t end;
        const std::int64_t meant = groupedValue(v, n.digits, end);
        return Fault{code::numbriruhm, Level::error, 0,
                     shown() + ": numbrid on rühmitatud tühikuga; " + reading() + ", mitte " +
                         std::to_string((n.minus ? -1 : 1) * meant)};
    }
    if (n.end + 1 < v.size() && (v[n.end] == '.' || v[n.end] == ',') && isDigit(v[n.end + 1])) {
        // 357,0 and 357.0 are whole: read as meant, if outside the layout.
        std::size_t zeros = n.end + 1;
        while (zeros < v.size() && v[zeros] == '0') {
            ++zeros;
        }
        if (textAfter(v, zeros) == v.size() && !n.minus) {
            return Fault{code::taisarvKomaga, Level::warning, 0,
                         shown() + " on kirjutatud komakohtadega, kuid on täisarv; " + reading()};
        }
        return Fault{code::poleTaisarv, Level::error, 0, shown() + " pole täisarv; " + reading()};
    }
    if (n.minus && read != 0) {
        return Fault{code::negatiivne, Level::error, 0, shown() + " on negatiivne; " + reading()};
    }
    if (const std::size_t rest = textAfter(v, n.end);
        rest < v.size() && personTextAfter(v, n.end) < v.size()) {
        const bool unit = isUnit(v.substr(rest), false);
        const std::size_t at = unit ? personTextAfter(v, n.end) : rest;
        return Fault{
            unit ? code::uhik : code::tekstArvuJarel, unit ? Level::warning : Level::error, at,
            shown() + ": " + reading() + " ega arvesta arvule järgnevat teksti " +
                shown::quoted(unit ? meaning::detail::trimmed(v.substr(at)) : v.substr(rest)) +
                (unit ? "" : ", mis võib arvu tähendust muuta")};
    }
    return pastTheLand(v, read);
}

// An area of 0 that is written so, whose density the report divides by 0:
// what it prints for the country `nimi`, of population `rahvaarv`.
inline Found zeroAreaNote(std::int32_t pindala, std::int64_t rahvaarv, std::string_view nimi) {
    if (pindala != 0) {
        return std::nullopt;
    }
    const std::string density = rahvaarv > 0 ? "inf" : rahvaarv < 0 ? "-inf" : "nan";
    const std::string deviation = rahvaarv == 0 ? "nan" : "inf";
    const std::string country = "pindala on 0: riigi " + shown::quoted(nimi) + " tihedus";
    return Fault{code::pindalaNull, Level::note, 0,
                 density == deviation
                     ? country + " ja kõrvalekalle on aruandes " + density
                     : country + " on aruandes " + density + " ja kõrvalekalle " + deviation};
}

// What a character or entity reference (&amp;, &#252;, &#xFC;) stands for,
// as UTF-8; empty for one that is not a reference. `ref` runs from '&' to
// ';'. As the XML reader reads it, so that a rule never calls a reference
// what XML does not read as one (&#XFC;, &nbsp;, &#1;).
inline std::string referenced(std::string_view ref) { return xml::Reader::referenced(ref); }

// The code page the names that are not UTF-8 were most likely written in,
// told by the bytes an Estonian name's letters take there: õ, ä, ö and ü are
// the same byte in all four, š and ž are not. Each such name adds what its
// bytes tell.
class CodePage {
public:
    void add(std::string_view v) {
        for (const char c : v) {
            switch (static_cast<unsigned char>(c)) {
                case 0xF0:
                case 0xFE:
                case 0xD0:
                case 0xDE:  // š ž Š Ž in Windows-1257
                    baltic_ = true;
                    break;
                case 0xA8:
                case 0xB8:
                case 0xA6:
                case 0xB4:  // in ISO-8859-15
                    latin9_ = true;
                    break;
                case 0x9A:
                case 0x9E:
                case 0x8A:
                case 0x8E:  // in Windows-1252
                    windows_ = true;
                    break;
                case 0xF5:
                case 0xE4:
                case 0xF6:
                case 0xFC:  // õ ä ö ü in all of them
                case 0xD5:
                case 0xC4:
                case 0xD6:
                case 0xDC:
                    shared_ = true;
                    break;
                default:
                    other_ = other_ || static_cast<unsigned char>(c) >= 0x80;
            }
        }
    }
    // The likely code page, or nullptr where the bytes fit none, or more
    // than one by their š and ž.
    const char* likely() const {
        if (other_ || baltic_ + latin9_ + windows_ > 1) {
            return nullptr;
        }
        return baltic_    ? "Windows-1257 või ISO-8859-13"
               : latin9_  ? "ISO-8859-15"
               : windows_ ? "Windows-1252"
               : shared_  ? "Windows-1257, ISO-8859-13, ISO-8859-15 või Windows-1252"
                          : nullptr;
    }

private:
    bool baltic_ = false, latin9_ = false, windows_ = false, shared_ = false, other_ = false;
};

// Where the name `v` stops being UTF-8, in bytes from its start; npos where
// it is UTF-8 throughout.
inline std::size_t firstNotUtf8(std::string_view v) {
    const auto* const start = reinterpret_cast<const unsigned char*>(v.data());
    const auto* const end = start + v.size();
    for (const auto* p = start; p < end;) {
        const utf8::Sequence sequence = utf8::next(p, end);
        if (!sequence.wellFormed) {
            return static_cast<std::size_t>(p - start);
        }
        p += sequence.length;
    }
    return std::string_view::npos;
}

// What the check says, once a file, of its first name `v` that is not UTF-8:
// the text report keeps the bytes, every other form puts U+FFFD for each
// ill-formed sequence, so the forms' names differ from the report's.
inline std::string encodingMessage(std::string_view v, const char* codePage) {
    return "nimi " + shown::quoted(v) +
           " pole UTF-8: tekstiaruanne kirjutab selle baidid nii, nagu need on, vormingud csv, "
           "json, jsonl ja html aga iga vigase baidijada asemel märgi U+FFFD" +
           (codePage != nullptr ? std::string("; fail on ilmselt koodilehel ") + codePage
                                : std::string()) +
           " (teade ainult esimese sellise nime kohta)";
}

// The name `v`: a character or entity reference in it is printed by the
// report as it is written, where an XML reader would read the character.
inline Found nameFault(std::string_view v) {
    for (std::size_t amp = v.find('&'); amp != std::string_view::npos; amp = v.find('&', amp + 1)) {
        const std::size_t semicolon = v.find(';', amp);
        if (semicolon == std::string_view::npos || semicolon - amp > 10) {
            continue;
        }
        const std::string_view ref = v.substr(amp, semicolon - amp + 1);
        const std::string meant = referenced(ref);
        if (meant.size() == 1 && static_cast<unsigned char>(meant[0]) < 0x20 && meant[0] != '\t') {
            // A line end (&#10;, &#13;): a name no line of the listing holds.
            return Fault{code::juhtmarkViitena, Level::error, amp,
                         "nimi " + shown::quoted(v) + ": XML-i järgi on nimes juhtmärk " +
                             shown::quoted(meant) + ", aruanne kirjutab aga viite " +
                             shown::quoted(ref) + " nii, nagu see on kirjutatud"};
        }
        if (!meant.empty()) {
            return Fault{code::viideNimes, Level::warning, amp,
                         "nimi " + shown::quoted(v) + ": aruanne kirjutab viite " +
                             shown::quoted(ref) + " nii, nagu see on kirjutatud, mitte märgina " +
                             shown::quoted(meant)};
        }
    }
    return std::nullopt;
}

// A value line `line` whose value the report reads as `value`, `what` naming
// the line („nime real“): markup inside the value, which the report does not
// read as XML does (a CDATA section, a comment, a processing instruction), an
// attribute whose value holds '>', no tags at all, or no closing tag (an
// error where the file ends on the line, `lastOfFile`). `at` counts from the
// line's start.
inline Found valueLineFault(std::string_view line, std::string_view value, const char* what,
                            bool lastOfFile = false) {
    // The value begins after the line's first '>', or at its start where it has none.
    const bool tagged = value.data() > line.data();
    const std::size_t gt = tagged ? static_cast<std::size_t>(value.data() - line.data()) - 1 : 0;
    if (!tagged && line.find('>') == std::string_view::npos) {
        std::size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) {
            ++first;
        }
        return Fault{code::margendidPuudu, Level::error, first == line.size() ? 0 : first,
                     std::string(what) + " pole märgendeid; aruanne loeb väärtuseks kogu rea " +
                         shown::quoted(value)};
    }
    // An opening tag whose attribute's quotes are still open at the first
    // '>'. An apostrophe between double quotes is part of the value
    // (en="Cote d'Ivoire"), and a quote between apostrophes.
    const std::string_view tag = line.substr(0, gt);
    char open = 0;
    for (const char c : tag) {
        if (open == 0 && (c == '"' || c == '\'')) {
            open = c;
        } else if (c == open) {
            open = 0;
        }
    }
    if (open != 0) {
        return Fault{code::atribuudisGt, Level::error, gt,
                     std::string(what) +
                         " on märgendi atribuudis märk >; aruanne loeb väärtuseks " +
                         shown::quoted(value)};
    }
    const std::size_t valueEnd =
        static_cast<std::size_t>(value.data() - line.data()) + value.size();
    const std::string_view rest = line.substr(valueEnd);
    if (rest.size() >= 2 && rest[0] == '<' && rest[1] == '/') {
        return std::nullopt;  // the closing tag right after the value, as nearly always
    }
    struct Markup {
        const char* start;
        const char* end;  // nullptr: what follows it is text to XML
        const char* name;
    };
    static constexpr Markup markup[] = {{"<![CDATA[", nullptr, "CDATA-lõik"},
                                        {"<!--", "-->", "kommentaar"},
                                        {"<?", "?>", "töötlemiskorraldus"}};
    // Comments and processing instructions between the value and its closing
    // tag: XML reads the value the report reads, so nothing is misread.
    for (std::string_view after = rest;;) {
        const Markup* skipped = nullptr;
        for (const Markup& m : markup) {
            if (m.end != nullptr && after.substr(0, std::string_view(m.start).size()) == m.start) {
                skipped = &m;
            }
        }
        if (skipped == nullptr) {
            if (after != rest && after.size() >= 2 && after[0] == '<' && after[1] == '/') {
                return std::nullopt;
            }
            break;
        }
        const std::size_t close = after.find(skipped->end, std::string_view(skipped->start).size());
        if (close == std::string_view::npos) {
            break;
        }
        after.remove_prefix(close + std::string_view(skipped->end).size());
    }
    for (const auto& m : markup) {
        if (rest.substr(0, std::string_view(m.start).size()) == m.start) {
            return Fault{code::margistusVaartuses, Level::error, valueEnd,
                         std::string(what) + " on väärtuses " + m.name +
                             "; aruanne ei tõlgenda XML-i ja loeb väärtuseks " +
                             (value.empty() ? std::string("tühja teksti") : shown::quoted(value))};
        }
    }
    if (rest.empty() && !(tag.size() >= 1 && tag.back() == '/')) {
        // Where the file ends on this line, the value may have been cut with it.
        if (lastOfFile) {
            return Fault{code::failKatkeb, Level::error, line.size(),
                         std::string(what) +
                             " puudub lõpumärgend ja fail lõpeb siin; aruanne loeb väärtuse rea "
                             "lõpuni, kuid see võib olla pooleli"};
        }
        return Fault{code::lopumargendPuudu, Level::warning, line.size(),
                     std::string(what) + " puudub lõpumärgend; aruanne loeb väärtuse rea lõpuni"};
    }
    return std::nullopt;
}

}  // namespace check

#endif
