// tihedus --fix: the program's own CSV and JSON Lines forms read back, a
// country a record, each handed to the judge as the check's reading of
// meaning has a country: its name, its population in thousands (a scale
// of a thousand on the number) and its area. The forms write the values the
// report read, so a file the forms made gives back the layout it came from.
#ifndef TIHEDUS_FIX_FORMS_SOURCE_H
#define TIHEDUS_FIX_FORMS_SOURCE_H

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "check/codes.h"
#include "check/comparison.h"
#include "check/xml.h"
#include "fix/judge.h"
#include "text/utf8.h"

namespace fix {

// A record's three values, as one of the forms gives them, made a country.
struct FormRecord {
    check::MeantCountry country;

    explicit FormRecord(xml::Position start) {
        country.start = start;
        country.end = start.line;
        for (check::MeantValue& v : country.value) {
            v.present = false;
        }
    }
    void set(check::Value value, std::string text, xml::Position at) {
        check::MeantValue& v = country.value[static_cast<std::size_t>(value)];
        if (v.present) {
            v.twice = true;
            return;
        }
        v.reset(at);
        v.text = std::move(text);
        if (value == check::Value::population) {
            v.scale = check::scaleNamed("tuhat", true);
        }
    }
};

// CSV as RFC 4180 has it and the forms write it: the header the forms write,
// nimi,rahvaarv,pindala,tihedus,erinevus, then a record a country, a field
// quoted where it holds a comma, a quote or a line end, a quote doubled
// inside; records end with CR LF or LF, and an empty line is none.
class CsvSource {
public:
    CsvSource(Judge& judge, std::size_t firstColumn) : judge_(judge), column_(firstColumn) {}

    void feed(std::string_view bytes) {
        for (const char c : bytes) {
            if (notCsv_) {
                return;
            }
            take(c);
            if (c == '\n') {
                ++line_;
                column_ = 1;
            } else {
                ++column_;
            }
        }
    }
    void finish() {
        if (notCsv_) {
            return;
        }
        if (state_ == State::quoted) {
            broken(fields_[used_ - 1].at, "fail lõpeb jutumärkides välja sees");
        }
        if (cr_) {
            current().text += '\r';
            cr_ = false;
        }
        if (used_ != 0) {
            endRecord();
        }
    }
    // Whether the first record is no header of the forms': the file is not
    // the CSV form, and nothing of it was judged.
    bool notCsv() const { return notCsv_; }
    // Whether a header was read.
    bool headed() const { return header_ != 0; }

private:
    enum class State { fieldStart, unquoted, quoted, quoteSeen, skipping };
    struct Field {
        std::string text;
        xml::Position at{0, 0};
    };

    Field& current() { return fields_[used_ - 1]; }
    // A field that begins at the byte being read, or (`afterComma`) after it.
    void beginField(bool afterComma = false) {
        if (used_ == fields_.size()) {
            fields_.emplace_back();
        }
        Field& f = fields_[used_++];
        f.text.clear();
        f.at = {line_, column_ + (afterComma ? 1 : 0)};
    }

    void take(char c) {
        if (state_ == State::skipping) {
            if (c == '\n') {
                state_ = State::fieldStart;
                used_ = 0;
            }
            return;
        }
        if (used_ == 0) {
            recordAt_ = {line_, column_};
            beginField();
        }
        if (cr_ && state_ != State::quoted) {
            cr_ = false;
            if (c == '\n') {
                endRecord();
                return;
            }
            current().text += '\r';
        }
        switch (state_) {
            case State::fieldStart:
                if (c == '"') {
                    state_ = State::quoted;
                    return;
                }
                state_ = State::unquoted;
                [[fallthrough]];
            case State::unquoted:
                if (c == ',') {
                    beginField(true);
                    state_ = State::fieldStart;
                } else if (c == '\n') {
                    endRecord();
                } else if (c == '\r') {
                    cr_ = true;
                } else if (c == '"') {
                    broken({line_, column_},
                           "jutumärk jutumärkideta välja sees (jutumärki sisaldav väli on "
                           "jutumärkides ja jutumärk selles kahekordne)");
                } else {
                    current().text += c;
                }
                return;
            case State::quoted:
                if (c == '"') {
                    state_ = State::quoteSeen;
                } else {
                    current().text += c;
                }
                return;
            case State::quoteSeen:
                if (c == '"') {
                    current().text += '"';
                    state_ = State::quoted;
                } else if (c == ',') {
                    beginField(true);
                    state_ = State::fieldStart;
                } else if (c == '\n') {
                    endRecord();
                } else if (c == '\r') {
                    state_ = State::unquoted;
                    cr_ = true;
                } else {
                    broken({line_, column_}, "märk pärast välja lõpetavat jutumärki");
                }
                return;
            case State::skipping:
                return;
        }
    }

