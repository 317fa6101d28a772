// The check's fast path (src/check/fast_country.h) against its general path,
// country by country: wherever the fast path takes a country, XML reads it
// as one country whose values are what the fast path says, the report reads
// those values too, the comparison finds no difference and no value rule
// speaks. Where it does not take one, the general path does, and nothing is
// asked. Wherever a country has the common shape, whatever its values, XML
// reads it as the country made from the shape, every text and place alike. The countries are
// generated near the common shape from a seed, printed, and every byte value is put at each place
// of each value, over it and before it.
//
//   fast_country_test [--seed N] [--countries N]   generated countries
//   fast_country_test FILE...                      each file one country (the fuzz target)
//
// Prints each country the paths disagree on and exits 1 (a file aborts,
// for the fuzzer), or prints what it tried and exits 0.

#include "check/fast_country.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "check/comparison.h"
#include "check/meaning.h"
#include "check/value_rules.h"
#include "check/xml.h"
#include "report/country_lines.h"
#include "report/scan.h"

namespace {

int failures = 0;
std::size_t taken = 0, left = 0, shapes = 0;

std::string shownBytes(std::string_view text) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += ch;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string shownPosition(const xml::Position& p) {
    return std::to_string(p.line) + ":" + std::to_string(p.column);
}

// `country` as XML reads it, inside a list of its own, into `meant`:
// nothing where XML reads it as one country, or why not.
std::string readAlone(std::string_view country, check::MeantCountries& meant) {
    xml::Reader reader(meant);
    reader.replaceIllFormed();
    reader.feed("<riigid>\n");
    reader.feed(country);
    reader.feed("</riigid>\n");
    const xml::Result result = reader.finish();
    if (result.outcome != xml::Outcome::read) {
        return "XML does not read it: " + result.why;
    }
    if (meant.count() != 1 || meant.done.size() != 1) {
        return "XML reads " + std::to_string(meant.count()) + " countries";
    }
    return {};
}

// What XML reads of `country`, where the fast path read it as of the
// common shape, `shape`, reading it to its end: the first place where the
// XML reader's country differs from the one made from the shape, or nothing.
std::string shapeDisagreement(std::string_view country, const check::fast::Shape& shape) {
    check::MeantCountries meant;
    if (std::string why = readAlone(country, meant); !why.empty()) {
        return why;
    }
    if (shape.end != country.data() + country.size()) {
        return "the shape ends at byte " + std::to_string(shape.end - country.data());
    }
    const check::MeantCountry& read = meant.done.front();
    const check::MeantCountry made = check::fast::meantOf(shape, 2);
    if (read.start.line != made.start.line || read.start.column != made.start.column ||
        read.end != made.end || !read.unknownTag.empty()) {
        return "XML's country stands at " + shownPosition(read.start) + " to line " +
               std::to_string(read.end) + ", the shape's at " + shownPosition(made.start) +
               " to line " + std::to_string(made.end);
    }
    for (std::size_t k = 0; k < check::valueCount; ++k) {
        const check::MeantValue& a = read.value[k];
        const check::MeantValue& b = made.value[k];
        if (a.present != b.present || a.nested != b.nested || a.twice != b.twice ||
            a.text != b.text || a.at.line != b.at.line || a.at.column != b.at.column ||
            a.element.line != b.element.line || a.element.column != b.element.column) {
            return "value " + std::to_string(k) + ": XML reads \"" + shownBytes(a.text) + "\" at " +
                   shownPosition(a.at) + " in the element at " + shownPosition(a.element) +
                   ", the shape gives \"" + shownBytes(b.text) + "\" at " + shownPosition(b.at) +
                   " in the element at " + shownPosition(b.element);
        }
    }
    return {};
}

// What the general path makes of `country`, where the fast path took it as
// `fast`, reading it to its end: the first disagreement, or nothing.
std::string disagreement(std::string_view country, const check::fast::Country& fast) {
    check::MeantCountries meant;
    if (std::string why = readAlone(country, meant); !why.empty()) {
        return why;
    }
    const check::MeantCountry& xmlCountry = meant.done.front();
    for (const check::MeantValue& v : xmlCountry.value) {
        if (!v.present || v.nested || v.twice) {
            return "a value XML does not read plainly";
        }
    }
    if (xmlCountry.start.line != 2 || xmlCountry.end != 6) {
        return "XML's country stands on lines " + std::to_string(xmlCountry.start.line) + " to " +
               std::to_string(xmlCountry.end);
    }
    // The country's lines as the report reads them: cut at line feeds, a CR
    // before one dropped. The buffer is the caller's, with its slack.
    std::vector<scan::Padded> lines;
    const char* p = country.data();
    const char* const end = country.data() + country.size();
    while (p < end) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
        if (lf == nullptr) {
            return "a line without a line feed";
        }
        const char* stop = lf > p && lf[-1] == '\r' ? lf - 1 : lf;
        lines.push_back(scan::Padded::inBuffer(p, stop - p));
        p = lf + 1;
    }
    if (lines.size() != 5 || fast.end != end) {
        return "the country is " + std::to_string(lines.size()) + " lines, its end at byte " +
               std::to_string(fast.end - country.data());
    }
    check::ReadCountry read;
    read.opening = 2;
    read.name = std::string(parse(lines[1]));
    read.rahvaarv = populationOf(lines[2]);
    read.pindala = areaOf(lines[3]);
    if (read.name != fast.name || read.rahvaarv != fast.rahvaarv || read.pindala != fast.pindala) {
        return "the report reads " + shownBytes(read.name) + " " + std::to_string(read.rahvaarv) +
               " " + std::to_string(read.pindala) + ", the fast path " + shownBytes(fast.name) +
               " " + std::to_string(fast.rahvaarv) + " " + std::to_string(fast.pindala);
    }
    // The values as XML and a person read them.
    const std::string& name = xmlCountry.of(check::Value::name).text;
    const meaning::Value rahvaarv =
        meaning::population(xmlCountry.of(check::Value::population).text);
    const meaning::Value pindala = meaning::area(xmlCountry.of(check::Value::area).text);
    if (name != fast.name || !meaning::known(rahvaarv) ||
        rahvaarv.thousandths != fast.rahvaarv * 1000 || !meaning::known(pindala) ||
        pindala.thousandths != std::int64_t{fast.pindala} * 1000) {
        return "XML means " + shownBytes(name) + " " + std::to_string(rahvaarv.thousandths) + " " +
               std::to_string(pindala.thousandths);
    }
    const check::Verdict verdict = check::compare(xmlCountry, read);
    if (verdict.any()) {
        return "the comparison finds a difference";
    }
    // No rule of the line checker has anything to say of the values.
    const char* what[] = {"name", "population", "area"};
    for (std::size_t i = 0; i < 3; ++i) {
        const scan::Padded line = lines[i + 1];
        if (const check::Found f = check::valueLineFault(line, parse(line), what[i])) {
            return std::string("the line rule on the ") + what[i] + " says " + f->code;
        }
    }
    const std::string_view v[] = {parse(lines[1]), parse(lines[2]), parse(lines[3])};
    const check::Found rules[] = {check::nameFault(v[0]),
                                  check::populationFault(v[1], read.rahvaarv),
                                  check::areaFault(v[2], read.pindala),
                                  check::zeroAreaNote(read.pindala, read.rahvaarv, read.name)};
    for (const check::Found& f : rules) {
        if (f) {
            return std::string("a value rule says ") + f->code;
        }
    }
    if (check::firstNotUtf8(v[0]) != std::string_view::npos || check::holdsControl(v[0])) {
        return "the name is no plain UTF-8";
    }
    return {};
}

