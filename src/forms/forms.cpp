// tihedus --format=csv|json|jsonl|html: the report's values in the forms other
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

// The page's numbers are written for an Estonian reader, as the ONS and EU
// data-visualisation guides ask of a page: the decimal comma, thousands
// grouped by a no-break space from five digits on (as Estonian prose groups
// them), a minus sign that is one, the digits that matter rather than six, a
// power of ten rather than an exponent form, and words for what is no number.
// The exact values are in CSV and JSON.
constexpr std::string_view noBreakSpace = "\xC2\xA0";   // data: U+00A0's bytes
constexpr std::string_view minusSign = "\xE2\x88\x92";  // data: U+2212's bytes

// Digits grouped by three from `from` digits on: five in a sentence, as
// Estonian prose writes a number, and four in a table's column, where every
// number is grouped so that the digits line up (2 800 over 11 800).
constexpr std::size_t inProse = 5;
constexpr std::size_t inColumn = 4;

void appendGrouped(std::string& out, std::string_view digits, std::size_t from = inProse) {
    if (digits.size() < from) {
        out += digits;
        return;
    }
    std::size_t group = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
    out += digits.substr(0, group);
    for (; group < digits.size(); group += 3) {
        out += noBreakSpace;
        out += digits.substr(group, 3);
    }
}

void appendPageInteger(std::string& out, std::int64_t value, std::size_t from = inProse) {
    if (value < 0) {
        out += minusSign;
    }
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char digits[24];
    const char* const end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    appendGrouped(out, {digits, static_cast<std::size_t>(end - digits)}, from);
}

// A magnitude as d,d × 10ⁿ, two significant digits.
void appendPower(std::string& out, double magnitude) {
    static constexpr std::string_view superscripts[] = {
        "\xE2\x81\xB0", "\xC2\xB9",     "\xC2\xB2",     "\xC2\xB3",     "\xE2\x81\xB4",
        "\xE2\x81\xB5", "\xE2\x81\xB6", "\xE2\x81\xB7", "\xE2\x81\xB8", "\xE2\x81\xB9"};
    char text[32];
    const char* const end =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 1).ptr;
    // "d.de±XX"
    out += text[0];
    out += ',';
    out += text[2];
    out += " × 10";
    const char* e = text + 4;
    if (*e == '-') {
        out += "\xE2\x81\xBB";  // data: the superscript minus
    }
    ++e;
    while (e + 1 < end && *e == '0') {
        ++e;
    }
    for (; e < end; ++e) {
        out += superscripts[*e - '0'];
    }
}

// The average as a sentence writes it, a whole number (the report drops its
// fraction), grouped from five digits; a power of ten from a thousand
// million on; lõpmatu and määramata for an infinity and a nan, which is all
// a sentence says of a density of area 0.
void appendPageNumber(std::string& out, float value) {
    if (std::isnan(value)) {
        out += "määramata";
        return;
    }
    if (value < 0) {
        out += minusSign;
    }
    const double magnitude = std::fabs(static_cast<double>(value));
    if (std::isinf(magnitude)) {
        out += "lõpmatu";
    } else if (magnitude >= 1e9) {
        appendPower(out, magnitude);
    } else {
        appendPageInteger(out, static_cast<std::int64_t>(magnitude));
    }
}

// A density or a deviation in a column of the table or the chart: one
// decimal throughout, grouped from four digits, so that the decimal commas of
// a right-aligned column line up (0,0 for a zero, and for what rounds to it);
// a power of ten from a thousand million on, and words for what is no number.
// `sign` is written before a number other than 0,0: a deviation's says on
// which side of the average the density lies.
void appendColumnNumber(std::string& out, float value, std::string_view sign) {
    if (std::isnan(value)) {
        out += "määramata";
        return;
    }
    const double magnitude = std::fabs(static_cast<double>(value));
    if (std::isinf(magnitude)) {
        out += sign;
        out += "lõpmatu";
        return;
    }
    if (magnitude >= 1e9) {
        out += sign;
        appendPower(out, magnitude);
        return;
    }
    char text[32];
    const char* const end =
        std::to_chars(text, text + sizeof text, magnitude, std::chars_format::fixed, 1).ptr;
    const char* const point = std::find(static_cast<const char*>(text), end, '.');
    if (std::string_view(text, static_cast<std::size_t>(end - text)) != "0.0") {
        out += sign;
    }
    appendGrouped(out, {text, static_cast<std::size_t>(point - text)}, inColumn);
    out += ',';
    out.append(point + 1, end);
}

