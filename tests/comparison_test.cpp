// The check's comparison alone: a person's reading of values (meaning.h),
// the countries XML reads from a small document (MeantCountries), and the
// verdict on the report's reading of each (compare). Each table gives what
// the reading must be, worked out from the value's text.
//
// Prints each case that comes out otherwise and exits 1, or exits 0.

#include "check/comparison.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "check/meaning.h"
#include "check/xml.h"

namespace {

using meaning::Certainty;

int failures = 0;

void fail(const std::string& what) {
    ++failures;
    std::printf("%s\n", what.c_str());
}

const char* named(Certainty c) {
    switch (c) {
        case Certainty::plain:
            return "plain";
        case Certainty::spelt:
            return "spelt";
        case Certainty::unknown:
            return "unknown";
        case Certainty::empty:
            return "empty";
    }
    return "?";
}

struct Reading {
    const char* text;
    Certainty certainty;
    std::int64_t thousandths;  // where the reading is known
};

void expect(const char* what, const Reading& r, const meaning::Value& got) {
    const bool known = r.certainty == Certainty::plain || r.certainty == Certainty::spelt;
    if (got.certainty != r.certainty || (known && got.thousandths != r.thousandths)) {
        fail(std::string(what) + "(\"" + r.text + "\"): " + named(got.certainty) + " " +
             std::to_string(got.thousandths) + ", expected " + named(r.certainty) + " " +
             std::to_string(r.thousandths));
    }
}

// The countries a document holds to XML, and how its reading ended.
struct Read {
    check::MeantCountries countries;
    xml::Result result;
};

void readDocument(std::string_view document, Read& out) {
    out.result = xml::read(document, out.countries);
}

}  // namespace