// Tries one country: the fast path's reading, held to the general one's.
// `mustTake`: a country written in the common shape, which it must take.
void tryCountry(const std::string& text, bool mustTake, const char* how) {
    // Exactly the slack behind it, so that the sanitizer catches a read past it.
    std::vector<char> buffer(text.size() + scan::slack, '\0');
    std::memcpy(buffer.data(), text.data(), text.size());
    const scan::Padded run = scan::Padded::inBuffer(buffer.data(), text.size());
    // Of the common shape, whatever its values: XML reads it as made from the shape.
    check::fast::Shape shape;
    if (check::fast::readShape(run, shape)) {
        ++shapes;
        const std::string why = shapeDisagreement(
            std::string_view(buffer.data(), static_cast<std::size_t>(shape.end - buffer.data())),
            shape);
        if (!why.empty()) {
            ++failures;
            std::printf("%s: of the common shape, \"%s\", but %s\n", how, shownBytes(text).c_str(),
                        why.c_str());
        }
    }
    check::fast::Country fast;
    if (!check::fast::read(run, fast)) {
        ++left;
        if (mustTake) {
            ++failures;
            std::printf("%s: not taken, though of the common shape: \"%s\"\n", how,
                        shownBytes(text).c_str());
        }
        return;
    }
    ++taken;
    // The country is what the fast path says it read; what follows it is
    // the next country's, or the list's.
    const std::string why = disagreement(
        std::string_view(buffer.data(), static_cast<std::size_t>(fast.end - buffer.data())), fast);
    if (!why.empty()) {
        ++failures;
        std::printf("%s: the fast path takes \"%s\", but %s\n", how, shownBytes(text).c_str(),
                    why.c_str());
    }
}

