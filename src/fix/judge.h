// tihedus --fix: each country of the source judged as the check reads its
// meaning (comparison.h), rounded to what the layout holds, and kept to be
// written; or, where its meaning is not known or the layout cannot carry it,
// said as an error, so that nothing is written.
#ifndef TIHEDUS_FIX_JUDGE_H
#define TIHEDUS_FIX_JUDGE_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check/codes.h"
#include "check/comparison.h"
#include "check/diagnostic.h"
#include "check/meaning.h"
#include "check/value_rules.h"
#include "fix/kept.h"
#include "text/shown.h"
#include "text/utf8.h"

namespace fix {

// What keeps a name from the layout, or null where it can be written as it
// is: the report prints the text between a line's first '>' and the next
// '<', byte for byte, and the check reads the line as XML, so a name in the
// layout holds no markup character, no line end, no control character (which
// the check says redraws the terminal) and nothing that is not XML's text.
inline const char* unwritable(std::string_view name) {
    const auto* p = reinterpret_cast<const unsigned char*>(name.data());
    const auto* const end = p + name.size();
    while (p < end) {
        if (*p >= 0x20 && *p < 0x7F) {  // as nearly every byte of a name
            if (*p == '<') {
                return "märk „<“, mis aruande jaoks lõpetab nime";
            }
            if (*p == '&') {
                return "märk „&“, mille aruanne kirjutaks viitena („&amp;“)";
            }
            if (*p == ']' && end - p >= 3 && p[1] == ']' && p[2] == '>') {
                return "järjend „]]>“, mis XML-i tekstis olla ei saa";
            }
            ++p;
            continue;
        }
        const utf8::Sequence sequence = utf8::next(p, end);
        if (!sequence.wellFormed) {
            return "baite, mis pole UTF-8";
        }
        const char32_t c = utf8::codePoint(p, sequence.length);
        if (c == '\n' || c == '\r') {
            return "reavahetus, mida aruanne nimes ei loe";
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            return "juhtmärk, mille aruanne kirjutaks muutmata kujul";
        }
        if (c == 0xFFFE || c == 0xFFFF) {
            return "märk, mis XML-i tekstis olla ei saa";
        }
        p += sequence.length;
    }
    return nullptr;
}

// A value rounded to the nearest multiple of `unit`, a tie away from zero.
inline std::int64_t rounded(std::int64_t value, std::int64_t unit) {
    const std::int64_t half = unit / 2;
    return value >= 0 ? (value + half) / unit : -((-value + half) / unit);
}

// The same of a value a unit's factor has made inexact (thousandths of sq mi
// in km²): rounded once, from the product, not from the whole thousandths
// it was rounded to first (193 sq mi, 499.87 km², is 0 thousand km², not a
// tie). The product is within a few units of its last place of the exact
// one, so a quotient within a billionth of a half is a tie.
inline std::int64_t rounded(double value, std::int64_t exactValue, std::int64_t unit) {
    if (static_cast<double>(exactValue) == value) {
        return rounded(exactValue, unit);
    }
    const double q = std::fabs(value) / static_cast<double>(unit);
    const double whole = std::floor(q);
    const double n = q - whole >= 0.5 - 1e-9 ? whole + 1 : whole;
    return static_cast<std::int64_t>(value < 0 ? -n : n);
}

// A population in hundreds of thousands as the layout writes it: 84,7.
inline std::string populationText(std::int64_t hundreds) {
    return std::to_string(hundreds / 10) + ',' + std::to_string(hundreds % 10);
}

class Judge {
public:
    explicit Judge(check::Reporter& reporter) : reporter_(reporter) {}