int main() {
    // Populations in millions: thousandths of a thousand, so 84,7 (84 700
    // thousand) is 84 700 000.
    const Reading populations[] = {
        {"84,7", Certainty::plain, 84700000},
        {"  84,7\n", Certainty::plain, 84700000},
        {"12", Certainty::plain, 12000000},
        {"-5,3", Certainty::plain, -5300000},
        {"84,75", Certainty::plain,
         84750000},  // the report reads 91 500: the comparison's business
        {"0,000001", Certainty::plain, 1},
        {",5", Certainty::spelt, 500000},
        {"84, 7", Certainty::spelt, 84700000},
        {"84 ,7", Certainty::spelt, 84700000},
        {"84 , 7", Certainty::spelt, 84700000},
        {"84  ,7", Certainty::unknown, 0},
        {"5,3 mln", Certainty::spelt, 5300000},
        {"5,3 milj.", Certainty::spelt, 5300000},
        {"", Certainty::empty, 0},
        {" \n\t", Certainty::empty, 0},
        {"1,4E+03", Certainty::unknown, 0},
        {"1 412,0", Certainty::unknown, 0},
        {"1\xE2\x80\x89"
         "412,0",
         Certainty::unknown, 0},
        {"17'098", Certainty::unknown, 0},
        {"0x9", Certainty::unknown, 0},
        {"84\xD9\xAB"
         "7",
         Certainty::unknown, 0},
        {"8.5", Certainty::unknown, 0},
        {"1,4 mld", Certainty::unknown, 0},
        {"5300 tuh", Certainty::unknown, 0},
        {"5,3mln", Certainty::spelt, 5300000},
        {"1,", Certainty::unknown, 0},
        {"-", Certainty::unknown, 0},
        {"0,1234567", Certainty::unknown, 0},  // past a person's
        // A person's white space around the number and before its unit:
        // U+00A0, U+2002 to U+200A, U+202F, U+3000 and the word joiner.
        {"1,3\xC2\xA0mln", Certainty::spelt, 1300000},
        {"84,7\xE2\x80\xAFmln", Certainty::spelt, 84700000},
        {"84,7\xE2\x80\x82mln", Certainty::spelt, 84700000},
        {"84,7\xE2\x80\x8Amln", Certainty::spelt, 84700000},
        {"84,7\xE3\x80\x80mln", Certainty::spelt, 84700000},
        {"84,7\xE2\x81\xA0mln", Certainty::spelt, 84700000},
        {"\xC2\xA0"
         "84,7\xE2\x80\xAF",
         Certainty::plain, 84700000},
        {"84,7\xE2\x80\x8Bmln", Certainty::unknown, 0},  // U+200B is no space
        {"84,7\xC2\xA0mld", Certainty::unknown, 0},
        {"+2,8", Certainty::spelt, 2800000},
        {"+65", Certainty::spelt, 65000000},
        {"+,5", Certainty::unknown, 0},
        {"00000000000000000000"
         "5,3",
         Certainty::spelt, 5300000},
        {"1\xC2\xA0"
         "412,0",
         Certainty::unknown, 0},
    };
    for (const Reading& r : populations) {
        expect("population", r, meaning::population(r.text));
    }
    // Areas in thousands of km², whole.
    const Reading areas[] = {
        {"357", Certainty::plain, 357000},
        {"-0", Certainty::plain, 0},
        {"357,0", Certainty::spelt, 357000},
        {"357.00", Certainty::spelt, 357000},
        {"70 tuh km²", Certainty::spelt, 70000},
        {"70 km²", Certainty::unknown, 0},
        {"4,5", Certainty::unknown, 0},
        {"17 098", Certainty::unknown, 0},
        {"7e1", Certainty::unknown, 0},
        {"", Certainty::empty, 0},
        {"45\xC2\xA0tuh\xE2\x80\xAFkm²", Certainty::spelt, 45000},
        {"45tuh km²", Certainty::spelt, 45000},
        {"+45", Certainty::spelt, 45000},
        {"0000000000000000000045", Certainty::spelt, 45000},
        {"\xE3\x80\x80"
         "45\xE2\x80\x87",
         Certainty::plain, 45000},
        {"45\xC2\xA0"
         "339",
         Certainty::unknown, 0},
    };
    for (const Reading& r : areas) {
        expect("area", r, meaning::area(r.text));
    }

    // The density printed for values of the report's kind is the report's:
    // 84 700 thousand over 45 is 1882.2222..., six digits 1882.22.
    {
        const check::ReadCountry read{1, "X", 84700, 45};
        const std::string printed = check::printedDensity(read);
        const std::string meant =
            meaning::density(meaning::population("84,7"), meaning::area("45"));
        if (printed != "1882.22" || meant != printed) {
            fail("density: printed " + printed + ", meant " + meant + ", expected 1882.22");
        }
    }

    // Countries as XML reads them, with their values' lines, and the verdict
    // on a reading of each.
    {
        Read r;
        readDocument(
            "<riigid>\n"
            "  <riik>\n    <nimi>Bosnia &amp; Hertsegoviina</nimi>\n"
            "    <rahvaarv>3,2</rahvaarv>\n    <pindala>51</pindala>\n  </riik>\n"
            "  <r:RIIK xmlns:r=\"x\">\n    <r:nimi>A<b>B</b></r:nimi>\n"
            "    <r:PINDALA>10</r:PINDALA>\n    <r:rahvaarv>1,0</r:rahvaarv>\n  </r:RIIK>\n"
            "  <country>\n    <name>C</name>\n    <area>5</area>\n    <population>1</population>\n"
            "  </country>\n"
            "</riigid>\n",
            r);
        if (r.result.outcome != xml::Outcome::read || r.countries.done.size() != 3) {
            fail("document: not read, or " + std::to_string(r.countries.done.size()) +
                 " countries");
            return 1;
        }
        const check::MeantCountry& first = r.countries.done[0];
        const check::MeantCountry& second = r.countries.done[1];
        const check::MeantCountry& third = r.countries.done[2];
        if (first.start.line != 2 || first.end != 6 ||
            first.of(check::Value::name).text != "Bosnia & Hertsegoviina" ||
            first.of(check::Value::name).at.line != 3 ||
            first.of(check::Value::name).at.column != 11 ||
            first.of(check::Value::area).at.line != 5) {
            fail("first country: lines or name");
        }
        // The report prints the reference as written: read as meant, a rule's warning.
        const check::Verdict same =
            check::compare(first, {2, "Bosnia &amp; Hertsegoviina", 3200, 51});
        if (same.any()) {
            fail("first country read as meant: a difference found");
        }
        const check::Verdict off = check::compare(first, {2, "Bosnia", 3200, 5});
        if (!off.differs[0] || off.differs[1] || !off.differs[2]) {
            fail("first country read otherwise: name and area should differ, population not");
        }
        // Prefixes and case name the same tags; an element inside a name
        // leaves it unknown; the area before the population is read by tag.
        const check::Verdict nested = check::compare(second, {7, "A", 1000, 10});
        if (!nested.differs[0] || nested.differs[1] || nested.differs[2]) {
            fail("second country: only the name with markup in it should differ");
        }
        // Tags in English mean what they say, in any order.
        if (r.countries.otherTags().line != 0 || third.of(check::Value::population).text != "1" ||
            third.of(check::Value::area).text != "5") {
            fail("third country: English tags not read by their names");
        }
        if (!r.countries.rootDocumented() || r.countries.listEnd() != 17) {
            fail("the list: its name or its end's line");
        }
    }
    // A wrapper around two lists, a country's other elements beside its
    // values, a name again in another language: countries at any depth,
    // their values by their tags; other tags throughout, by their order.
    {
        Read r;
        readDocument(
            "<andmed><riigid>\n"
            "  <riik><kood>EE</kood>\n    <nimi>Eesti</nimi><nimi xml:lang=\"en\">Estonia</nimi>\n"
            "    <rahvaarv>1,3</rahvaarv>\n    <pindala>45</pindala><pealinn>Tallinn</pealinn>\n"
            "  </riik></riigid>\n  <riigid><riik>\n    <nimi>Läti</nimi>\n"
            "    <rahvaarv>1,9</rahvaarv>\n    <pindala>65</pindala>\n  </riik>\n"
            "</riigid></andmed>\n",
            r);
        if (r.result.outcome != xml::Outcome::read || r.countries.done.size() != 2) {
            fail("a wrapper around two lists: not read, or " +
                 std::to_string(r.countries.done.size()) + " countries");
        } else {
            const check::MeantCountry& ee = r.countries.done[0];
            const check::MeantCountry& lv = r.countries.done[1];
            if (ee.start.line != 2 || ee.end != 6 || lv.start.line != 7 ||
                check::compare(ee, {2, "Eesti", 1300, 45}).any() ||
                check::compare(lv, {7, "Läti", 1900, 65}).any() || r.countries.listEnd() != 12) {
                fail("a wrapper around two lists: countries' lines or values");
            }
        }
        Read other;
        readDocument("<l>\n  <c>\n    <n>C</n>\n    <r>1,0</r>\n    <p>5</p>\n  </c>\n</l>\n",
                     other);
        if (other.countries.done.size() != 1 || other.countries.otherTags().line != 2 ||
            other.countries.done[0].of(check::Value::area).text != "5") {
            fail("other tags: not taken by their order");
        }
    }
    // A control character in a name differs, whether the report prints it
    // (a lone CR, LF to XML) or XML reads it from a reference (&#10;),
    // which the report prints as written: no line of the listing holds it.
    {
        Read r;
        readDocument(
            "<riigid><riik><nimi>A&#10;B</nimi><rahvaarv>1,0</rahvaarv>"
            "<pindala>1</pindala></riik>"
            "<riik><nimi>A\rB</nimi><rahvaarv>1,0</rahvaarv>"
            "<pindala>1</pindala></riik></riigid>",
            r);
        if (r.countries.done.size() != 2 ||
            !check::compare(r.countries.done[0], {1, "A&#10;B", 1000, 1}).differs[0]) {
            fail("a line feed in a name from a reference: no difference found");
        }
        if (r.countries.done.size() != 2 ||
            !check::compare(r.countries.done[1], {1, "A\rB", 1000, 1}).differs[0]) {
            fail("a CR in a name the report prints: no difference found");
        }
    }
    return failures == 0 ? 0 : 1;
}