// A country near the common shape, its parts kept apart so that each value
// can be changed alone.
struct Parts {
    std::string indent[5];
    std::string name, rahvaarv, pindala;
    std::string lineEnd = "\n";

    std::string text() const {
        return indent[0] + "<riik>" + lineEnd + indent[1] + "<nimi>" + name + "</nimi>" + lineEnd +
               indent[2] + "<rahvaarv>" + rahvaarv + "</rahvaarv>" + lineEnd + indent[3] +
               "<pindala>" + pindala + "</pindala>" + lineEnd + indent[4] + "</riik>" + lineEnd;
    }
};

Parts generated(std::mt19937_64& rng) {
    const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    static const char* const indents[] = {"", " ", "  ", "    ", "\t", " \t ", "        "};
    static const char* const letters[] = {"A",
                                          "e",
                                          "z",
                                          "Q",
                                          " ",
                                          "'",
                                          "-",
                                          ".",
                                          "(",
                                          "7",
                                          "\xC3\xB5",
                                          "\xC3\xA4",
                                          "\xC3\x96",
                                          "\xC5\xA1",
                                          "\xC5\xBD",
                                          "\xC3\x87",
                                          "\xC5\x82",
                                          "\xE2\x82\xAC",
                                          "\xF0\x9D\x84\x9E",
                                          "\xE4\xB8\xAD"};
    Parts parts;
    for (std::string& indent : parts.indent) {
        indent = indents[pick(std::size(indents))];
    }
    const std::size_t length = 1 + pick(20);
    for (std::size_t i = 0; i < length; ++i) {
        parts.name += letters[pick(std::size(letters))];
    }
    // Values in the range no rule speaks of, now and then with a leading zero.
    const auto zeroed = [&](std::string d) { return pick(8) == 0 ? "0" + d : d; };
    // Spread over the magnitudes, as a list's are, so that a digit more or
    // less often takes a value past its limit or to 0.
    static const std::int64_t tops[] = {1, 10, 100, 1000, 8300};
    static const std::int64_t areas[] = {2, 10, 100, 1000, 10000, 148940};
    const auto below = [&](std::int64_t top) { return static_cast<std::int64_t>(rng() % top); };
    parts.rahvaarv = zeroed(std::to_string(below(tops[pick(std::size(tops))]))) + "," +
                     static_cast<char>('0' + pick(10));
    parts.pindala = zeroed(std::to_string(1 + below(areas[pick(std::size(areas))])));
    parts.lineEnd = pick(5) == 0 ? "\r\n" : "\n";
    return parts;
}