    // One country of the source. `integers`: its numbers come from the
    // program's own forms, a population in thousands and an area, both
    // written as whole numbers, each in its unit (the caller has given the
    // population's scale), and any other form of them is unknown.
    void country(const check::MeantCountry& meant, bool integers = false) {
        using check::Value;
        ++countries_;
        integers_ = integers;
        if (meant.outerLine != 0) {
            failed_ = true;
            error(meant.innerAt,
                  "siin algab riik, mis on real " + std::to_string(meant.outerLine) +
                      " algava riigi sees, nii et parandus ei saa teada, millised väärtused on "
                      "kumma riigi omad ja mis järjekorras riigid on",
                  check::code::riikRiigis);
            return;
        }
        const check::ReadCountry none;
        const check::Verdict verdict = check::compare(meant, none);
        bool ok = name(meant);
        ok = number(meant, Value::population, verdict.rahvaarv, integers) && ok;
        ok = number(meant, Value::area, verdict.pindala, integers) && ok;
        if (!ok) {
            failed_ = true;
            return;
        }
        // The nearest the layout holds: a population in hundreds of
        // thousands of persons, an area in thousands of km².
        const std::int64_t hundreds =
            rounded(verdict.rahvaarvExact, verdict.rahvaarv.thousandths, 100000);
        const std::int64_t area = rounded(verdict.pindalaExact, verdict.pindala.thousandths, 1000);
        check::ReadCountry written;
        written.rahvaarv = hundreds * 100;
        written.pindala = static_cast<std::int32_t>(area);
        const bool populationRounded =
            static_cast<double>(hundreds * 100000) != verdict.rahvaarvExact;
        const bool areaRounded = static_cast<double>(area * 1000) != verdict.pindalaExact;
        if (populationRounded || areaRounded) {
            const std::string printed = check::printedDensity(written);
            const std::string meantDensity =
                verdict.meant.empty() ? meaning::density(verdict.rahvaarv, verdict.pindala)
                                      : verdict.meant;
            if (printed != meantDensity) {
                sayRounding(meant, populationRounded, areaRounded, populationText(hundreds),
                            std::to_string(area), printed, meantDensity);
            }
        }
        if (!failed_) {
            kept_.add(meant.of(Value::name).text, static_cast<std::int32_t>(hundreds),
                      written.pindala);
        }
    }

    // A country read in the common shape, its values plain: as the layout
    // writes it, with nothing to say.
    void plain(std::string_view name, std::int32_t hundreds, std::int32_t area) {
        ++countries_;
        if (!failed_) {
            kept_.add(name, hundreds, area);
        }
    }

    // Where no country can be written: the file's meaning unknown past a
    // place, or what it holds not a list at all.
    void fail(check::Level level, xml::Position at, std::string message, const char* code) {
        failed_ = failed_ || level == check::Level::error;
        reporter_.say({level, at.line, at.column, std::move(message), code});
    }

    bool failed() const { return failed_; }
    std::size_t countries() const { return countries_; }
    const Kept& kept() const { return kept_; }

private:
    static const char* stem(check::Value v) {
        return v == check::Value::name         ? "nimi"
               : v == check::Value::population ? "rahvaarv"
                                               : "pindala";
    }

    void error(xml::Position at, std::string message, const char* code) {
        reporter_.say({check::Level::error, at.line, at.column, std::move(message), code});
    }

    // The name, as its characters: false where they are not known or the
    // layout cannot carry them.
    bool name(const check::MeantCountry& meant) {
        const check::MeantValue& v = meant.of(check::Value::name);
        if (!v.present) {
            missing(meant, check::Value::name);
            return false;
        }
        if (v.nested || v.twice) {
            twiceOrNested(meant, check::Value::name);
            return false;
        }
        if (const char* why = unwritable(v.text)) {
            error(v.at,
                  "nimi " + shown::quoted(v.text) + ": nimes on " + why +
                      "; ükski andmefaili paigutuses kirjutatud nimi ei anna aruandes seda nime",
                  check::code::nimiKirjutamatu);
            return false;
        }
        return true;
    }

    void missing(const check::MeantCountry& meant, check::Value value) {
        const bool isName = value == check::Value::name;
        const std::string what = isName                              ? "nime"
                                 : value == check::Value::population ? "rahvaarvu"
                                                                     : "pindala";
        if (!meant.unknownTag.empty()) {
            error(meant.unknownAt,
                  "märgend " + shown::quoted("<" + meant.unknownTag + ">") +
                      " pole ükski andmefaili märgenditest (<nimi>, <rahvaarv>, <pindala>), nii "
                      "et real " +
                      std::to_string(meant.start.line) + " algaval riigil pole XML-i järgi " +
                      what + ", nii et parandus ei tea, mida kirjutada",
                  check::code::tundmatuMargend);
            return;
        }
        error(meant.start,
              "real " + std::to_string(meant.start.line) + " algaval riigil pole " +
                  (integers_ ? "" : "XML-i järgi ") + what +
                  ", nii et parandus ei tea, mida kirjutada",
              isName ? check::code::nimiPuudu : check::code::arvTundmatu);
    }