    // A record that is no CSV: said, and passed over to its line's end.
    void broken(xml::Position at, const std::string& why) {
        if (header_ == 0) {
            notCsv_ = true;
            return;
        }
        judge_.fail(check::Level::error, at, "rida pole vormingu csv kirje: " + why,
                    check::code::ridaVigane);
        state_ = State::skipping;
    }

    void endRecord() {
        const std::size_t fields = used_;
        used_ = 0;
        state_ = State::fieldStart;
        if (fields == 1 && fields_[0].text.empty()) {
            return;  // an empty line
        }
        if (header_ == 0) {
            // A table of other columns, even of the first three alone, is
            // someone's own, most likely in persons and km², not the form's
            // thousands: its kind cannot be told.
            static constexpr std::string_view header[] = {"nimi", "rahvaarv", "pindala", "tihedus",
                                                          "erinevus"};
            notCsv_ = fields != std::size(header);
            for (std::size_t i = 0; !notCsv_ && i < fields; ++i) {
                notCsv_ = fields_[i].text != header[i];
            }
            header_ = fields;
            return;
        }
        if (fields != header_) {
            judge_.fail(check::Level::error, recordAt_,
                        "rida pole vormingu csv kirje: selles on " + std::to_string(fields) +
                            (fields == 1 ? " väli" : " välja") + ", päises " +
                            std::to_string(header_),
                        check::code::ridaVigane);
            return;
        }
        FormRecord record(recordAt_);
        record.country.end = line_;
        record.set(check::Value::name, fields_[0].text, fields_[0].at);
        record.set(check::Value::population, fields_[1].text, fields_[1].at);
        record.set(check::Value::area, fields_[2].text, fields_[2].at);
        judge_.country(record.country, true);
    }

    Judge& judge_;
    std::vector<Field> fields_;
    std::size_t used_ = 0;
    State state_ = State::fieldStart;
    bool cr_ = false;  // a CR outside quotes, which ends the record if LF follows
    std::size_t line_ = 1;
    std::size_t column_;
    xml::Position recordAt_{1, 1};
    std::size_t header_ = 0;  // the header's fields; 0 before it
    bool notCsv_ = false;
};

// JSON Lines as the forms write it: an object a line, holding the keys the
// forms write, nimi (a string), rahvaarv and pindala (whole numbers),
// tihedus and erinevus (not read), in any order, any others passed over; a
// line may end with CR LF, and an empty line is none. The first record tells
// the kind: a line of other keys (a list of one's own, in persons, or the
// JSON form on one line) is no record of the form.
class JsonLinesSource {
public:
    JsonLinesSource(Judge& judge, std::size_t firstColumn)
        : judge_(judge), firstColumn_(firstColumn) {}

    void feed(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::size_t lf = bytes.find('\n');
            if (lf == std::string_view::npos) {
                carry_.append(bytes.data(), bytes.size());
                return;
            }
            carry_.append(bytes.data(), lf);
            bytes.remove_prefix(lf + 1);
            lineDone();
        }
    }
    void finish() {
        if (!carry_.empty()) {
            lineDone();
        }
    }
    // Whether the first line is no record of the form (the JSON form, -f
    // json, begins with a lone "{"): that is not JSON Lines, and nothing of
    // it was judged.
    bool notJsonLines() const { return notJsonLines_; }

private:
    void lineDone() {
        ++line_;
        std::string_view text = carry_;
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        if (!notJsonLines_ && text.find_first_not_of(" \t") != std::string_view::npos) {
            object(text);
            first_ = false;
        }
        carry_.clear();
    }