std::string_view signOf(float value) { return value < 0 ? minusSign : std::string_view(); }

// A deviation's side of the average: + above it, − below.
std::string_view sideOf(float tihedus, float keskmine) {
    return tihedus > keskmine ? "+" : tihedus < keskmine ? minusSign : std::string_view();
}

// The total population over the total area before the report drops its
// fraction, with two decimals, themselves cut rather than rounded, so that
// 210,99 never reads as 211; false, writing nothing, where the quotient is
// whole (so that the average is the quotient itself) or too large to matter.
bool appendUncutAverage(std::string& out, std::int64_t inimesi, std::int64_t pind) {
    if (pind == 0 || pind == 1 || pind == -1 || inimesi % pind == 0) {
        return false;
    }
    const std::int64_t whole = inimesi / pind;
    if (whole >= 1000000000 || whole <= -1000000000) {
        return false;
    }
    const auto absolute = [](std::int64_t v) {
        return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    };
    std::uint64_t rest = absolute(inimesi % pind);
    const std::uint64_t divisor = absolute(pind);
    // A decimal is 10·rest / divisor, added up so that no product can wrap.
    const auto nextDecimal = [&rest, divisor] {
        std::uint64_t tenfold = 0;
        char digit = '0';
        for (int i = 0; i < 10; ++i) {
            if (tenfold >= divisor - rest) {
                tenfold -= divisor - rest;
                ++digit;
            } else {
                tenfold += rest;
            }
        }
        rest = tenfold;
        return digit;
    };
    const char tenths = nextDecimal();
    const char hundredths = nextDecimal();
    if ((inimesi < 0) != (pind < 0)) {
        out += minusSign;
    }
    appendPageInteger(out, static_cast<std::int64_t>(absolute(whole)));
    out += ',';
    out += tenths;
    out += hundredths;
    return true;
}

// "N riiki", "1 riik", the number written as the page writes it.
void appendCountries(std::string& out, std::size_t count) {
    appendPageInteger(out, static_cast<std::int64_t>(count));
    out += count == 1 ? " riik" : " riiki";
}

