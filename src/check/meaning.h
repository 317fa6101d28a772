// What a data file means, as a person reads it: a value's number only where
// its form leaves no doubt, and what the report would print for a country
// and for the list if it read them so. The check holds the report's own
// printing (tally.h, numbers.h) to this, country by country.
#ifndef TIHEDUS_MEANING_H
#define TIHEDUS_MEANING_H

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "report/numbers.h"

namespace meaning {

// How certain a value's reading is.
enum class Certainty {
    plain,    // the documented form
    spelt,    // another spelling whose meaning is certain (,5; 357.0; a unit that keeps it)
    unknown,  // no form whose meaning is known: any reading of it is a guess
    empty,    // nothing but white space
};

// A population in thousands, as a numerator over 1000 where it has more
// decimals than thousands hold; an area in thousands of km².
struct Value {
    Certainty certainty = Certainty::unknown;
    std::int64_t thousandths = 0;  // the value times 1000, in its unit's thousandths
    bool unit = false;             // the text says its unit after the number (1,3 mln)
};

namespace detail {

// XML's white space: a value's text is read between it.
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A person's white space at `i`, its length in bytes (0 for none): XML's, and
// what typography puts around a number or between it and its unit, which
// a person reads as a space (1,3 mln with a no-break space, 84,7 mln with a
// narrow one): U+00A0, U+2002 to U+200A, U+202F, U+3000, and the word
// joiner U+2060, which shows nothing. Each in UTF-8.
inline std::size_t spaceAt(std::string_view v, std::size_t i) {
    if (i >= v.size()) {
        return 0;
    }
    if (static_cast<unsigned char>(v[i]) < 0x80) {  // as nearly every byte of a value
        return isSpace(v[i]) ? 1 : 0;
    }
    const std::string_view rest = v.substr(i);
    if (rest.substr(0, 2) == "\xC2\xA0") {
        return 2;
    }
    if (rest.size() < 3) {
        return 0;
    }
    const auto b1 = static_cast<unsigned char>(rest[1]);
    const auto b2 = static_cast<unsigned char>(rest[2]);
    if (rest[0] == '\xE2') {
        const bool general = b1 == 0x80 && ((b2 >= 0x82 && b2 <= 0x8A) || b2 == 0xAF);
        const bool joiner = b1 == 0x81 && b2 == 0xA0;
        return general || joiner ? 3 : 0;
    }
    return rest[0] == '\xE3' && b1 == 0x80 && b2 == 0x80 ? 3 : 0;
}

// The length of a person's white space that ends just before `end`; 0 for none.
inline std::size_t spaceBefore(std::string_view v, std::size_t end) {
    if (end == 0) {
        return 0;
    }
    if (static_cast<unsigned char>(v[end - 1]) < 0x80) {
        return isSpace(v[end - 1]) ? 1 : 0;
    }
    for (std::size_t n = 2; n <= 3 && n <= end; ++n) {
        if (spaceAt(v, end - n) == n) {
            return n;
        }
    }
    return 0;
}

inline std::string_view trimmed(std::string_view v) {
    while (const std::size_t n = spaceAt(v, 0)) {
        v.remove_prefix(n);
    }
    while (const std::size_t n = spaceBefore(v, v.size())) {
        v.remove_suffix(n);
    }
    return v;
}

// A unit after a number that keeps its meaning, as a person writes it after
// a population in millions or an area in thousands of km²: whatever else
// follows a number may change it (mld, tuh, k, km² alone, an exponent).
inline constexpr std::string_view populationUnits[] = {
    "mln",         "mln.",         "milj",         "milj.",         "miljonit",
    "mln inimest", "mln. inimest", "milj inimest", "milj. inimest", "miljonit inimest"};
inline constexpr std::string_view areaUnits[] = {"tuh km²", "tuh. km²", "tuhat km²",
                                                 "tuh km2", "tuh. km2", "tuhat km2"};

// Whether `text`, from `at`, begins with `unit`, each space in the unit
// written in the text as any run of a person's white space and each letter
// in either case (Mln, TUH KM²); where it does, `at` is moved past it.
inline bool unitAt(std::string_view text, std::size_t& at, std::string_view unit) {
    std::size_t i = at;
    for (const char c : unit) {
        if (c == ' ') {
            const std::size_t start = i;
            while (const std::size_t n = spaceAt(text, i)) {
                i += n;
            }
            if (i == start) {
                return false;
            }
        } else if (i < text.size() &&
                   (text[i] >= 'A' && text[i] <= 'Z' ? text[i] - 'A' + 'a' : text[i]) == c) {
            ++i;
        } else {
            return false;
        }
    }
    at = i;
    return true;
}

// Whether `text` is a unit that keeps the meaning, and nothing else.
inline bool keepsTheUnit(std::string_view text, bool population) {
    const std::string_view* begin =
        population ? std::begin(populationUnits) : std::begin(areaUnits);
    const std::string_view* end = population ? std::end(populationUnits) : std::end(areaUnits);
    for (const std::string_view* unit = begin; unit != end; ++unit) {
        std::size_t at = 0;
        if (unitAt(text, at, *unit) && at == text.size()) {
            return true;
        }
    }
    return false;
}

// Digits from `i` on, at most `most` of them (past that a value is no real
// one, and is not read): their value and how many there were. Leading
// zeros are read past and not counted where `zeros` says so, as atoi reads
// them: an area written after 20 zeros is the area.
inline std::size_t digitsAt(std::string_view v, std::size_t i, std::int64_t& value,
                            std::size_t most, bool zeros = false) {
    const std::size_t first = i;
    while (zeros && i + 1 < v.size() && v[i] == '0' && isDigit(v[i + 1])) {
        ++i;
    }
    const std::size_t start = i;
    value = 0;
    while (i < v.size() && isDigit(v[i]) && i - start < most) {
        value = value * 10 + (v[i] - '0');
        ++i;
    }
    return i < v.size() && isDigit(v[i]) ? 0 : i - first;
}

// Takes a unit that keeps the meaning off the end of `v`, after a person's
// white space or right after the number (5,3mln), and says whether there
// was one.
inline bool withoutUnit(std::string_view& v, bool population) {
    const std::string_view* begin =
        population ? std::begin(populationUnits) : std::begin(areaUnits);
    const std::string_view* end = population ? std::end(populationUnits) : std::end(areaUnits);
    // A unit begins with a letter: at the first byte past the number and
    // the white space after it. What stands before is the number's to read.
    std::size_t from = 0;
    while (from < v.size()) {
        const char c = v[from];
        if (isDigit(c) || c == ',' || c == '.' || c == '-' || c == '+') {
            ++from;
            continue;
        }
        const std::size_t space = spaceAt(v, from);
        if (space == 0) {
            break;
        }
        from += space;
    }
    if (from == 0 || from == v.size()) {
        return false;
    }
    for (const std::string_view* unit = begin; unit != end; ++unit) {
        std::size_t at = from;
        if (unitAt(v, at, *unit) && at == v.size()) {
            v = trimmed(v.substr(0, from));
            return true;
        }
    }
    return false;
}

}  // namespace detail

// A population, written in millions with a decimal comma: an optional minus,
// digits, and a comma and digits. Certain besides: no whole part (,5), a
// space after the comma or before it (84, 7 and 84 ,7), a plus (+2,8),
// leading zeros, a person's white space around the number, and a unit that
// says millions after it or right after the number (5,3 mln, 5,3mln).
// A value of more than three decimals is no count of thousands, and is kept
// in thousandths.
inline Value population(std::string_view text) {
    using namespace detail;
    std::string_view v = trimmed(text);
    Value out;
    if (v.empty()) {
        out.certainty = Certainty::empty;
        return out;
    }
    bool spelt = out.unit = withoutUnit(v, true);
    std::size_t i = 0;
    const bool minus = !v.empty() && v[0] == '-';
    const bool plus = !v.empty() && v[0] == '+';  // +2,8, as atoi reads it
    i += minus || plus;
    std::int64_t whole = 0;
    const std::size_t wholeDigits = digitsAt(v, i, whole, 12, true);
    spelt = spelt || plus || (wholeDigits > 1 && v[i] == '0');
    i += wholeDigits;
    std::int64_t fraction = 0;
    std::size_t decimals = 0;
    if (wholeDigits != 0 && i + 1 < v.size() && v[i] == ' ' && v[i + 1] == ',') {  // 84 ,7
        ++i;
        spelt = true;
    }
    if (i < v.size() && v[i] == ',') {
        ++i;
        if (i < v.size() && v[i] == ' ') {  // 84, 7
            ++i;
            spelt = true;
        }
        decimals = digitsAt(v, i, fraction, 6);
        i += decimals;
        if (decimals == 0) {
            return out;
        }
        spelt = spelt || wholeDigits == 0;
    } else if (wholeDigits == 0) {
        return out;
    }
    if (plus && wholeDigits == 0) {
        return out;  // +,5: a sign before no number
    }
    if (i != v.size()) {
        return out;
    }
    // In thousandths of a thousand: millions times 10^6, the decimals scaled to six places.
    std::int64_t scale = 1;
    for (std::size_t d = decimals; d < 6; ++d) {
        scale *= 10;
    }
    out.thousandths = (whole * 1000000 + fraction * scale) * (minus ? -1 : 1);
    out.certainty = spelt ? Certainty::spelt : Certainty::plain;
    return out;
}

// An area, in whole thousands of km²: an optional minus and digits. Certain
// besides: a whole number written with decimals that are all 0 (357,0 and
// 357.0), a plus, leading zeros, a person's white space around the number,
// and a unit that says thousands of km².
inline Value area(std::string_view text) {
    using namespace detail;
    std::string_view v = trimmed(text);
    Value out;
    if (v.empty()) {
        out.certainty = Certainty::empty;
        return out;
    }
    bool spelt = out.unit = withoutUnit(v, false);
    std::size_t i = 0;
    const bool minus = !v.empty() && v[0] == '-';
    const bool plus = !v.empty() && v[0] == '+';
    i += minus || plus;
    std::int64_t whole = 0;
    const std::size_t digits = digitsAt(v, i, whole, 12, true);
    if (digits == 0) {
        return out;
    }
    spelt = spelt || plus || (digits > 1 && v[i] == '0');
    i += digits;
    if (i < v.size() && (v[i] == ',' || v[i] == '.') && i + 1 < v.size()) {
        ++i;
        while (i < v.size() && v[i] == '0') {
            ++i;
        }
        spelt = true;
    }
    if (i != v.size()) {
        return out;
    }
    out.thousandths = whole * 1000 * (minus ? -1 : 1);
    out.certainty = spelt ? Certainty::spelt : Certainty::plain;
    return out;
}

// Whether a value is read: certain, and not empty.
inline bool known(const Value& v) {
    return v.certainty == Certainty::plain || v.certainty == Certainty::spelt;
}

// The value as the report's arithmetic takes it: a population in thousands,
// an area whole; false where the value has a fraction of that unit, which
// the report's reading never has.
inline bool whole(const Value& v, std::int64_t& out) {
    out = v.thousandths / 1000;
    return v.thousandths % 1000 == 0;
}

// The density a country of these values has, printed as the report prints
// it: its own arithmetic where the values are ones it can hold, else the
// quotient rounded once to a float.
inline std::string density(const Value& rahvaarv, const Value& pindala) {
    std::int64_t thousands = 0, area = 0;
    float d;
    const bool areaFits = whole(pindala, area) && area >= INT32_MIN && area <= INT32_MAX;
    if (whole(rahvaarv, thousands) && areaFits && thousands > -(std::int64_t{1} << 42) &&
        thousands < (std::int64_t{1} << 42)) {
        d = quotient(static_cast<std::int64_t>(counted(thousands)),
                     static_cast<std::int32_t>(area));
    } else {
        d = static_cast<float>(static_cast<double>(rahvaarv.thousandths) /
                               static_cast<double>(pindala.thousandths));
    }
    char text[maxNumberLength];
    return std::string(text, formatNumber(text, d, 2));
}

}  // namespace meaning

#endif
