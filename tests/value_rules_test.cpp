// The check's value rules alone, each a pure function: a table of values (or
// value lines), the report's reading of each as its rules give it, and what
// the rule must find (nothing, or a fault of the kind, level and place
// given). Each row's reading is held against the
// report's own reader too, so that no rule is tried on a reading the report
// does not make.
//
// Prints each case that comes out otherwise and exits 1, or exits 0.

#include "check/value_rules.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "report/country_lines.h"
#include "report/scan.h"

namespace {

using check::Found;
using check::Level;

// What a case expects: no fault (code null), or one of a kind.
struct Expected {
    const char* code;
    Level level;
    std::size_t at;
};

int failures = 0;

void expect(const char* rule, std::string_view input, const Found& found, const Expected& want) {
    const bool ok = want.code == nullptr
                        ? !found
                        : found && found->level == want.level && found->at == want.at &&
                              std::string_view(found->code) == want.code;
    if (!ok) {
        ++failures;
        std::printf("%s(\"%.*s\"): ", rule, static_cast<int>(input.size()), input.data());
        if (found) {
            std::printf("level %d at %zu [%s]: %s\n", static_cast<int>(found->level), found->at,
                        found->code, found->message.c_str());
        } else {
            std::printf("nothing found\n");
        }
    }
}

constexpr Level viga = Level::error, hoiatus = Level::warning, markus = Level::note;

// A line of the data file in a buffer of its own with the slack the report's
// reader takes, as the input's block has it.
class Line {
public:
    explicit Line(std::string_view text) : buffer_(text) {
        buffer_.resize(text.size() + scan::slack);
        run_ = scan::Padded::inBuffer(buffer_.data(), text.size());
    }
    scan::Padded run() const { return run_; }

private:
    std::string buffer_;
    scan::Padded run_;
};

// The line a value stands on: "<tag>value</tag>", or "<tag/>" when it is
// self-closing.
std::string valueLine(const char* tag, std::string_view value, bool selfClosing) {
    const std::string t(tag);
    return selfClosing ? "<" + t + "/>" : "<" + t + ">" + std::string(value) + "</" + t + ">";
}

// A row's reading against the report's.
void sameReading(const char* what, std::string_view value, std::int64_t row, std::int64_t report) {
    if (row != report) {
        ++failures;
        std::printf("%s(\"%.*s\"): the row reads %lld, the report %lld\n", what,
                    static_cast<int>(value.size()), value.data(), static_cast<long long>(row),
                    static_cast<long long>(report));
    }
}

}  // namespace

