// tihedus --format=csv|json|html: the report's values in the forms other
// programs and people read. The file is read as the report reads it, through
// the same reading of each country's lines and the same arithmetic, and every
// country is kept until the end, since a reader of a document must get all of
// it or nothing.

#include "forms/forms.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/os.h"
#include "report/country_lines.h"
#include "report/country_list.h"
#include "report/numbers.h"
#include "report/tally.h"
#include "text/shown.h"
#include "text/utf8.h"

namespace forms {
namespace {

// What a form keeps of a country beside its name: the report's values.
struct Row {
    float tihedus;
    float rahvaarv;  // in thousands, as the report counts it (counted())
    std::int32_t pindala;
};
using List = CountryList<Row>;

// Every country of the file, and the totals, as the report computes them.
class Collect {
public:
    explicit Collect(List& list) : list_(list) {}

    void header(scan::Padded) {}
    void opening(scan::Padded) {}
    void name(scan::Padded line) { list_.stage(parse(line)); }
    void population(scan::Padded line) { tally.population(line); }
    void area(scan::Padded line) { tally.area(line); }
    bool countryRead() {
        tally.density();
        tally.addToTotals();
        ++count;
        return true;
    }
    void closing(scan::Padded) { list_.add({tally.tihedus(), tally.rahvaarv(), tally.pindala()}); }

    Tally tally;
    std::size_t count = 0;

private:
    List& list_;
};

// A form's text is put together here and written whenever it has grown past
// a block's worth, so that a row costs no write of its own.
class Text {
public:
    explicit Text(Output& out) : out_(out) { text_.reserve(chunk + chunk / 2); }

    std::string& text() { return text_; }