// Every byte value at each place of each value, over its byte and before it.
void everyByte(const Parts& base) {
    std::string Parts::*values[] = {&Parts::name, &Parts::rahvaarv, &Parts::pindala};
    for (std::string Parts::*value : values) {
        const std::string original = base.*value;
        for (std::size_t at = 0; at <= original.size(); ++at) {
            for (int b = 0; b < 256; ++b) {
                Parts changed = base;
                std::string& v = changed.*value;
                if (at < original.size()) {
                    v[at] = static_cast<char>(b);
                    tryCountry(changed.text(), false, "a byte over a value's");
                    v = original;
                }
                v.insert(at, 1, static_cast<char>(b));
                tryCountry(changed.text(), false, "a byte put into a value");
            }
        }
    }
}

// A change anywhere in the country's text: a byte over another, one more,
// one less, or a line twice.
std::string mutated(std::string text, std::mt19937_64& rng) {
    const auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    for (std::size_t changes = 1 + pick(2); changes > 0 && !text.empty(); --changes) {
        const std::size_t at = pick(text.size());
        static const char interesting[] = "<>&/;#\r\n\t ,.-+0123456789\x7F\x80\xC3\xEF\xFF";
        const char b =
            pick(2) == 0 ? static_cast<char>(pick(256)) : interesting[pick(sizeof interesting - 1)];
        switch (pick(4)) {
            case 0:
                text[at] = b;
                break;
            case 1:
                text.insert(at, 1, b);
                break;
            case 2:
                text.erase(at, 1);
                break;
            default: {
                const std::size_t start =
                    text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
                const std::size_t lf = text.find('\n', at);
                if (lf != std::string::npos) {
                    text.insert(start, text.substr(start, lf + 1 - start));
                }
            }
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    std::uint64_t seed = std::random_device{}();
    std::size_t countries = 20000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (arg == "--countries" && i + 1 < argc) {
            countries = std::strtoull(argv[++i], nullptr, 10);
        } else {
            files.push_back(arg);
        }
    }
    if (!files.empty()) {
        for (const std::string& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            tryCountry(text, false, file.c_str());
        }
        std::printf("%zu taken by the fast path, %zu left to the general one\n", taken, left);
        if (failures != 0) {
            std::abort();  // a crash to the fuzzer
        }
        return 0;
    }
    std::printf("seed %llu (again: --seed %llu)\n", static_cast<unsigned long long>(seed),
                static_cast<unsigned long long>(seed));
    std::mt19937_64 rng(seed);
    // The values at their limits and just past them, in every pair.
    for (const char* rahvaarv : {"8300,0", "8300,1", "0,0", "999999999,9", "1000000000,0"}) {
        for (const char* pindala : {"148940", "148941", "1", "0", "000000001", "0000000001"}) {
            Parts parts = generated(rng);
            parts.rahvaarv = rahvaarv;
            parts.pindala = pindala;
            tryCountry(parts.text(), false, "a value at its limit");
        }
    }
    for (std::size_t i = 0; i < countries; ++i) {
        const Parts parts = generated(rng);
        tryCountry(parts.text(), true, "generated");
        if (i < 16) {
            everyByte(parts);
        }
        for (int k = 0; k < 4; ++k) {
            tryCountry(mutated(parts.text(), rng), false, "changed");
        }
    }
    std::printf(
        "%zu countries taken by the fast path and held to the general one, %zu left to it; "
        "%zu of the common shape, held to XML's reading\n",
        taken, left, shapes);
    if (taken == 0 || left == 0 || shapes == taken) {
        std::printf("one path was never taken\n");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
