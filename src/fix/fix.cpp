// tihedus --fix: the source read to its end, its kind told by its first
// bytes, every country judged (judge.h), and the new file written only when
// no error was found. A unit of its own, as the check is, so that the
// report's hot path is compiled as it is without it.
#include "fix/fix.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "check/codes.h"
#include "check/comparison.h"
#include "check/diagnostic.h"
#include "check/fast_country.h"
#include "check/xml.h"
#include "fix/forms_source.h"
#include "fix/judge.h"
#include "fix/layout.h"
#include "os/os.h"
#include "report/scan.h"
#include "text/shown.h"

namespace fix {
namespace {

// A country written as attributes (<riik nimi="Eesti" rahvaarv="1,3"
// pindala="45"/>), below the root: each value attribute is told to the
// check's reading of meaning as the value element it stands for, its text
// the attribute's value, before anything the element holds. Every other
// event passes as it comes.
class AttributeCountries : public xml::Handler {
public:
    explicit AttributeCountries(check::MeantCountries& meant) : meant_(meant) {}

    void start(std::string_view name, const std::vector<xml::Attribute>& attributes,
               xml::Position at) override {
        ++depth_;
        if (depth_ < 2 || attributes.empty() || isValue(name)) {
            meant_.start(name, attributes, at);
            return;
        }
        rest_.clear();
        values_.clear();
        for (const xml::Attribute& a : attributes) {
            (isValue(a.name) ? values_ : rest_).push_back(a);
        }
        meant_.start(name, values_.empty() ? attributes : rest_, at);
        for (const xml::Attribute& a : values_) {
            meant_.start(a.name, none_, at);
            if (meant_.wantsText()) {
                meant_.text(a.value, at);
            }
            meant_.end(a.name, at);
        }
    }
    bool wantsText() const override { return meant_.wantsText(); }
    void text(std::string_view text, xml::Position at) override { meant_.text(text, at); }
    void end(std::string_view name, xml::Position at) override {
        --depth_;
        meant_.end(name, at);
    }

private:
    static bool isValue(std::string_view name) {
        const std::string local = check::localName(name);
        return local == "nimi" || local == "rahvaarv" || local == "pindala" || local == "name" ||
               local == "population" || local == "area";
    }

    check::MeantCountries& meant_;
    std::size_t depth_ = 0;
    std::vector<xml::Attribute> rest_, values_;
    const std::vector<xml::Attribute> none_;
};

// XML of any shape the check's reading of meaning knows: its countries as
// they are read whole, and where the reading stops, why.
class XmlSource {
public:
    explicit XmlSource(Judge& judge) : judge_(judge), attributes_(meant_), reader_(attributes_) {}

    // `bytes`, a line at a time, and where `padded` (scan::slack readable
    // bytes behind them) a country of the common shape read whole without
    // the reader, as the check's fast path reads one.
    void feed(std::string_view bytes, bool padded) {
        while (!bytes.empty()) {
            if (padded && atLineStart_ && fast(bytes)) {
                continue;
            }
            const std::size_t lf = bytes.find('\n');
            const std::size_t n = lf == std::string_view::npos ? bytes.size() : lf + 1;
            reader_.feed(bytes.substr(0, n));
            drain();
            atLineStart_ = lf != std::string_view::npos;
            line_ += atLineStart_;
            bytes.remove_prefix(n);
        }
    }
    void finish() {
        const xml::Result r = reader_.done() ? reader_.result() : reader_.finish();
        drain();
        if (r.outcome == xml::Outcome::read) {
            return;
        }
        const xml::Position at{r.line, r.column};
        if (!r.entity.empty()) {
            judge_.fail(check::Level::error, at,
                        "viide " + shown::quoted("&" + r.entity + ";") +
                            " pole XML-is määratud, nii et parandus ei saa teada, mida fail siit "
                            "alates tähendab; kirjuta viite asemel märk ise",
                        check::code::tundmatuViide);
        } else if (r.outcome == xml::Outcome::unsupported) {
            judge_.fail(check::Level::error, at,
                        "siin on " + r.why +
                            ", mida parandus ei loe, nii et parandus ei saa teada, mida fail siit "
                            "alates tähendab",
                        check::code::xmlTundmatu);
        } else {
            judge_.fail(check::Level::error, at,
                        "fail pole siin korrektne XML: " + r.why +
                            ", nii et parandus ei saa teada, mida fail siit alates tähendab",
                        check::code::xmlVigane);
        }
    }

private:
    // A country of the common shape right below the root, with nothing said
    // of units: XML reads it as its bytes stand, so the reader is passed
    // over it; of plain values and a name the layout carries, it is written
    // as it is.
    bool fast(std::string_view& bytes) {
        check::fast::Shape shape;
        if (!meant_.plainChildren() || !meant_.done.empty() ||
            !check::fast::readShape(scan::Padded::inBuffer(bytes.data(), bytes.size()), shape)) {
            return false;
        }
        const auto size = static_cast<std::size_t>(shape.end - bytes.data());
        if (!reader_.passOver(size, 5, 1)) {
            return false;
        }
        check::fast::Country country;
        // Plain text holds no markup, no line end and no C0 control: of what
        // the layout cannot carry, only a C1 control (U+0080 to U+009F,
        // whose UTF-8 begins with 0xC2) is left to look for.
        if (check::fast::valuesOf(shape, country) &&
            (country.name.find('\xC2') == std::string_view::npos ||
             unwritable(country.name) == nullptr)) {
            meant_.passed(line_ + 4);
            judge_.plain(country.name, static_cast<std::int32_t>(country.rahvaarv / 100),
                         country.pindala);
        } else {
            // Of the shape, but not of plain values (an area of 0, a value
            // spelt otherwise): its values are their texts, where they
            // stand, and are judged as the reader's would be.
            const check::MeantCountry meant = check::fast::meantOf(shape, line_);
            meant_.passed(meant.end);
            judge_.country(meant);
        }
        line_ += 5;
        bytes.remove_prefix(size);
        return true;
    }