    // Where byte `i` of the line stands.
    xml::Position at(std::size_t i) const {
        return {line_, i + 1 + (line_ == 1 ? firstColumn_ - 1 : 0)};
    }

    static void skipSpace(std::string_view t, std::size_t& i) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) {
            ++i;
        }
    }

    // A JSON string at `i`, its characters in `out`; false with `why`.
    static bool string(std::string_view t, std::size_t& i, std::string& out, const char*& why) {
        out.clear();
        if (i >= t.size() || t[i] != '"') {
            why = "oodati jutumärki";
            return false;
        }
        ++i;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                ++i;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                why = "juhtmärk sõnes (JSON-is kirjutatakse see \\u-jadana)";
                return false;
            }
            if (c != '\\') {
                out += c;
                ++i;
                continue;
            }
            if (++i >= t.size()) {
                break;
            }
            const char e = t[i++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    char32_t c1 = 0;
                    if (!hex4(t, i, c1)) {
                        why = "vigane \\u-jada";
                        return false;
                    }
                    if (c1 >= 0xD800 && c1 <= 0xDBFF) {
                        char32_t c2 = 0;
                        if (t.substr(i, 2) != "\\u" || (i += 2, !hex4(t, i, c2)) || c2 < 0xDC00 ||
                            c2 > 0xDFFF) {
                            why = "paarita asendusmärk \\u-jadas";
                            return false;
                        }
                        c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                    } else if (c1 >= 0xDC00 && c1 <= 0xDFFF) {
                        why = "paarita asendusmärk \\u-jadas";
                        return false;
                    }
                    utf8::append(out, c1);
                    break;
                }
                default:
                    why = "tundmatu paojada sõnes";
                    return false;
            }
        }
        why = "sõne ei lõpe real";
        return false;
    }
    static bool hex4(std::string_view t, std::size_t& i, char32_t& c) {
        if (i + 4 > t.size()) {
            return false;
        }
        c = 0;
        for (std::size_t k = 0; k < 4; ++k, ++i) {
            const char h = t[i];
            const int d = h >= '0' && h <= '9'   ? h - '0'
                          : h >= 'a' && h <= 'f' ? h - 'a' + 10
                          : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                 : -1;
            if (d < 0) {
                return false;
            }
            c = c * 16 + static_cast<char32_t>(d);
        }
        return true;
    }

    // A value other than a string, as its text: a number as JSON writes
    // one, or true, false, null; false with `why` for anything else (an
    // object, an array), which no record of the forms holds.
    static bool scalar(std::string_view t, std::size_t& i, std::string& out, const char*& why) {
        const std::size_t from = i;
        for (const std::string_view word : {"true", "false", "null"}) {
            if (t.substr(i, word.size()) == word) {
                i += word.size();
                out.assign(word);
                return true;
            }
        }
        if (i < t.size() && t[i] == '-') {
            ++i;
        }
        const auto digits = [&] {
            const std::size_t start = i;
            while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
                ++i;
            }
            return i - start;
        };
        const std::size_t whole = digits();
        bool ok = whole != 0 && !(whole > 1 && t[i - whole] == '0');
        if (ok && i < t.size() && t[i] == '.') {
            ++i;
            ok = digits() != 0;
        }
        if (ok && i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
            ++i;
            if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
                ++i;
            }
            ok = digits() != 0;
        }
        if (!ok) {
            why = "oodati väärtust (sõne, arvu, true, false või null)";
            return false;
        }
        out.assign(t.substr(from, i - from));
        return true;
    }

    // An array or an object under a key the fix does not read, passed over
    // whole, its strings read as strings; false with `why` where it does
    // not end on the line.
    static bool skipNested(std::string_view t, std::size_t& i, const char*& why) {
        std::string depth;
        std::string ignored;
        while (i < t.size()) {
            const char c = t[i];
            if (c == '"') {
                if (!string(t, i, ignored, why)) {
                    return false;
                }
                continue;
            }
            if (c == '[' || c == '{') {
                depth += c == '[' ? ']' : '}';
            } else if (c == ']' || c == '}') {
                if (depth.empty() || depth.back() != c) {
                    break;
                }
                depth.pop_back();
                if (depth.empty()) {
                    ++i;
                    return true;
                }
            }
            ++i;
        }
        why = "massiiv või objekt ei lõpe real";
        return false;
    }

    void object(std::string_view t) {
        std::size_t i = 0;
        const char* why = nullptr;
        skipSpace(t, i);
        const std::size_t start = i;
        FormRecord record(at(i));
        record.country.end = line_;
        std::string key, value;
        unsigned seen = 0;  // a bit for each of `keys` the object holds
        const auto fail = [&](std::size_t where) {
            if (first_) {
                notJsonLines_ = true;
                return;
            }
            judge_.fail(check::Level::error, at(where),
                        std::string("rida pole vormingu jsonl kirje: ") + why,
                        check::code::ridaVigane);
        };
        if (i >= t.size() || t[i] != '{') {
            why = "rida ei alga märgiga „{“";
            return fail(i);
        }
        ++i;
        skipSpace(t, i);
        bool first = true;
        while (!(first && i < t.size() && t[i] == '}')) {
            skipSpace(t, i);
            if (!string(t, i, key, why)) {
                return fail(i);
            }
            skipSpace(t, i);
            if (i >= t.size() || t[i] != ':') {
                why = "oodati koolonit";
                return fail(i);
            }
            ++i;
            skipSpace(t, i);
            const std::size_t valueAt = i;
            const bool isString = i < t.size() && t[i] == '"';
            const bool nested = i < t.size() && (t[i] == '[' || t[i] == '{');
            if (nested && key != "nimi" && key != "rahvaarv" && key != "pindala") {
                if (!skipNested(t, i, why)) {
                    return fail(i);
                }
            } else if (!(isString ? string(t, i, value, why) : scalar(t, i, value, why))) {
                return fail(i);
            }
            for (std::size_t k = 0; k < std::size(keys); ++k) {
                seen |= key == keys[k] ? 1U << k : 0U;
            }
            if (key == "nimi") {
                if (!isString) {
                    why = "nimi pole sõne";
                    return fail(valueAt);
                }
                record.set(check::Value::name, value, at(valueAt));
            } else if (key == "rahvaarv" || key == "pindala") {
                // A number in a string is no number of the forms': its text
                // with its quotes is no whole number to the judge.
                record.set(key == "rahvaarv" ? check::Value::population : check::Value::area,
                           isString ? std::string(t.substr(valueAt, i - valueAt)) : value,
                           at(valueAt));
            }
            skipSpace(t, i);
            first = false;
            if (i < t.size() && t[i] == ',') {
                ++i;
                continue;
            }
            if (i >= t.size() || t[i] != '}') {
                why = "oodati koma või märki „}“";
                return fail(i);
            }
            break;
        }
        ++i;
        skipSpace(t, i);
        if (i != t.size()) {
            why = "objekti järel on rida veel";
            return fail(i);
        }
        for (std::size_t k = 0; k < std::size(keys); ++k) {
            if ((seen & 1U << k) == 0) {
                missing_ = "objektis pole võtit „" + std::string(keys[k]) + "“";
                why = missing_.c_str();
                return fail(start);
            }
        }
        judge_.country(record.country, true);
    }

    static constexpr std::string_view keys[] = {"nimi", "rahvaarv", "pindala", "tihedus",
                                                "erinevus"};

    Judge& judge_;
    std::size_t firstColumn_;
    std::string carry_;
    std::string missing_;  // the message of a key not there
    std::size_t line_ = 0;
    bool first_ = true;
    bool notJsonLines_ = false;
};

}  // namespace fix

#endif