    void twiceOrNested(const check::MeantCountry& meant, check::Value value) {
        const check::MeantValue& v = meant.of(value);
        error(v.at,
              std::string(stem(value)) + " " + shown::quoted(v.text) + ": " +
                  (v.nested ? std::string("väärtuses on teine element")
                            : "riigil on see väärtus kaks korda") +
                  ", nii et parandus ei saa teada, mida fail tähendab",
              v.nested ? check::code::margistusVaartuses : check::code::topeltVaartus);
    }

    // A number, as the comparison read its meaning: false where that is not
    // known, or is none a country can have.
    bool number(const check::MeantCountry& meant, check::Value value, const meaning::Value& m,
                bool integers) {
        const check::MeantValue& v = meant.of(value);
        const bool population = value == check::Value::population;
        if (!v.present) {
            missing(meant, value);
            return false;
        }
        if (v.nested || v.twice) {
            twiceOrNested(meant, value);
            return false;
        }
        const auto head = [&] { return std::string(stem(value)) + " " + shown::quoted(v.text); };
        if (!v.scale.known) {
            error(v.at,
                  head() + ": " + check::unknownScale(v.scale, "parandus") +
                      ", nii et parandus ei saa teada, mida fail tähendab",
                  check::code::atribuudiUhik);
            return false;
        }
        if (m.certainty == meaning::Certainty::empty) {
            error(v.at,
                  std::string(stem(value)) +
                      " puudub (väärtus on tühi), nii et parandus ei tea, mida kirjutada",
                  check::code::tuhiVaartus);
            return false;
        }
        if (!meaning::known(m) || (integers && !wholeNumber(v.text))) {
            error(v.at,
                  head() +
                      ": selle kirjapildi tähendust ei saa kindlalt teada, nii et parandus ei "
                      "tea, mida kirjutada",
                  check::code::arvTundmatu);
            return false;
        }
        if (m.thousandths < 0) {
            error(v.at,
                  head() + " on negatiivne, aga riigi " + (population ? "rahvaarv" : "pindala") +
                      " ei saa olla negatiivne; parandus ei kirjuta seda",
                  check::code::negatiivne);
            return false;
        }
        if (check::pastTheLimit(m, population)) {
            error(v.at,
                  head() +
                      (population ? " on suurem kui maailma rahvaarv"
                                  : " on suurem kui Maa maismaa pindala") +
                      ", nii et see pole ühegi riigi oma; parandus ei kirjuta seda",
                  population ? check::code::rahvaarvLiigaSuur : check::code::pindalaLiigaSuur);
            return false;
        }
        return true;
    }

    // A whole number as the forms write one: an optional minus and digits.
    static bool wholeNumber(std::string_view text) {
        if (!text.empty() && text[0] == '-') {
            text.remove_prefix(1);
        }
        return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
    }

    void sayRounding(const check::MeantCountry& meant, bool population, bool area,
                     const std::string& populationWritten, const std::string& areaWritten,
                     const std::string& printed, const std::string& meantDensity) {
        const check::MeantValue& p = meant.of(check::Value::population);
        const check::MeantValue& a = meant.of(check::Value::area);
        std::string message;
        if (population) {
            message = "rahvaarv " + shown::quoted(p.text) + " ümardub väärtuseks „" +
                      populationWritten + "“";
        }
        if (area) {
            message += population ? " ja pindala " : "pindala ";
            message += shown::quoted(a.text) +
                       (population ? " väärtuseks „" : " ümardub väärtuseks „") + areaWritten + "“";
        }
        message += ", nii et aruanne kirjutab tiheduseks " + printed + ", mitte " + meantDensity;
        const xml::Position at = population ? p.at : a.at;
        reporter_.say({check::Level::warning, at.line, at.column, message, check::code::umardus});
    }

    check::Reporter& reporter_;
    Kept kept_;
    std::size_t countries_ = 0;
    bool failed_ = false;
    bool integers_ = false;  // the country being judged comes from one of the forms
};

}  // namespace fix

#endif