    void drain() {
        while (!meant_.done.empty()) {
            // What the check says once a file of the values' tags and
            // attributes holds for the fix too, said before the country.
            if (meant_.otherTags().line != 0 && !otherTagsSaid_) {
                otherTagsSaid_ = true;
                judge_.fail(check::Level::warning, meant_.otherTags(),
                            "riikide väärtustel pole andmefaili märgendeid <nimi>, <rahvaarv> ja "
                            "<pindala>: parandus võtab, nagu aruannegi, iga riigi esimese "
                            "väärtuse nimeks, teise rahvaarvuks ja kolmanda pindalaks",
                            check::code::muudMargendid);
            }
            if (meant_.otherAttributeAt().line != 0 && !otherAttributeSaid_) {
                otherAttributeSaid_ = true;
                judge_.fail(check::Level::warning, meant_.otherAttributeAt(),
                            "väärtuse elemendil on atribuut " +
                                shown::quoted(meant_.otherAttribute()) +
                                ", mille tähendust parandus ei tea; parandus seda ei kirjuta",
                            check::code::atribuut);
            }
            judge_.country(meant_.done.front());
            meant_.done.pop_front();
        }
    }

    Judge& judge_;
    check::MeantCountries meant_;
    AttributeCountries attributes_;
    xml::Reader reader_;
    bool otherTagsSaid_ = false;
    bool otherAttributeSaid_ = false;
    bool atLineStart_ = true;
    std::size_t line_ = 1;  // the line the next byte fed stands on
};

enum class Kind { unknown, xml, csv, jsonl };

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The kind, from the source's start: `head` holds it, and `more` whether
// more may come. XML begins with '<' (after a byte-order mark and white
// space) or is in UTF-16 or UTF-32, which only the XML reader tells; JSON
// Lines begins with '{'; anything else may be the CSV form, which its header
// tells.
Kind kindOf(std::string_view head, bool more, bool& decided) {
    decided = true;
    if (head.size() >= 2 &&
        (head.substr(0, 2) == "\xFE\xFF" || head.substr(0, 2) == "\xFF\xFE" || head[0] == '\0')) {
        return Kind::xml;
    }
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
        head.remove_prefix(3);
    }
    std::size_t i = 0;
    while (i < head.size() && isSpace(head[i])) {
        ++i;
    }
    if (i == head.size()) {
        decided = !more;
        return Kind::unknown;
    }
    return head[i] == '<' ? Kind::xml : head[i] == '{' ? Kind::jsonl : Kind::csv;
}

constexpr std::size_t blockSize = std::size_t{1} << 16;
char block[blockSize + scan::slack];

}  // namespace

Outcome run(int file, Output& out, Output& messages, std::string_view fileName,
            std::size_t maxErrors) {
    check::Reporter reporter(messages, fileName, maxErrors);
    Judge judge(reporter);
    std::string head;
    Kind kind = Kind::unknown;
    bool failed = false;
    for (bool decided = false; !decided;) {
        const long n = os::readAvailable(file, block, blockSize);
        failed = n < 0;
        if (n > 0) {
            head.append(block, static_cast<std::size_t>(n));
        }
        kind = kindOf(head, n > 0, decided);
    }
    if (failed) {
        return Outcome::readFailed;
    }
    if (kind == Kind::unknown) {
        return Outcome::kindUnknown;
    }
    // A byte-order mark before a form's first line is a spreadsheet's: its
    // columns are counted after it.
    const bool bom = kind != Kind::xml && head.substr(0, 3) == "\xEF\xBB\xBF";
    const std::size_t firstColumn = bom ? 4 : 1;
    XmlSource xml(judge);
    CsvSource csv(judge, firstColumn);
    JsonLinesSource jsonl(judge, firstColumn);
    const auto feed = [&](std::string_view bytes, bool padded) {
        if (kind == Kind::xml) {
            xml.feed(bytes, padded);
        } else if (kind == Kind::csv) {
            csv.feed(bytes);
        } else {
            jsonl.feed(bytes);
        }
    };
    feed(std::string_view(head).substr(bom ? 3 : 0), false);
    head.clear();
    head.shrink_to_fit();
    for (;;) {
        const long n = os::readAvailable(file, block, blockSize);
        if (n < 0) {
            return Outcome::readFailed;
        }
        if (n == 0) {
            break;
        }
        feed(std::string_view(block, static_cast<std::size_t>(n)), true);
        if (kind == Kind::csv && csv.notCsv()) {
            return Outcome::kindUnknown;
        }
    }
    if (kind == Kind::xml) {
        xml.finish();
    } else if (kind == Kind::csv) {
        csv.finish();
        if (csv.notCsv() || !csv.headed()) {
            return Outcome::kindUnknown;
        }
    } else {
        jsonl.finish();
        if (jsonl.notJsonLines()) {
            return Outcome::kindUnknown;
        }
    }
    reporter.sum(judge.countries(), judge.countries());
    if (judge.failed()) {
        return Outcome::refused;
    }
    return writeLayout(judge.kept(), out) ? Outcome::written : Outcome::outputFailed;
}

}  // namespace fix