int main() {
    // Populations, with what the report reads: x,y is 1000x + 100y, x and y
    // as atoi reads them; a comma further on still counts.
    struct Population {
        const char* value;
        std::int64_t read;
        bool selfClosing;
        Expected want;
    };
    const Population populations[] = {
        {"84,7", 84700, false, {nullptr, viga, 0}},
        {"84, 7", 84700, false, {nullptr, viga, 0}},              // atoi skips the space: as meant
        {"84 ,7", 84700, false, {"tuhik-koma-ees", hoiatus, 2}},  // the comma still counts
        {",5", 500, false, {"koma-ees-tuhi", hoiatus, 0}},
        {"8.5", 8000, false, {"arv-punkt", viga, 0}},
        {"1,25", 3500, false, {"kumnendkohad", viga, 0}},
        {"1 412,0", 1000, false, {"numbriruhm", viga, 0}},
        {"1\xC2\xA0"
         "412,5",
         1500,
         false,
         {"numbriruhm", viga, 0}},
        {"1\xE2\x80\xAF"
         "412",
         1000,
         false,
         {"numbriruhm", viga, 0}},
        {"12", 12000, false, {"komata", hoiatus, 0}},
        {"5,3 mln", 5300, false, {"uhik", hoiatus, 4}},
        // The report reads ",5" after the text, so only the text is left unread.
        {"5 mln,5", 5500, false, {"tekst-arvu-jarel", viga, 2}},
        {"-5,3", -4700, false, {"negatiivne", viga, 0}},
        {"", 0, false, {"tuhi-vaartus", viga, 0}},
        // <rahvaarv/> is <rahvaarv></rahvaarv> to XML: the same fault.
        {"", 0, true, {"tuhi-vaartus", viga, 0}},
        {"5,3 milj", 5300, false, {"uhik", hoiatus, 4}},
        // Text that may change the magnitude, and forms of a number the check
        // does not read: an error whatever follows.
        {"1,4 mld", 1400, false, {"tekst-arvu-jarel", viga, 4}},
        {"84700 tuh", 84700000, false, {"tekst-arvu-jarel", viga, 6}},
        {"1,4E+03", 1400, false, {"tekst-arvu-jarel", viga, 3}},
        {"0x9", 0, false, {"tekst-arvu-jarel", viga, 1}},
        {"84\xD9\xAB"
         "7",
         84000,
         false,
         {"tekst-arvu-jarel", viga, 2}},  // the Arabic decimal sign
        {"1\xE2\x80\x89"
         "412,0",
         1000,
         false,
         {"tekst-arvu-jarel", viga, 1}},  // a thin space between the groups
        // A count of people written where millions are: past the world's.
        {"84700000", 84700000000, false, {"rahvaarv-liiga-suur", viga, 0}},
        {"8300,0", 8300000, false, {nullptr, viga, 0}},
        {"abc", 0, false, {"pole-arv", viga, 0}},
        {"99999999999,3", 2147483647300, false, {"liiga-suur-arv", viga, 0}},
        {"1,", 1000, false, {"koma-jarel-tuhi", viga, 0}},
        // A person's white space and spellings: a no-break or narrow space
        // after the number or before its unit is no text after it, a unit
        // right after the number is one, a plus and leading zeros are read
        // by atoi; one before the number atoi stops at.
        {"5,3\xC2\xA0mln", 5300, false, {"uhik", hoiatus, 5}},
        {"84,7\xE2\x80\xAF"
         "mln",
         84700,
         false,
         {"uhik", hoiatus, 7}},
        {"5,3mln", 5300, false, {"uhik", hoiatus, 3}},
        {"5,3\xC2\xA0", 5300, false, {nullptr, viga, 0}},
        {"5,3\xC2\xA0mld", 5300, false, {"tekst-arvu-jarel", viga, 3}},
        {"+2,8", 2800, false, {nullptr, viga, 0}},
        {"+65", 65000, false, {"komata", hoiatus, 0}},
        {"00000000000000000000"
         "5,3",
         5300,
         false,
         {nullptr, viga, 0}},
        {"\xC2\xA0"
         "5,3",
         300,
         false,
         {"tuhik-arvu-ees", viga, 0}},
        {"\xE2\x81\xA0"
         "5,3",
         300,
         false,
         {"tuhik-arvu-ees", viga, 0}},  // the word joiner
    };
    for (const Population& p : populations) {
        const Line line(valueLine("rahvaarv", p.value, p.selfClosing));
        sameReading("populationOf", p.value, p.read, populationOf(line.run()));
        expect("populationFault", p.value, check::populationFault(p.value, p.read), p.want);
    }

    struct Area {
        const char* value;
        std::int32_t read;
        bool selfClosing;
        Expected want;
    };
    const Area areas[] = {
        {"358", 358, false, {nullptr, viga, 0}},
        {"17 098", 17, false, {"numbriruhm", viga, 0}},
        {"1 000 000", 1, false, {"numbriruhm", viga, 0}},
        {"4,5", 4, false, {"pole-taisarv", viga, 0}},
        {"-70", -70, false, {"negatiivne", viga, 0}},
        {"-0", 0, false, {nullptr, viga, 0}},
        // km² alone: the value may be square kilometres, not thousands of them.
        {"70 km²", 70, false, {"tekst-arvu-jarel", viga, 3}},
        {"70 tuh km²", 70, false, {"uhik", hoiatus, 3}},
        {"357,0", 357, false, {"taisarv-komaga", hoiatus, 0}},
        {"357.0", 357, false, {"taisarv-komaga", hoiatus, 0}},
        {"17098242", 17098242, false, {"pindala-liiga-suur", viga, 0}},
        {"148940", 148940, false, {nullptr, viga, 0}},
        {"", 0, true, {"tuhi-vaartus", viga, 0}},
        {"", 0, false, {"tuhi-vaartus", viga, 0}},
        {"99999999999", 2147483647, false, {"liiga-suur-arv", viga, 0}},
        // As for populations.
        {"45\xC2\xA0tuh km²", 45, false, {"uhik", hoiatus, 4}},
        {"45\xE3\x80\x80tuh\xC2\xA0km²", 45, false, {"uhik", hoiatus, 5}},
        {"45\xE2\x80\x87", 45, false, {nullptr, viga, 0}},
        {"+45", 45, false, {nullptr, viga, 0}},
        {"0000000000000000000045", 45, false, {nullptr, viga, 0}},
        {"\xC2\xA0"
         "45",
         0,
         false,
         {"tuhik-arvu-ees", viga, 0}},
        {"45\xC2\xA0"
         "339",
         45,
         false,
         {"numbriruhm", viga, 0}},
    };
    for (const Area& a : areas) {
        const Line line(valueLine("pindala", a.value, a.selfClosing));
        sameReading("areaOf", a.value, a.read, areaOf(line.run()));
        expect("areaFault", a.value, check::areaFault(a.value, a.read), a.want);
    }

    // Names: a reference the report prints as written.
    struct Name {
        const char* value;
        Expected want;
    };
    const Name names[] = {
        {"Bosnia &amp; Hertsegoviina", {"viide-nimes", hoiatus, 7}},
        {"K&#252;pros", {"viide-nimes", hoiatus, 1}},
        {"K&#xFC;pros", {"viide-nimes", hoiatus, 1}},
        {"A & B", {nullptr, viga, 0}},
        {"AT&T; Eesti", {nullptr, viga, 0}},
        {"&#0;", {nullptr, viga, 0}},
    };
    for (const Name& n : names) {
        expect("nameFault", n.value, check::nameFault(n.value), n.want);
    }

    // Value lines: the value is what the report's parse() gives, after the
    // first '>' up to the next '<'.
    struct ValueLine {
        const char* line;
        Expected want;
    };
    const ValueLine lines[] = {
        {"    <nimi>Eesti</nimi>", {nullptr, viga, 0}},
        {"    <nimi><![CDATA[Trinidad & Tobago]]></nimi>", {"margistus-vaartuses", viga, 10}},
        {"    <rahvaarv>1<!--x-->11</rahvaarv>", {"margistus-vaartuses", viga, 15}},
        {"    <nimi><?pi x?>Eesti</nimi>", {"margistus-vaartuses", viga, 10}},
        {"    <nimi>Eesti<!-- EE --></nimi>", {nullptr, viga, 0}},  // XML reads „Eesti“ too
        {"    <rahvaarv>1,3<!-- 2023 --><?x y?></rahvaarv>", {nullptr, viga, 0}},
        {"    <nimi>Eesti<!-- not closed", {"margistus-vaartuses", viga, 15}},
        {"    <nimi title=\"a>b\">Eesti</nimi>", {"atribuudis-gt", viga, 18}},
        {"    <nimi>Eesti", {"lopumargend-puudu", hoiatus, 15}},
        {"    Eesti", {"margendid-puudu", viga, 4}},
        {"    <nimi/>", {nullptr, viga, 0}},
    };
    for (const ValueLine& l : lines) {
        const std::string_view line = l.line;
        const std::size_t gt = line.find('>');
        const std::string_view after = gt == std::string_view::npos ? line : line.substr(gt + 1);
        const std::string_view value = after.substr(0, after.find('<'));
        const Line padded(line);
        if (std::string_view(parse(padded.run())) != value) {
            ++failures;
            std::printf("parse(\"%s\") is not the row's value\n", l.line);
        }
        expect("valueLineFault", line, check::valueLineFault(line, value, "nime real"), l.want);
    }

    // An area of 0: what the report prints, inf or nan alike when both are.
    expect("zeroAreaNote", "0, 100", check::zeroAreaNote(0, 100, "Andorra"),
           {"pindala-null", markus, 0});
    expect("zeroAreaNote", "0, 0", check::zeroAreaNote(0, 0, "X"), {"pindala-null", markus, 0});
    expect("zeroAreaNote", "0, -1000", check::zeroAreaNote(0, -1000, "X"),
           {"pindala-null", markus, 0});
    expect("zeroAreaNote", "5, 100", check::zeroAreaNote(5, 100, "X"), {nullptr, viga, 0});
    return failures == 0 ? 0 : 1;
}