    // Writes out what has been put together once it is a chunk or more.
    bool spill() {
        if (text_.size() < chunk) {
            return true;
        }
        return flush();
    }
    bool flush() {
        const bool ok = out_.write(text_);
        text_.clear();
        return ok;
    }

private:
    static constexpr std::size_t chunk = std::size_t{1} << 16;
    Output& out_;
    std::string text_;
};

void appendInteger(std::string& out, std::int64_t value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// The shortest decimal that reads back as the same float: what a reader of
// CSV or JSON needs to get exactly the value the report computed, where the
// report's six digits may hide a difference. A whole value has no point.
void appendShortest(std::string& out, float value) {
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A float as CSV's readers (pandas, R, Python's float()) take it: the
// shortest decimal, or inf, -inf and nan, whatever the sign of the nan.
void appendCsvNumber(std::string& out, float value) {
    if (std::isnan(value)) {
        out += "nan";
    } else {
        appendShortest(out, value);  // to_chars spells infinities inf and -inf
    }
}

// JSON has no infinity or nan: where the report has one, the value is null.
void appendJsonNumber(std::string& out, float value) {
    if (std::isfinite(value)) {
        appendShortest(out, value);
    } else {
        out += "null";
    }
}

// A number as the text report writes it.
void appendReportNumber(std::string& out, float value, int exponentDigits) {
    char digits[maxNumberLength];
    out.append(digits, formatNumber(digits, value, exponentDigits));
}

// CSV, RFC 4180: a field is quoted when it holds a comma, a quote or a CR
// (a name holds no LF), with a quote doubled inside. The bytes are the
// file's where they are UTF-8; a CSV reader takes the whole file as UTF-8 or
// refuses it, so each maximal ill-formed subsequence is one U+FFFD, as in the
// JSON and on the page.
void appendCsvField(std::string& out, std::string_view field) {
    std::string replaced;
    if (!utf8::valid(field.data(), field.size())) {
        utf8::appendReplacing(replaced, field.data(), field.size());
        field = replaced;
    }
    if (field.find_first_of(",\"\r") == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (const char c : field) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

// The run of printable ASCII at `p` in which `special` finds no byte, appended
// as it is and passed over; false where `p` begins none.
template <typename Special>
bool appendRun(std::string& out, const unsigned char*& p, const unsigned char* end,
               Special special) {
    const auto* run = p;
    while (run < end && *run >= 0x20 && *run < 0x7F && !special(*run)) {
        ++run;
    }
    if (run == p) {
        return false;
    }
    out.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(run - p));
    p = run;
    return true;
}

// A JSON string, RFC 8259, of the file's bytes: a quote, a backslash and the
// control characters escaped; so, for a terminal's sake, are DEL, the C1
// controls, the line and paragraph separators and the characters that
// reorder or hide text. A byte sequence that is not UTF-8 cannot be carried:
// each maximal ill-formed subsequence becomes one U+FFFD.
void appendJsonString(std::string& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    out += '"';
    while (p < end) {
        // Most of a name is printable ASCII other than a quote or a backslash,
        // which goes out as it is, a run at a time.
        if (appendRun(out, p, end, [](unsigned char c) { return c == '"' || c == '\\'; })) {
            continue;
        }
        const utf8::Sequence sequence = utf8::next(p, end);
        if (!sequence.wellFormed) {
            out += utf8::replacement;
            p += sequence.length;
            continue;
        }
        const char32_t c = utf8::codePoint(p, sequence.length);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
                   shown::reordersOrHides(c)) {
            shown::appendEscaped(out, c);
        } else {
            out.append(reinterpret_cast<const char*>(p), sequence.length);
        }
        p += sequence.length;
    }
    out += '"';
}

// Text for an HTML page: the markup characters as references, and what may
// not stand in an HTML document (a byte that is not UTF-8, a control
// character other than a tab or a CR, a noncharacter) as U+FFFD, so that the
// page stays valid and a name is shown as text whatever it holds.
void appendHtmlText(std::string& out, std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        // Printable ASCII other than the markup characters goes out as it is.
        if (appendRun(out, p, end, [](unsigned char c) {
                return c == '&' || c == '<' || c == '>' || c == '"' || c == '\'';
            })) {
            continue;
        }
        const utf8::Sequence sequence = utf8::next(p, end);
        const char32_t c = sequence.wellFormed ? utf8::codePoint(p, sequence.length) : 0xFFFD;
        const bool control = (c < 0x20 && c != '\t' && c != '\r') || (c >= 0x7F && c <= 0x9F);
        const bool nonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
        if (!sequence.wellFormed || control || nonCharacter) {
            out += utf8::replacement;
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else if (c == '>') {
            out += "&gt;";
        } else if (c == '"') {
            out += "&quot;";
        } else if (c == '\'') {
            out += "&#39;";
        } else {
            out.append(reinterpret_cast<const char*>(p), sequence.length);
        }
        p += sequence.length;
    }
}

// Between 0 and 100, as a CSS percentage with two decimals.
void appendPercent(std::string& out, double value) {
    value = std::min(100.0, std::max(0.0, value));
    char digits[16];
    out.append(
        digits,
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2).ptr);
    out += '%';
}

// What the forms say of the whole list.
struct Totals {
    std::int64_t inimesi;
    std::int64_t pind;
    float keskmine;
    std::size_t count;
};

bool writeCsv(const List& list, const Totals& totals, Output& out) {
    Text text(out);
    std::string& s = text.text();
    s += "nimi,rahvaarv,pindala,tihedus,erinevus";
    s += os::crLf;
    List::Cursor at;
    List::Riik riik;
    while (list.next(at, riik)) {
        appendCsvField(s, riik.nimi);
        s += ',';
        appendInteger(s, static_cast<std::int64_t>(riik.rahvaarv));
        s += ',';
        appendInteger(s, riik.pindala);
        s += ',';
        appendCsvNumber(s, riik.tihedus);
        s += ',';
        appendCsvNumber(s, deviation(riik.tihedus, totals.keskmine));
        s += os::crLf;
        if (!text.spill()) {
            return false;
        }
    }
    return text.flush();
}

// A country as a JSON object, the same in the JSON's list and in JSON Lines.
void appendJsonCountry(std::string& s, const List::Riik& riik, float keskmine) {
    s += "{\"nimi\": ";
    appendJsonString(s, riik.nimi);
    s += ", \"rahvaarv\": ";
    appendInteger(s, static_cast<std::int64_t>(riik.rahvaarv));
    s += ", \"pindala\": ";
    appendInteger(s, riik.pindala);
    s += ", \"tihedus\": ";
    appendJsonNumber(s, riik.tihedus);
    s += ", \"erinevus\": ";
    appendJsonNumber(s, deviation(riik.tihedus, keskmine));
    s += '}';
}

// One country a line, so that the document diffs and greps well.
bool writeJson(const List& list, const Totals& totals, Output& out) {
    Text text(out);
    std::string& s = text.text();
    s += totals.count == 0 ? "{\n  \"riigid\": [],\n" : "{\n  \"riigid\": [\n";
    List::Cursor at;
    List::Riik riik;
    for (std::size_t i = 0; list.next(at, riik); ++i) {
        s += "    ";
        appendJsonCountry(s, riik, totals.keskmine);
        s += i + 1 == totals.count ? "\n  ],\n" : ",\n";
        if (!text.spill()) {
            return false;
        }
    }
    s += "  \"keskmine\": ";
    appendJsonNumber(s, totals.keskmine);
    s += ",\n  \"inimesi\": ";
    appendInteger(s, totals.inimesi);
    s += ",\n  \"pind\": ";
    appendInteger(s, totals.pind);
    s += "\n}\n";
    return text.flush();
}

// JSON Lines: each country's object alone on its line, as the JSON's list
// holds it, and nothing else, so that a table reader (pandas' lines=True,
// DuckDB, jq -c) takes one row a line. The totals are the JSON's.
bool writeJsonLines(const List& list, const Totals& totals, Output& out) {
    Text text(out);
    std::string& s = text.text();
    List::Cursor at;
    List::Riik riik;
    while (list.next(at, riik)) {
        appendJsonCountry(s, riik, totals.keskmine);
        s += '\n';
        if (!text.spill()) {
            return false;
        }
    }
    return text.flush();
}

// The page's look: one hue for the bars, which print as borders do whether or
// not a browser prints backgrounds, and a dashed line for the average, drawn
// through each bar's track (so that it breaks across pages with the rows).
constexpr std::string_view pageStyle = R"(<style>
body { font-family: system-ui, sans-serif; margin: 2em auto; max-width: 60em; padding: 0 1em;
  color: #111; background: #fff; line-height: 1.35; }
h1 { font-size: 1.6em; margin-bottom: .2em; }
h2 { font-size: 1.2em; margin-top: 2em; }
.chart { display: grid; grid-template-columns: max-content minmax(10em, 1fr) max-content;
  column-gap: .6em; row-gap: .15em; align-items: center; position: relative; margin: 1em 0; }
.chart .name { text-align: right; }
.chart .value { font-variant-numeric: tabular-nums; }
.track { grid-column: 2; position: relative; height: 1em; }
.bar { position: absolute; top: 0; height: 0; border-top: 1em solid #8494aa; }
.bar.some { min-width: 2px; }
.mean-label { font-size: .9em; height: 1.3em; }
.mean-label span { position: absolute; bottom: .1em; white-space: nowrap; }
.track::before, .track::after { content: ""; position: absolute; top: -.1em; bottom: -.1em; }
.chart.mean .track::after { left: var(--mean); border-left: 2px dashed #000; }
.chart.zero .track::before { left: var(--zero); border-left: 1px solid #000; }
table { border-collapse: collapse; margin: 1em 0; }
th, td { padding: .2em .6em; border-bottom: 1px solid #bbb; }
thead th { text-align: right; vertical-align: bottom; border-bottom: 2px solid #000; }
thead th:first-child, tbody th, tfoot th { text-align: left; }
td { text-align: right; font-variant-numeric: tabular-nums; }
tfoot th, tfoot td { border-top: 2px solid #000; font-weight: bold; }
@media print { body { margin: 0; max-width: none; } tr, .chart > * { break-inside: avoid; } }
</style>
)";

// Where a value lies on the chart's scale, in percent of the bars' width.
struct Scale {
    double low, high;
    double at(double v) const { return high > low ? (v - low) / (high - low) * 100 : 0; }
};

// At most this many bars: past it a chart no longer reads, and the table
// below it holds every country all the same.
constexpr std::size_t mostBars = 100;

void appendChart(std::string& s, const List& list, const Totals& totals, int exponentDigits) {
    // The densest countries with a finite density, at most mostBars of them,
    // densest first and in file order where two are alike: chosen in one pass
    // through a heap whose top is the least of those kept, so that a long list
    // costs no copy of itself.
    struct Bar {
        float tihedus;
        std::size_t order;
        scan::Padded nimi;
    };
    const auto before = [](const Bar& a, const Bar& b) {
        return a.tihedus > b.tihedus || (a.tihedus == b.tihedus && a.order < b.order);
    };
    std::vector<Bar> finite;
    std::size_t finiteCount = 0, leftCount = 0;
    List::Cursor at;
    List::Riik riik;
    for (std::size_t order = 0; list.next(at, riik); ++order) {
        if (!std::isfinite(riik.tihedus)) {
            ++leftCount;
            continue;
        }
        ++finiteCount;
        const Bar bar{riik.tihedus, order, riik.nimi};
        if (finite.size() < mostBars) {
            finite.push_back(bar);
            std::push_heap(finite.begin(), finite.end(), before);
        } else if (before(bar, finite.front())) {
            std::pop_heap(finite.begin(), finite.end(), before);
            finite.back() = bar;
            std::push_heap(finite.begin(), finite.end(), before);
        }
    }
    std::sort_heap(finite.begin(), finite.end(), before);
    const std::size_t shown = finite.size();
    if (shown > 0) {
        // The scale runs from 0, or from the least density where it is below 0,
        // to the greatest shown, or to the average where that is greater.
        Scale scale{0, 0};
        for (const Bar& bar : finite) {
            scale.low = std::min(scale.low, static_cast<double>(bar.tihedus));
            scale.high = std::max(scale.high, static_cast<double>(bar.tihedus));
        }
        const bool meanShown = std::isfinite(totals.keskmine);
        if (meanShown) {
            scale.low = std::min(scale.low, static_cast<double>(totals.keskmine));
            scale.high = std::max(scale.high, static_cast<double>(totals.keskmine));
        }
        s += "<div class=\"chart";
        s += meanShown ? " mean" : "";
        s += scale.low < 0 ? " zero" : "";
        s += "\" style=\"--mean: ";
        appendPercent(s, meanShown ? scale.at(totals.keskmine) : 0);
        s += "; --zero: ";
        appendPercent(s, scale.at(0));
        s += "\">\n<div></div><div class=\"track mean-label\">";
        if (meanShown) {
            // The label stands on the line's side that has room for it.
            const double where = scale.at(totals.keskmine);
            s += "<span style=\"";
            s += where <= 50 ? "left: " : "right: ";
            appendPercent(s, where <= 50 ? where : 100 - where);
            s += "\">&nbsp;Keskmine tihedus ";
            appendReportNumber(s, totals.keskmine, exponentDigits);
            s += "&nbsp;</span>";
        }
        s += "</div><div></div>\n";
        for (const Bar& bar : finite) {
            const double v = bar.tihedus;
            s += "<span class=\"name\"><bdi>";
            appendHtmlText(s, bar.nimi);
            s += "</bdi></span><div class=\"track\"><div class=\"bar";
            s += v != 0 ? " some" : "";
            s += "\" style=\"left: ";
            appendPercent(s, scale.at(std::min(v, 0.0)));
            s += "; width: ";
            appendPercent(s, std::abs(scale.at(v) - scale.at(0)));
            s += "\"></div></div><span class=\"value\">";
            appendReportNumber(s, bar.tihedus, exponentDigits);
            s += "</span>\n";
        }
        s += "</div>\n";
        s += "<p>Tulp näitab riigi tihedust (inimest ruutkilomeetri kohta), katkendjoon kõigi "
             "riikide keskmist tihedust.";
        if (shown < finiteCount) {
            s += " Joonisel on ";
            appendInteger(s, static_cast<std::int64_t>(shown));
            s += " tihedaimat riiki ";
            appendInteger(s, static_cast<std::int64_t>(finiteCount));
            s += "-st; ülejäänud ";
            appendInteger(s, static_cast<std::int64_t>(finiteCount - shown));
            s += " on ainult allolevas tabelis.";
        }
        s += "</p>\n";
    }
    if (leftCount > 0) {
        s += "<p>Joonisel pole riike, mille pindala on 0 ja tihedus seega lõpmatu või "
             "määramata:</p>\n<ul class=\"left-out\">\n";
        List::Cursor again;
        while (list.next(again, riik)) {
            if (!std::isfinite(riik.tihedus)) {
                s += "<li><bdi>";
                appendHtmlText(s, riik.nimi);
                s += "</bdi>: tihedus ";
                appendReportNumber(s, riik.tihedus, exponentDigits);
                s += "</li>\n";
            }
        }
        s += "</ul>\n";
    }
    if (totals.count == 0) {
        s += "<p>Loetelus pole ühtegi riiki.</p>\n";
    }
}

bool writeHtml(const List& list, const Totals& totals, Output& out, std::string_view fileName,
               int exponentDigits) {
    Text text(out);
    std::string& s = text.text();
    s += "<!DOCTYPE html>\n<html lang=\"et\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Rahvastikutihedus: ";
    appendHtmlText(s, fileName);
    s += "</title>\n";
    s += pageStyle;
    s += "</head>\n<body>\n<h1>Rahvastikutihedus</h1>\n<p>Andmefail <code>";
    appendHtmlText(s, fileName);
    s += "</code>: ";
    appendInteger(s, static_cast<std::int64_t>(totals.count));
    s += totals.count == 1 ? " riik" : " riiki";
    s += ", keskmine tihedus ";
    appendReportNumber(s, totals.keskmine, exponentDigits);
    s += " inimest ruutkilomeetri kohta.</p>\n<h2>Tihedus</h2>\n";
    appendChart(s, list, totals, exponentDigits);
    if (!text.flush()) {
        return false;
    }
    s += "<h2>Kõik riigid</h2>\n<table>\n<thead>\n<tr><th scope=\"col\">Riik</th>"
         "<th scope=\"col\">Rahvaarv<br>(tuhat)</th><th scope=\"col\">Pindala<br>(tuhat km²)</th>"
         "<th scope=\"col\">Tihedus<br>(inimest km² kohta)</th>"
         "<th scope=\"col\">Kõrvalekalle<br>keskmisest</th></tr>\n</thead>\n<tbody>\n";
    List::Cursor at;
    List::Riik riik;
    while (list.next(at, riik)) {
        s += "<tr><th scope=\"row\"><bdi>";
        appendHtmlText(s, riik.nimi);
        s += "</bdi></th><td>";
        appendInteger(s, static_cast<std::int64_t>(riik.rahvaarv));
        s += "</td><td>";
        appendInteger(s, riik.pindala);
        s += "</td><td>";
        appendReportNumber(s, riik.tihedus, exponentDigits);
        s += "</td><td>";
        appendReportNumber(s, deviation(riik.tihedus, totals.keskmine), exponentDigits);
        s += "</td></tr>\n";
        if (!text.spill()) {
            return false;
        }
    }
    s += "</tbody>\n<tfoot>\n<tr><th scope=\"row\">Kokku</th><td>";
    appendInteger(s, totals.inimesi);
    s += "</td><td>";
    appendInteger(s, totals.pind);
    s += "</td><td>keskmine ";
    appendReportNumber(s, totals.keskmine, exponentDigits);
    s += "</td><td></td></tr>\n</tfoot>\n</table>\n</body>\n</html>\n";
    return text.flush();
}

}  // namespace

Outcome run(Input& in, Output& out, Form form, std::string_view fileName, int exponentDigits) {
    List list;
    Collect collect(list);
    scan::Padded line;
    readList(in, collect, line);
    if (in.failed) {
        return Outcome::readFailed;
    }
    const Totals totals{collect.tally.inimesi(), collect.tally.pind(), collect.tally.keskmine(),
                        collect.count};
    bool written = false;
    switch (form) {
        case Form::csv:
            written = writeCsv(list, totals, out);
            break;
        case Form::json:
            written = writeJson(list, totals, out);
            break;
        case Form::jsonl:
            written = writeJsonLines(list, totals, out);
            break;
        case Form::html:
            written = writeHtml(list, totals, out, fileName, exponentDigits);
            break;
        case Form::text:
            break;
    }
    return written ? Outcome::written : Outcome::outputFailed;
}

}  // namespace forms