// The page's look: one hue for the bars, which print as borders do whether or
// not a browser prints backgrounds, and a dashed line for the average, drawn
// through each bar's track (so that it breaks across pages with the rows).
// The chart is a table, laid out as a grid on a screen, where its rows and
// cells are no boxes of their own; printed, a long one is laid out as the
// table it is, so that its head, the heading and the average's label, stands
// again at the top of every page it goes on to (the heading above it is left
// out of print, where the head says it).
// Every box may wrap or scroll inside itself, so that no screen, a phone's
// included, needs to scroll the page sideways. A name wraps only between its
// words, in any script (breaking inside one would split Arabic's joined
// letters), unless a word alone is wider than its column may grow. The
// table puts the density beside the name and keeps the name in view while
// the rest scrolls, with a shade at the edge beyond which there is more. A
// dark palette of its own keeps the average's line at 3:1 and more against
// the bars, where a browser would otherwise darken the light one; print is
// dark on white whatever the screen prefers; and under forced colours the
// bars and the line take two system colours, which would otherwise be one.
constexpr std::string_view pageStyle = R"(<style>
:root { color-scheme: light dark; --ink: #111; --paper: #fff; --bar: #8494aa; --line: #000;
  --rule: #bbb; --shade: rgba(0, 0, 0, .3); }
@media (prefers-color-scheme: dark) {
  :root { --ink: #eee; --paper: #121212; --bar: #5b6f8c; --line: #fff; --rule: #555;
    --shade: rgba(255, 255, 255, .35); } }
@media print {
  :root { color-scheme: light; --ink: #000; --paper: #fff; --bar: #8494aa; --line: #000;
    --rule: #bbb; } }
body { font-family: system-ui, sans-serif; margin: 2em auto; max-width: 60em; padding: 0 1em;
  color: var(--ink); background: var(--paper); line-height: 1.35; overflow-wrap: break-word; }
code { overflow-wrap: anywhere; }
h1 { font-size: 1.6em; margin-bottom: .2em; }
h2 { font-size: 1.2em; margin-top: 2em; }
figure { margin: 1em 0; }
figcaption { margin-top: .6em; }
.chart { display: grid; grid-template-columns: fit-content(40%) minmax(3em, 1fr) max-content;
  column-gap: .6em; row-gap: .15em; align-items: center; position: relative; }
.chart thead, .chart tbody, .chart tr, .chart td { display: contents; }
.chart td { text-align: start; white-space: normal; font-variant-numeric: normal; }
.chart .heading { display: none; }
.chart .name { text-align: right; max-width: max(10em, 30vw); }
.chart .value { font-variant-numeric: tabular-nums; white-space: nowrap; text-align: right; }
.track { grid-column: 2; position: relative; height: 1em; }
.bar { position: absolute; top: 0; height: 0; border-top: 1em solid var(--bar); }
.bar.some { min-width: 2px; }
.mean-label { font-size: .9em; height: 1.3em; }
.mean-label span { position: absolute; bottom: .1em; white-space: nowrap; }
.track::before, .track::after { content: ""; position: absolute; top: -.1em; bottom: -.1em; }
.chart.mean .track::after { left: var(--mean); border-left: 2px dashed var(--line); }
.chart.zero .track::before { left: var(--zero); border-left: 1px solid var(--line); }
.table { overflow-x: auto; margin: 1em 0; container-type: inline-size;
  background: linear-gradient(to left, var(--paper) 40%, transparent) right / 2.5em 100% no-repeat local,
    linear-gradient(to left, var(--shade), transparent) right / 1.2em 100% no-repeat scroll; }
table { border-collapse: collapse; }
caption { text-align: left; margin-bottom: .4em; max-width: 100cqw; position: sticky; left: 0; }
th, td { padding: .2em .6em; border-bottom: 1px solid var(--rule); }
thead th { text-align: right; vertical-align: bottom; border-bottom: 2px solid var(--line); }
thead th:first-child, tbody th, tfoot th { text-align: left; position: sticky; left: 0;
  background: var(--paper); }
tbody th { font-weight: normal; }
tbody th bdi { display: inline-block; max-width: max(9em, 25vw); }
td { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
tfoot th, tfoot td { border-top: 2px solid var(--line); font-weight: bold; white-space: normal; }
.gap td, .gap th { text-align: center; font-style: italic; }
@media (max-width: 30em) { th, td { padding: .2em .3em; } }
@media (forced-colors: active) {
  .bar { forced-color-adjust: none; border-top-color: GrayText; }
  .chart.mean .track::after { forced-color-adjust: none; border-left-color: CanvasText; }
  .table { background: none; } }
@media print { body { margin: 0; max-width: none; font-size: 10pt; } h2 { break-after: avoid; }
  figure.short { break-inside: avoid; } .chart { line-height: 1.15; row-gap: .1em; }
  tr, .chart td > * { break-inside: avoid; } tfoot { display: table-row-group; }
  .table { overflow: visible; background: none; } caption { position: static; max-width: none; }
  thead th:first-child, tbody th, tfoot th { position: static; }
  h2.repeated { display: none; }
  figure:not(.short) .chart { display: table; width: 100%; }
  figure:not(.short) .chart thead { display: table-header-group; }
  figure:not(.short) .chart tbody { display: table-row-group; }
  figure:not(.short) .chart tr { display: table-row; }
  figure:not(.short) .chart td { display: table-cell; padding: 0 .3em; border: 0; vertical-align: middle; }
  figure:not(.short) .chart td:nth-child(2) { width: 60%; }
  .chart .heading td { font-size: 1.2em; font-weight: bold; padding: 0 0 .4em; } }
</style>
)";

// Where a value lies on the chart's scale, in percent of the bars' width.
struct Scale {
    double low, high;
    double at(double v) const { return high > low ? (v - low) / (high - low) * 100 : 0; }
};

// At most this many bars: past it a chart no longer reads, and the table
// below it holds the countries all the same; and at most this many of the
// countries a chart cannot show (an area of 0) are named beside it.
constexpr std::size_t mostBars = 100;
constexpr std::size_t mostLeftOut = 100;
// Past this many countries the table holds the densest and the least dense
// half of it, and says how many it leaves out: a page of a million rows takes
// a browser gigabytes and minutes.
constexpr std::size_t mostRows = 1000;
// At most this many bars fit on a printed page with the chart's heading.
constexpr std::size_t mostOnOnePage = 45;

// "1286-st", or where some countries have an area of 0 and so no density to
// be picked by, "nende 1286 seast, mille pindala pole 0".
void appendAmong(std::string& s, std::size_t finite, std::size_t count) {
    if (finite == count) {
        appendPageInteger(s, static_cast<std::int64_t>(finite));
        s += "-st";
    } else {
        s += "nende ";
        appendPageInteger(s, static_cast<std::int64_t>(finite));
        s += " seast, mille pindala pole 0";
    }
}

// A country picked by its density, with its place in the file, so that two
// of the same density keep the file's order.
struct Pick {
    List::Riik riik;
    std::size_t order;
};

// The `most` countries with a finite density that come first by `before`,
// in that order: chosen in one pass through a heap whose top is the last of
// those kept, so that a long list costs no copy of itself.
template <typename Before>
std::vector<Pick> firstBy(const List& list, std::size_t most, Before before) {
    const auto earlier = [&before](const Pick& a, const Pick& b) {
        return before(a.riik.tihedus, b.riik.tihedus) ||
               (a.riik.tihedus == b.riik.tihedus && a.order < b.order);
    };
    std::vector<Pick> kept;
    List::Cursor at;
    List::Riik riik;
    for (std::size_t order = 0; list.next(at, riik); ++order) {
        if (!std::isfinite(riik.tihedus)) {
            continue;
        }
        const Pick pick{riik, order};
        if (kept.size() < most) {
            kept.push_back(pick);
            std::push_heap(kept.begin(), kept.end(), earlier);
        } else if (most > 0 && earlier(pick, kept.front())) {
            std::pop_heap(kept.begin(), kept.end(), earlier);
            kept.back() = pick;
            std::push_heap(kept.begin(), kept.end(), earlier);
        }
    }
    std::sort_heap(kept.begin(), kept.end(), earlier);
    return kept;
}

const auto denser = [](float a, float b) { return a > b; };
const auto sparser = [](float a, float b) { return a < b; };

// How many countries have a finite density.
std::size_t finiteCount(const List& list) {
    std::size_t n = 0;
    List::Cursor at;
    List::Riik riik;
    while (list.next(at, riik)) {
        n += std::isfinite(riik.tihedus) ? 1 : 0;
    }
    return n;
}

constexpr std::string_view chartHeading = "Tihedus, inimest km² kohta";

void appendChart(std::string& s, const List& list, const Totals& totals, std::size_t finite) {
    const std::vector<Pick> bars = firstBy(list, mostBars, denser);
    const std::size_t shown = bars.size();
    const std::size_t leftCount = totals.count - finite;
    const bool meanShown = std::isfinite(totals.keskmine);
    const bool onePage = shown <= mostOnOnePage;
    s += onePage ? "<h2>" : "<h2 class=\"repeated\">";
    s += chartHeading;
    s += "</h2>\n";
    if (shown > 0) {
        // The scale runs from 0, or from the least density where it is below 0,
        // to the greatest shown, or to the average where that is greater.
        Scale scale{0, 0};
        for (const Pick& bar : bars) {
            scale.low = std::min(scale.low, static_cast<double>(bar.riik.tihedus));
            scale.high = std::max(scale.high, static_cast<double>(bar.riik.tihedus));
        }
        if (meanShown) {
            scale.low = std::min(scale.low, static_cast<double>(totals.keskmine));
            scale.high = std::max(scale.high, static_cast<double>(totals.keskmine));
        }
        // A chart that fits a printed page is kept on one; a longer one starts
        // on the first and breaks between its bars, its head again on each page.
        s += onePage ? "<figure class=\"short\"" : "<figure";
        s += " aria-labelledby=\"joonise-allkiri\">\n<table class=\"chart";
        s += meanShown ? " mean" : "";
        s += scale.low < 0 ? " zero" : "";
        s += "\" style=\"--mean: ";
        appendPercent(s, meanShown ? scale.at(totals.keskmine) : 0);
        s += "; --zero: ";
        appendPercent(s, scale.at(0));
        s += "\" aria-hidden=\"true\">\n<thead>\n";
        if (!onePage) {
            s += "<tr class=\"heading\"><td colspan=\"3\">";
            s += chartHeading;
            s += "</td></tr>\n";
        }
        s += "<tr><td><div></div></td><td><div class=\"track mean-label\">";
        if (meanShown) {
            // The label stands on the line's side that has room for it.
            const double where = scale.at(totals.keskmine);
            s += "<span style=\"";
            s += where <= 50 ? "left: " : "right: ";
            appendPercent(s, where <= 50 ? where : 100 - where);
            s += "\">&nbsp;keskmine ";
            appendPageNumber(s, totals.keskmine);
            s += "&nbsp;</span>";
        }
        s += "</div></td><td><div></div></td></tr>\n</thead>\n<tbody>\n";
        for (const Pick& bar : bars) {
            const double v = bar.riik.tihedus;
            s += "<tr><td><span class=\"name\"><bdi>";
            appendHtmlText(s, bar.riik.nimi);
            s += "</bdi></span></td><td><div class=\"track\"><div class=\"bar";
            s += v != 0 ? " some" : "";
            s += "\" style=\"left: ";
            appendPercent(s, scale.at(std::min(v, 0.0)));
            s += "; width: ";
            appendPercent(s, std::abs(scale.at(v) - scale.at(0)));
            s += "\"></div></div></td><td><span class=\"value\">";
            appendColumnNumber(s, bar.riik.tihedus, signOf(bar.riik.tihedus));
            s += "</span></td></tr>\n";
        }
        // The chart is drawn for the eye; its caption says in words what it
        // shows, and the table below holds the numbers for every reader.
        s += "</tbody>\n</table>\n<figcaption id=\"joonise-allkiri\">Joonisel on ";
        if (shown < finite) {
            appendPageInteger(s, static_cast<std::int64_t>(shown));
            s += " kõige tihedamini asustatud riiki ";
            appendAmong(s, finite, totals.count);
        } else {
            appendPageInteger(s, static_cast<std::int64_t>(shown));
            s += " riigi tihedus tulpadena";
        }
        s += ", tiheduse järgi kahanevas järjekorras";
        if (meanShown) {
            s += "; katkendjoon näitab keskmist tihedust, ";
            appendPageNumber(s, totals.keskmine);
            s += ", mis on kõigi riikide kogurahvaarvu ja kogupindala jagatise täisosa";
        }
        s += ". ";
        if (totals.count > mostRows && finite > mostRows) {
            s += "Allolevas tabelis on ";
            appendPageInteger(s, static_cast<std::int64_t>(mostRows / 2));
            s += " kõige tihedamini ja ";
            appendPageInteger(s, static_cast<std::int64_t>(mostRows / 2));
            s += " kõige hõredamalt asustatud riiki; kõik annab käsk „tihedus -f csv“.";
        } else if (totals.count > mostRows) {
            s += "Allolevas tabelis on kõik riigid, mille pindala pole 0; kõik riigid annab "
                 "käsk „tihedus -f csv“.";
        } else if (shown < finite) {
            s += "Ülejäänud ";
            appendPageInteger(s, static_cast<std::int64_t>(finite - shown));
            s += " on ainult allolevas tabelis, kus on kõik riigid ja nende arvud.";
        } else {
            s += "Allolevas tabelis on kõik riigid ja nende arvud.";
        }
        s += "</figcaption>\n</figure>\n";
    }
    if (leftCount > 0) {
        s += shown > 0 ? "<p>Joonisel pole riike, mille pindala on 0 ja tihedus seega lõpmatu "
                         "või määramata:</p>\n<ul class=\"left-out\">\n"
                       : "<p>Ühegi riigi tihedust ei saa tulbana näidata, sest kõigi pindala on "
                         "0:</p>\n<ul class=\"left-out\">\n";
        List::Cursor again;
        List::Riik riik;
        std::size_t named = 0;
        while (named < mostLeftOut && list.next(again, riik)) {
            if (!std::isfinite(riik.tihedus)) {
                ++named;
                s += "<li><bdi>";
                appendHtmlText(s, riik.nimi);
                s += "</bdi>: tihedus ";
                if (riik.tihedus < 0) {  // the minus sign is a word in a sentence
                    s += "miinus ";
                }
                appendPageNumber(s, std::fabs(riik.tihedus));
                s += "</li>\n";
            }
        }
        if (named < leftCount) {
            s += "<li>… ja veel ";
            appendCountries(s, leftCount - named);
            s += "</li>\n";
        }
        s += "</ul>\n";
    }
    if (totals.count == 0) {
        s += "<p>Loetelus pole ühtegi riiki.</p>\n";
    }
}

void appendRow(std::string& s, const List::Riik& riik, float keskmine) {
    s += "<tr><th scope=\"row\"><bdi>";
    appendHtmlText(s, riik.nimi);
    s += "</bdi></th><td>";
    appendColumnNumber(s, riik.tihedus, signOf(riik.tihedus));
    s += "</td><td>";
    appendColumnNumber(s, deviation(riik.tihedus, keskmine), sideOf(riik.tihedus, keskmine));
    s += "</td><td>";
    appendPageInteger(s, static_cast<std::int64_t>(riik.rahvaarv), inColumn);
    s += "</td><td>";
    appendPageInteger(s, riik.pindala, inColumn);
    s += "</td></tr>\n";
}

bool writeHtml(const List& list, const Totals& totals, Output& out, std::string_view fileName) {
    Text text(out);
    std::string& s = text.text();
    // "-" is the command line's name for standard input, not one a reader knows.
    const bool standardInput = fileName == "-";
    s += "<!DOCTYPE html>\n<html lang=\"et\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
         "<title>Rahvastikutihedus: ";
    if (standardInput) {
        s += "standardsisend";
    } else {
        appendHtmlText(s, fileName);
    }
    s += "</title>\n";
    s += pageStyle;
    s += "</head>\n<body>\n<h1>Rahvastikutihedus</h1>\n<p>";
    if (standardInput) {
        s += "Andmed standardsisendist: ";
    } else {
        s += "Andmefail <code>";
        appendHtmlText(s, fileName);
        s += "</code>: ";
    }
    appendCountries(s, totals.count);
    if (std::isfinite(totals.keskmine)) {
        s += ", keskmine tihedus ";
        appendPageNumber(s, totals.keskmine);
        // After 1 (üks) the noun is in the nominative singular.
        s += std::fabs(totals.keskmine) == 1 ? " inimene" : " inimest";
        s += " ruutkilomeetri kohta. Keskmine tihedus on kõigi riikide kogurahvaarvu ja "
             "kogupindala jagatis";
        std::string uncut;
        if (appendUncutAverage(uncut, totals.inimesi, totals.pind)) {
            s += "e (";
            s += uncut;
            s += ") täisosa, nagu aruanne selle kirjutab";
        }
        s += ".</p>\n";
    } else {
        s += "; keskmist tihedust ei saa arvutada, sest kogupindala on 0.</p>\n";
    }
    const std::size_t finite = finiteCount(list);
    appendChart(s, list, totals, finite);
    if (!text.flush()) {
        return false;
    }
    const bool everyRow = totals.count <= mostRows;
    const bool halves = !everyRow && finite > mostRows;
    // The box scrolls on a narrow screen: a keyboard reaches it, and a screen
    // reader names it by the table's caption.
    s += "<h2>Kõik riigid</h2>\n<div class=\"table\" role=\"region\" "
         "aria-labelledby=\"tabeli-pealkiri\" tabindex=\"0\">\n<table>\n"
         "<caption id=\"tabeli-pealkiri\">";
    if (everyRow) {
        s += "Tabel: ";
        appendCountries(s, totals.count);
        s += " failis oleva järjekorra järgi, kogusummad ja keskmine.";
    } else if (halves) {
        s += "Tabel: ";
        appendPageInteger(s, static_cast<std::int64_t>(mostRows / 2));
        s += " kõige tihedamini ja ";
        appendPageInteger(s, static_cast<std::int64_t>(mostRows / 2));
        s += " kõige hõredamalt asustatud riiki ";
        appendAmong(s, finite, totals.count);
        s += ", tiheduse järgi kahanevas järjekorras, ning kõigi ";
        appendPageInteger(s, static_cast<std::int64_t>(totals.count));
        s += " riigi kogusummad ja keskmine; kõik riigid annab käsk „tihedus -f csv“.";
    } else {
        // Too many countries for every row, but few with an area other than 0.
        s += "Tabel: kõik ";
        appendPageInteger(s, static_cast<std::int64_t>(finite));
        s += " riiki, mille pindala pole 0, tiheduse järgi kahanevas järjekorras, ning kõigi ";
        appendPageInteger(s, static_cast<std::int64_t>(totals.count));
        s += " riigi kogusummad ja keskmine; kõik riigid annab käsk „tihedus -f csv“.";
    }
    // The density stands beside the name, so that a phone shows both.
    s += "</caption>\n<thead>\n<tr><th scope=\"col\">Riik</th>"
         "<th scope=\"col\">Tihedus<br>(inimest km² kohta)</th>"
         "<th scope=\"col\">Kõrvale&shy;kalle<br>keskmisest<br>(+&nbsp;üle, −&nbsp;alla)</th>"
         "<th scope=\"col\">Rahvaarv<br>(tuhat)</th><th scope=\"col\">Pindala<br>(tuhat km²)</th>"
         "</tr>\n</thead>\n<tbody>\n";
    if (everyRow) {
        List::Cursor at;
        List::Riik riik;
        while (list.next(at, riik)) {
            appendRow(s, riik, totals.keskmine);
            if (!text.spill()) {
                return false;
            }
        }
    } else if (!halves) {
        for (const Pick& pick : firstBy(list, finite, denser)) {
            appendRow(s, pick.riik, totals.keskmine);
        }
    } else {
        const std::vector<Pick> densest = firstBy(list, mostRows / 2, denser);
        std::vector<Pick> sparsest = firstBy(list, mostRows / 2, sparser);
        std::reverse(sparsest.begin(), sparsest.end());
        for (const Pick& pick : densest) {
            appendRow(s, pick.riik, totals.keskmine);
        }
        s += "<tr class=\"gap\"><td colspan=\"5\">… ";
        appendPageInteger(s, static_cast<std::int64_t>(finite - densest.size() - sparsest.size()));
        s += " riiki jäi tabelist välja …</td></tr>\n";
        for (const Pick& pick : sparsest) {
            appendRow(s, pick.riik, totals.keskmine);
        }
    }
    s += "</tbody>\n<tfoot>\n<tr><th scope=\"row\">Kokku</th><td>keskmine ";
    appendPageNumber(s, totals.keskmine);
    s += "</td><td></td><td>";
    appendPageInteger(s, totals.inimesi, inColumn);
    s += "</td><td>";
    appendPageInteger(s, totals.pind, inColumn);
    s += "</td></tr>\n</tfoot>\n</table>\n</div>\n</body>\n</html>\n";
    return text.flush();
}

}  // namespace

Outcome run(Input& in, Output& out, Form form, std::string_view fileName) {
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
            written = writeHtml(list, totals, out, fileName);
            break;
        case Form::text:
            break;
    }
    return written ? Outcome::written : Outcome::outputFailed;
}

}  // namespace forms
