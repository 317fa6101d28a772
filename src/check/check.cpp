// tihedus --check: the layout's state machine, which follows the file line by
// line as the report reads it, asks the value rules (value_rules.h) about each
// value, and hands what they find to the reporter (diagnostic.h). A unit of
// its own, so that the report's hot path is compiled as it is without it.
#include "check/check.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/codes.h"
#include "check/comparison.h"
#include "check/diagnostic.h"
#include "check/fast_country.h"
#include "check/ledger.h"
#include "check/meaning.h"
#include "check/value_rules.h"
#include "check/xml.h"
#include "os/os.h"
#include "report/country_lines.h"
#include "report/input.h"
#include "report/output.h"
#include "text/shown.h"

namespace check {
namespace {

// The name of the tag a line begins with, after any white space: "riik" for
// "  <riik>", "/riik" for "</riik>", "nimi" for "<nimi/>"; empty when no tag
// begins the line.
std::string_view tagOf(std::string_view line) {
    // A byte-order mark where two files were joined: to XML a character of
    // the list's text between its countries, which means nothing to it.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") {  // data: U+FEFF in UTF-8
        line.remove_prefix(3);
    }
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    if (i == line.size() || line[i] != '<') {
        return {};
    }
    const std::size_t start = ++i;
    while (i < line.size() && line[i] != '>' && !isSpace(line[i])) {
        ++i;
    }
    std::string_view tag = line.substr(start, i - start);
    if (tag.size() > 1 && tag.back() == '/' && tag[0] != '/') {
        tag.remove_suffix(1);
    }
    return tag;
}

// Where a line's first byte that is not white space stands, from 1; 1 for a
// blank line.
std::size_t firstColumn(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    return i == line.size() ? 1 : i + 1;
}

bool isBlank(std::string_view line) {
    for (const char c : line) {
        if (!isSpace(c)) {
            return false;
        }
    }
    return true;
}

// How many elements' tags a line holds: the '<'s that begin one, not those of
// a comment (nor the tags inside it), a CDATA section or a processing
// instruction (value_rules.h speaks of those), nor an element closed on itself after the line's
// first tag (<b/> inside a value), which is no line of the layout's either: the report reads the
// value up to it.
std::size_t tagsIn(std::string_view line) {
    std::size_t n = 0;
    const std::size_t first = line.find('<');
    for (std::size_t i = first; i != std::string_view::npos;) {
        if (line.substr(i, 4) == "<!--") {
            // Tags inside a comment are none: past its end.
            const std::size_t end = line.find("-->", i + 4);
            i = end == std::string_view::npos ? end : line.find('<', end + 3);
            continue;
        }
        const std::size_t next = line.find('<', i + 1);
        const bool markup = i + 1 < line.size() && (line[i + 1] == '!' || line[i + 1] == '?');
        bool closedOnItself = false;
        if (i != first && !markup && i + 1 < line.size() && line[i + 1] != '/') {
            const std::size_t gt = line.find('>', i);
            closedOnItself = gt != std::string_view::npos && gt < next && line[gt - 1] == '/';
        }
        n += !markup && !closedOnItself;
        i = next;
    }
    return n;
}

constexpr std::size_t places = 6;
constexpr std::size_t index(Place place) { return static_cast<std::size_t>(place); }

Place after(Place place) {
    return place == Place::closing ? Place::opening : static_cast<Place>(index(place) + 1);
}

// The value a value line holds.
Value valueAt(Place place) {
    return place == Place::name         ? Value::name
           : place == Place::population ? Value::population
                                        : Value::area;
}

// The value lines, in order.
constexpr Place valuePlaces[] = {Place::name, Place::population, Place::area};

// The tag names the data file's documentation gives the values: they mean
// what they say, wherever they stand. Other names are learnt from the file.
std::string_view documentedTag(Place place) {
    switch (place) {
        case Place::name:
            return "nimi";
        case Place::population:
            return "rahvaarv";
        case Place::area:
            return "pindala";
        default:
            return {};
    }
}

// The value line a documented tag names, if it is one.
std::optional<Place> placeNamedBy(std::string_view tag) {
    for (const Place place : valuePlaces) {
        if (tag == documentedTag(place)) {
            return place;
        }
    }
    return std::nullopt;
}

bool documented(std::string_view tag) { return placeNamedBy(tag).has_value(); }

// The file's layout as its countries have it: the tag each line of a
// country begins with (the header's is the list's own). The format never
// reads tag names, so any work, but a file uses the same ones throughout.
struct Layout {
    std::array<std::string, places> tag;
    std::array<bool, places> known{};

    bool has(Place place) const { return known[index(place)]; }
    const std::string& of(Place place) const { return tag[index(place)]; }
    bool is(Place place, std::string_view t) const { return has(place) && of(place) == t; }
    void learn(Place place, std::string_view t) {
        tag[index(place)] = std::string(t);
        known[index(place)] = true;
    }
    void forget(Place place) { known[index(place)] = false; }
};

// How the messages name each place of a country, in the forms they need:
// the line ("nime rida"), its value's stem, for "nime ja rahvaarvu rida"
// and as an object ("loeb nime ..."), the line as a place ("nime real"),
// and the value as what a line is read as ("... nimeks").
struct PlaceWords {
    const char* line;
    const char* stem;
    const char* on;
    const char* as;
};
constexpr PlaceWords placeWords[places] = {
    {"päis", "päise", "päises", "päiseks"},
    {"algusmärgendi rida", "algusmärgendi", "algusmärgendi real", "algusmärgendiks"},
    {"nime rida", "nime", "nime real", "nimeks"},
    {"rahvaarvu rida", "rahvaarvu", "rahvaarvu real", "rahvaarvuks"},
    {"pindala rida", "pindala", "pindala real", "pindalaks"},
    {"lõpumärgendi rida", "lõpumärgendi", "lõpumärgendi real", "lõpumärgendiks"},
};
const PlaceWords& wordsFor(Place place) { return placeWords[index(place)]; }

// Where a line of a country stands, as a message names it.
const char* placeName(Place place) { return wordsFor(place).line; }

// A value line, as a message says „on the name line“.
const char* onPlace(Place place) { return wordsFor(place).on; }

std::string shownTag(std::string_view tag) {
    std::string out = "<";
    shown::append(out, tag);
    out += '>';
    return out;
}

// The line checker's findings on the layout: where the report reads
// another line than the file's layout has there, or a line more. They say
// why the comparison finds a country misread; where it finds every country
// read as meant around them, they are no fault and are not said.
bool explainsOnly(std::string_view kind) {
    static constexpr std::string_view kinds[] = {
        code::mituRidaReal, code::ridaLiiast,  code::ridaPuudu,
        code::tuhiRida,     code::paisLiiast,  code::lopuridaTaandatud,
        code::vahetatud,    code::valeMargend, code::nihe};
    for (const std::string_view k : kinds) {
        if (k == kind) {
            return true;
        }
    }
    return false;
}

// The check of one file: fed every line in order, with where the report
// takes it to stand, it follows the file's own layout, which after a line out
// of step is no longer the report's.
class Checker {
public:
    Checker(Input& in, Reporter& reporter)
        : in_(in), reporter_(reporter), ledger_(reporter), xml_(meant_) {
        xml_.replaceIllFormed();
    }

    // The hooks readList() calls, header() below among them, with the
    // report's view of each line; the report's readings are kept for the
    // comparison.
    void opening(scan::Padded line) {
        if (tookFast(line)) {
            return;
        }
        reading_.opening = in_.lineNumber;
        feed(line);
    }
    void name(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        const std::string_view v = parse(line);
        reading_.name.assign(v.data(), v.size());
        feed(line);
    }
    void population(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        reading_.rahvaarv = populationOf(line);
        feed(line);
    }
    void area(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        reading_.pindala = areaOf(line);
        feed(line);
    }
    bool countryRead() {
        lastCountryLine_ = in_.lineNumber;
        if (fast_) {
            ++reportCountries_;
            return reporter_.outputOk();
        }
        ++reportCountries_;
        if (!xmlOver_ && !counting_) {
            read_.push_back(reading_);
            if (read_.size() > mostAhead) {
                fallenBehind();
            }
        }
        return reporter_.outputOk();
    }
    void closing(scan::Padded line) {
        if (fast_) {
            fast_ = false;
            return passedFast(line);
        }
        feed(line);
    }

    void header(std::string_view line) {
        lastNumber_ = in_.lineNumber;
        lastLine_ = line.size();
        lastUnended_ = !in_.linesLeft;
        if (line.substr(0, 3) == "\xEF\xBB\xBF") {  // data: a byte-order mark
            line.remove_prefix(3);
        }
        // UTF-16 or UTF-32 (a byte-order mark of theirs, or the zero bytes of
        // their ASCII): no line of it is what the report takes it for, so it
        // is said once, as what it is, and nothing else is.
        if (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF" ||
            line.find('\0') != std::string_view::npos) {
            wide_ = true;
            state_ = State::listDone;
            xmlOver_ = true;
            post(Level::error, 1, 1,
                 "fail on UTF-16 või UTF-32 kodeeringus: aruanne loeb selle baite nii, nagu need "
                 "on, ega loe sealt ühtki riiki nii, nagu mõeldud; salvesta fail UTF-8-s",
                 code::utf16);
            return;
        }
        layout_.learn(Place::header, tagOf(line));
        headerLine_ = std::string(line);
        doctypeOpen_ = line.find("<!DOCTYPE") != std::string_view::npos &&
                       line.find('[') != std::string_view::npos &&
                       line.find("]>") == std::string_view::npos;
        crammed_ = tagsIn(line) > 2;
        toXml(line);
    }

    // Where the report stops reading: at `line`, which it took for the list's
    // end (and the check, as every line, judges), or at the end of the input.
    void reportStopped(scan::Padded line) {
        feed(line);
        reportEnd_ = in_.lineNumber;
    }

    // Lines after the report has stopped, which it never reads.
    void unread(scan::Padded line) { feed(line); }

    // The end: what the file's end leaves open, and the sum.
    void finish();

    bool outputOk() const { return reporter_.outputOk(); }
    void allowFast(bool allowed) { fastAllowed_ = allowed; }

private:
    enum class State { inStep, seeking, listDone };

    // Says what is found, in the order it is found; the ledger holds it until
    // the comparison has judged the lines it speaks of, since a rule's level
    // for a value is the comparison's to decide.
    void post(Level level, std::size_t line, std::size_t column, std::string message,
              const char* code, std::optional<Value> value = std::nullopt) {
        const bool tentative = !value &&
                               (level == Level::error || code == std::string_view(code::nihe)) &&
                               explainsOnly(code);
        ledger_.post(Diagnostic{level, line, column, std::move(message), code}, value, tentative);
    }
    // The same, put among what is held at its line, for what the comparison
    // finds after the lines around it have been said.
    void insert(Level level, std::size_t line, std::size_t column, std::string message,
                const char* code) {
        ledger_.insert(Diagnostic{level, line, column, std::move(message), code});
    }
    void say(Level level, std::size_t column, std::string message, const char* code) {
        post(level, lastNumber_, column, std::move(message), code);
    }
    // A rule's fault, of the value `value` where it speaks of one.
    void say(const Found& fault, std::size_t column, std::optional<Value> value = std::nullopt) {
        if (fault) {
            post(fault->level, lastNumber_, column + fault->at, fault->message, fault->code, value);
        }
    }
    void feed(scan::Padded line);
    void judgeLine(scan::Padded line);
    void atOpening(scan::Padded line);
    void atCountryLine(scan::Padded line);
    void outOfStep(scan::Padded line, Place expected, std::string_view tag);
    // `said`: the fault is said already, and only that the report reads on
    // out of step follows.
    void outOfStepAt(std::size_t number, std::string_view line, Place expected,
                     std::string_view tag, bool said = false);
    void seek(std::string_view line);
    bool resolvePending(scan::Padded line, std::string_view tag);
    void sayStep(std::size_t number, std::size_t column);
    void beginCountry(scan::Padded line);
    void checkValue(scan::Padded line, Place place);
    bool moreLines(std::string_view line, std::size_t most);
    bool twoHeaderLines(scan::Padded line);
    void sayHeader(std::size_t listLine);
    // A line of a header before the list's tag: a declaration, a comment or
    // a DOCTYPE, or any line inside a DOCTYPE's brackets.
    static bool headerLike(std::string_view line) {
        std::size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        return line.substr(i, 2) == "<?" || line.substr(i, 2) == "<!";
    }
    // Whether a tag is the list's closing one: the header's, closed, or any
    // closing tag where the header had none.
    bool closesList(std::string_view tag) const {
        return !tag.empty() && tag[0] == '/' &&
               (layout_.of(Place::header).empty() || tag.substr(1) == layout_.of(Place::header));
    }
    // Whether a tag may open a country: the opening tag learnt, or while none
    // is, any tag that opens and names no value.
    bool opensCountry(std::string_view tag) const {
        if (layout_.has(Place::opening)) {
            return tag == layout_.of(Place::opening);
        }
        return !tag.empty() && tag[0] != '/' && !documented(tag) && !layout_.is(Place::header, tag);
    }
    // A line that opens a tag no documented one, nor the list's or a
    // country's opening or closing tag, and closes it on the line: a value
    // line, whatever its tag's name.
    bool undocumentedValue(std::string_view line, std::string_view tag) const {
        if (tag.empty() || tag[0] == '/' || documented(tag) || layout_.is(Place::opening, tag) ||
            layout_.is(Place::closing, tag) || layout_.is(Place::header, tag)) {
            return false;
        }
        const std::string closing = "</" + std::string(tag) + ">";
        return line.find(closing) != std::string_view::npos;
    }
    // Such a line where another tag was learnt, in a file of other tag names,
    // and no other value line's tag: a value still, whose tag the comparison
    // holds against most countries'.
    bool renamedValue(std::string_view line, Place place, std::string_view tag) const {
        if (place == Place::closing || documented(layout_.of(place)) ||
            !undocumentedValue(line, tag)) {
            return false;
        }
        for (const Place p : valuePlaces) {
            if (p != place && layout_.is(p, tag)) {
                return false;
            }
        }
        return true;
    }
    // Such a line where a documented tag was learnt: misspelt, or an extra
    // line, which the next line tells.
    // While the layout is learnt, in a country whose name has the documented
    // tag, this place's tag is the documented one too.
    bool misspeltValue(std::string_view line, Place place, std::string_view tag) const {
        return documentedHere(place) && undocumentedValue(line, tag);
    }
    bool documentedHere(Place place) const {
        return layout_.has(place) ? documented(layout_.of(place))
                                  : place != Place::name && layout_.has(Place::name) &&
                                        documented(layout_.of(Place::name));
    }
    // Whether a line holds the tag of another of the layout's lines than
    // its own `tag`'s: a documented one, or one the file's countries have
    // (but the list's own, where `listToo` lets it stand beside a country's).
    bool holdsOtherLines(std::string_view line, std::string_view tag, bool listToo = false) const {
        for (std::size_t i = line.find('<'); i != std::string_view::npos;
             i = line.find('<', i + 1)) {
            std::size_t j = i + 1 + (i + 1 < line.size() && line[i + 1] == '/');
            const std::size_t start = j;
            while (j < line.size() && line[j] != '>' && line[j] != '/' && !isSpace(line[j])) {
                ++j;
            }
            const std::string_view other = line.substr(start, j - start);
            if (other.empty() || other == tag || (listToo && layout_.is(Place::header, other))) {
                continue;
            }
            if (documented(other)) {
                return true;
            }
            for (std::size_t p = 0; p < places; ++p) {
                if (layout_.is(static_cast<Place>(p), other)) {
                    return true;
                }
            }
        }
        return false;
    }
    // Whether a line holds `tag` (without its '/') as a tag of its own.
    static bool holdsTag(std::string_view line, std::string_view tag, bool closing) {
        const std::string start = (closing ? "</" : "<") + std::string(tag);
        for (std::size_t at = line.find(start); at != std::string_view::npos;
             at = line.find(start, at + 1)) {
            const std::size_t after = at + start.size();
            if (after < line.size() &&
                (line[after] == '>' || line[after] == '/' || isSpace(line[after]))) {
                return true;
            }
        }
        return false;
    }
    // An opening or a closing line with more elements on it than its tag,
    // none of them a value's or another line of the layout (a code, a year,
    // the list closed and opened again): the report passes over all of it,
    // and so does the check.
    bool passedOver(std::string_view line, Place place, std::string_view tag) const {
        std::string_view own = layout_.has(Place::opening)
                                   ? std::string_view(layout_.of(Place::opening))
                               : opensCountry(tag) ? tag
                                                   : std::string_view();
        return !own.empty() && holdsTag(line, own, place == Place::closing) &&
               !holdsOtherLines(line, own, true);
    }
    void sayUnread(scan::Padded line) {
        unreadSaid_ = true;
        say(Level::error, firstColumn(line),
            "aruanne ei loe siin algavat riiki ega järgmisi, sest tema jaoks lõpeb loetelu real " +
                std::to_string(reportEnd_),
            code::riikLoeteluJarel);
    }
    // The tag a place's line begins with, after a space; nothing while it is unknown.
    std::string expectedTag(Place place) const {
        if (layout_.has(place)) {
            return ' ' + shownTag(layout_.of(place));
        }
        const bool value =
            place == Place::name || place == Place::population || place == Place::area;
        return value && documentedHere(place) ? ' ' + shownTag(documentedTag(place))
                                              : std::string();
    }

    // The fast path (fast_country.h): a country of the common shape, taken
    // whole where nothing of the general path is still held for it.
    bool tookFast(scan::Padded line);
    bool caughtUp();
    void tookShape(const fast::Shape& shape);
    void passedFast(scan::Padded line) {
        lastNumber_ = in_.lineNumber;
        lastLine_ = line.size();
        lastUnended_ = !in_.linesLeft;
    }

    // The comparison's steps: the lines handed to the XML reader, each
    // country it reads judged once the line checker has passed its lines,
    // and what is held said once nothing still to be judged speaks of it.
    void toXml(std::string_view line);
    void judge(bool end);
    void judgeNext();
    void judgeCountry(const MeantCountry& meant, const ReadCountry& read);
    void notInFile(const ReadCountry& read);
    void notRead(const MeantCountry& meant);
    void xmlStopped();
    static std::string notXml(const std::string& why);
    void fallenBehind();
    void flush(bool end);
    bool errorIn(std::size_t from, std::size_t to, bool valuesToo) const {
        return ledger_.errorIn(from, to, valuesToo);
    }

    // The most countries the report may read ahead of the XML reader (inside
    // a comment that hides them from XML, say) before the check stops
    // comparing: what is kept for the comparison stays small.
    static constexpr std::size_t mostAhead = 1 << 12;
    static constexpr std::size_t xmlPiece = 1 << 14;

    Input& in_;
    Reporter& reporter_;
    Ledger ledger_;

    // Where the reading stands: the last line fed, and what the file is.
    std::size_t lastNumber_ = 0;  // the last line fed, so that the end's repeats are passed over
    std::size_t lastLine_ = 0;    // its length
    bool lastUnended_ = false;    // it was the input's last line, with no line feed
    std::size_t reportEnd_ = 0;   // where the report stopped reading, 0 while it reads
    bool wide_ = false;           // the file is in UTF-16 or UTF-32

    // The line checker: the file's own layout, and where in it the next line stands.
    Layout layout_;
    bool layoutConfirmed_ = false;  // a country has been read whole in the layout learnt
    State state_ = State::inStep;
    Place place_ = Place::opening;  // where the next line stands, by the file's own layout
    std::string headerLine_;
    bool doctypeOpen_ = false;  // the header's DOCTYPE goes on past its first line
    bool crammed_ = false;      // the header line holds the layout's other lines too
    std::size_t countries_ = 0;
    std::size_t countryStart_ = 0;
    bool openingBare_ = false;  // this country's opening line is a tag with nothing after it
    // A value line that bears the next value's documented tag: the line before
    // it missing, or the two swapped, which the next line tells. Or a value
    // line whose tag is no documented one (misspelt): an extra line where the
    // next bears this place's tag, else this place's value.
    struct Pending {
        std::size_t number;
        std::string line;  // with the reader's slack behind it
        std::string tag;
        Place place;
        bool misspelt;
    };
    bool pending_ = false;
    Pending held_;

    // The report's reading, as the line checker's messages state it.
    std::string name_;             // this country's name
    std::int64_t population_ = 0;  // this country's population
    bool populationRead_ = false;
    std::size_t reportCountries_ = 0;  // the countries the report lists
    std::size_t lastCountryLine_ = 0;  // where the last of them ends
    std::size_t lostAt_ = 0;           // where the file's meaning became unknown

    // What is said once a file: the first name that is not UTF-8 (line 0:
    // none yet) and what every such name tells of the code page; the
    // countries after the list's end; that the report reads out of step.
    std::size_t encodingNumber_ = 0;
    std::size_t encodingColumn_ = 0;
    std::string encodingName_;
    CodePage codePage_;
    bool unreadSaid_ = false;
    bool stepSaid_ = false;

    // The comparison: the file as XML means it beside the report's reading.
    MeantCountries meant_;
    xml::Reader xml_;
    bool xmlOver_ = false;     // the XML reading has ended, and what ended it been said
    bool counting_ = false;    // the comparison has stopped, XML only counts the countries
    std::size_t unread_ = 0;   // the bytes added to the XML reader since it last read
    ReadCountry reading_;      // the country the report is reading
    Queue<ReadCountry> read_;  // the countries the report has read, not yet judged
    bool unmatchedSaid_ = false;
    bool hiddenRun_ = false;  // the last country the report read is none to XML
    bool otherTagsSaid_ = false;
    bool otherAttributeSaid_ = false;

    // What the line checker's accounts before line `before` come to, once the
    // comparison has judged the countries there (Ledger::settle()).
    void settle(std::size_t before, bool misread) {
        if (ledger_.settle(before, misread)) {
            stepSaid_ = false;
        }
    }

    // The country the fast path is taking, while the report hands its lines over.
    bool fast_ = false;
    fast::Country fastCountry_;
    bool fastRun_ = false;  // the last country was taken so, and no line has been fed since
    bool fastAllowed_ = true;
    std::size_t shapeLines_ = 0;  // lines of a country whose XML reading is done, still to feed
};

void Checker::feed(scan::Padded line) {
    fastRun_ = false;
    // Once the input has ended inside a country, the report's reads repeat
    // the last line: it is the same line, and was judged once.
    if (in_.lineNumber == lastNumber_ || wide_) {
        lastNumber_ = in_.lineNumber;
        return;
    }
    lastNumber_ = in_.lineNumber;
    lastLine_ = line.size();
    lastUnended_ = !in_.linesLeft;
    judgeLine(line);
    if (shapeLines_ != 0) {
        --shapeLines_;
    } else {
        toXml(line);
    }
}

void Checker::judgeLine(scan::Padded line) {
    switch (state_) {
        case State::inStep:
            if (place_ == Place::opening) {
                atOpening(line);
            } else {
                atCountryLine(line);
            }
            break;
        case State::seeking:
            seek(line);
            break;
        case State::listDone:
            // Countries after the list's end, which the report never reads:
            // said once, and not checked.
            if (reportEnd_ != 0 && !unreadSaid_ && layout_.has(Place::opening) &&
                tagOf(line) == layout_.of(Place::opening)) {
                sayUnread(line);
            }
            break;
    }
}

// A line that holds more of the layout's lines than its own `most` tags
// allow (a country, or the whole list, on one line; CR alone ending lines):
// the report reads one value a line.
std::string crammedMessage(std::string_view line) {
    std::string message = "real on mitu andmefaili rida (" + std::to_string(tagsIn(line)) +
                          " märgendit), aga aruanne loeb igalt realt ühe väärtuse";
    if (line.find('\r') != std::string_view::npos) {
        message += "; read lõpevad märgiga CR, mida aruanne reavahetuseks ei loe";
    }
    return message;
}

bool Checker::moreLines(std::string_view line, std::size_t most) {
    const std::size_t tags = tagsIn(line);
    if (tags <= most || tags <= 2) {
        return false;
    }
    say(Level::error, firstColumn(line), crammedMessage(line), code::mituRidaReal);
    return true;
}

// A header of more lines than one (a declaration, a comment, a DOCTYPE over
// several lines, before the list's tag): the report takes the first for the
// list's opening line and the second for the first country's.
void Checker::sayHeader(std::size_t listLine) {
    const std::size_t extra = listLine - 1;
    post(Level::error, std::min<std::size_t>(2, listLine), 1,
         "päises on ilmselt " +
             (extra == 1 ? std::string("üks üleliigne rida")
                         : std::to_string(extra) + " üleliigset rida") +
             " (" +
             (extra == 1   ? std::string("rida 1 ")
              : extra == 2 ? std::string("read 1 ja 2, esimene ")
                           : "read 1 kuni " + std::to_string(extra) + ", esimene ") +
             shown::quoted(headerLine_) + "; loetelu algab real " + std::to_string(listLine) +
             "): aruanne loeb rea 1 päiseks, rea 2 esimese riigi algusmärgendi reaks ja "
             "kõik järgmised read nihkes",
         code::paisLiiast);
}

void Checker::atOpening(scan::Padded line) {
    const std::string_view tag = tagOf(line);
    // More lines of a header that begins with a declaration, a comment or a
    // DOCTYPE, before the list's own line.
    if (countries_ == 0 && !layoutConfirmed_ && !stepSaid_ && headerLike(headerLine_) &&
        (doctypeOpen_ || headerLike(line))) {
        const std::string_view text = line;
        if (doctypeOpen_ && text.find("]>") != std::string_view::npos) {
            doctypeOpen_ = false;
            const std::string_view after = text.substr(text.find("]>") + 2);
            if (const std::size_t lt = after.find('<'); lt != std::string_view::npos) {
                // The list opens on this line too: its countries come in step
                // with the file, and out of step with the report.
                layout_.learn(Place::header, tagOf(after.substr(lt)));
                sayHeader(lastNumber_);
                sayStep(lastNumber_ + 1, 1);
            }
        }
        return;
    }
    if (endsList(line)) {  // the list's end, where the report ends it too
        state_ = State::listDone;
        return;
    }
    if (closesList(tag)) {
        // Not the list's end to the report, whose second character test fails.
        say(Level::error, 1,
            "loetelu lõpurida " + shown::quoted(line) +
                " on taandatud; aruanne loeb selle uue riigi algusmärgendi reaks, sest rea teine "
                "märk pole /",
            code::lopuridaTaandatud);
        state_ = State::listDone;
        return;
    }
    if (passedOver(line, Place::opening, tag)) {
        beginCountry(line);
        return;
    }
    if (moreLines(line, 1)) {
        // What the line holds is said; that the report reads on out of step follows.
        outOfStepAt(lastNumber_, line, Place::opening, tag, true);
        return;
    }
    if (opensCountry(tag)) {
        beginCountry(line);
        return;
    }
    outOfStep(line, Place::opening, tag);
}

void Checker::beginCountry(scan::Padded line) {
    ++countries_;
    countryStart_ = lastNumber_;
    populationRead_ = false;
    name_.clear();
    if (reportEnd_ != 0 && !unreadSaid_) {
        sayUnread(line);
    }
    const std::string_view tag = tagOf(line);
    // A tag alone, without attributes: one with them (a country's values in
    // attributes) is no line of a header.
    const std::string_view text = line;
    const std::size_t lt = text.find('<');
    openingBare_ = !tag.empty() && lt != std::string_view::npos &&
                   text.find('>') + 1 == text.size() && lt + 1 + tag.size() + 1 == text.size();
    if (!layout_.has(Place::opening)) {
        layout_.learn(Place::opening, tag);
    }
    state_ = State::inStep;
    place_ = Place::name;
}

// The first country's name line a tag alone, after an opening line that was
// one too: the header has a line more than the report reads (an XML
// declaration, a comment, a DOCTYPE before the list's tag), and the report
// reads every line after it out of step. Said once, at the line where the
// first country should open, and the checking goes on in the file's layout.
bool Checker::twoHeaderLines(scan::Padded line) {
    if (countries_ != 1 || layoutConfirmed_ || !openingBare_) {
        return false;
    }
    const std::string_view tag = tagOf(line);
    if (tag.empty() || tag[0] == '/' ||
        std::string_view(line).find('>') + 1 != std::string_view(line).size() || documented(tag)) {
        return false;
    }
    if (headerLike(headerLine_)) {
        sayHeader(countryStart_);
    } else {
        post(Level::error, countryStart_, 1,
             "päises on ilmselt üks üleliigne rida (rida " + std::to_string(countryStart_) + " " +
                 shown::quoted("<" + layout_.of(Place::opening) + ">") + "): aruanne loeb rea " +
                 std::to_string(countryStart_) +
                 " esimese riigi algusmärgendi reaks ja kõik järgmised read nihkes",
             code::paisLiiast);
    }
    sayStep(lastNumber_, firstColumn(line));
    layout_.learn(Place::header, layout_.of(Place::opening));
    layout_.forget(Place::opening);
    countries_ = 0;
    beginCountry(line);
    return true;
}

void Checker::atCountryLine(scan::Padded line) {
    const Place place = place_;
    if (place == Place::name && twoHeaderLines(line)) {
        return;
    }
    const std::string_view tag = tagOf(line);
    if (pending_) {
        resolvePending(line, tag);
        return;
    }
    const bool closingTag = !tag.empty() && tag[0] == '/';
    const bool valueLine = place != Place::closing;
    const std::optional<Place> named = placeNamedBy(tag);
    bool inPlace;
    if (tag.empty()) {
        // A line with text but no tags holds a value still, read whole.
        inPlace = valueLine && !isBlank(line);
    } else if (valueLine && named.has_value()) {
        // A documented tag stands for its value: another value's is read as
        // this one (below), and none of them opens or closes a country.
        inPlace = true;
    } else if (layout_.has(place)) {
        inPlace = tag == layout_.of(place) || renamedValue(line, place, tag);
    } else {
        // While the layout is being learnt: a value line's tag opens, the
        // closing line's closes, and none is the country's opening tag or
        // another line's.
        inPlace = closingTag != valueLine && !layout_.is(Place::opening, tag) && !named.has_value();
        for (const Place p : valuePlaces) {
            inPlace = inPlace && !(p != place && layout_.is(p, tag));
        }
        inPlace = inPlace && !(place != Place::closing && layout_.is(Place::closing, tag));
        // A tag no documented one where the documented one is due: an extra
        // line, or this value's tag misspelt, which the next line tells.
        inPlace = inPlace && !(valueLine && misspeltValue(line, place, tag));
    }
    const bool closingPassedOver = !inPlace && !valueLine && passedOver(line, Place::closing, {});
    inPlace = inPlace || closingPassedOver;
    if (!inPlace && valueLine && misspeltValue(line, place, tag)) {
        pending_ = true;
        held_ = Pending{lastNumber_, std::string(line), std::string(tag), place, true};
        held_.line.append(scan::slack, '\0');
        return;
    }
    if (!inPlace) {
        outOfStep(line, place, tag);
        return;
    }
    if (valueLine && named.has_value() && named == after(place)) {
        pending_ = true;
        held_ = Pending{lastNumber_, std::string(line), std::string(tag), place, false};
        place_ = after(place);
        return;
    }
    if (valueLine && named.has_value() && named != place) {
        // An area where the population should be, say: still in step, but the
        // report reads it as this line's value.
        say(Level::error, firstColumn(line),
            std::string(onPlace(place)) + " on märgend " + shownTag(tag) +
                "; aruanne loeb selle rea väärtuse " + wordsFor(place).as,
            code::valeMargend);
    } else if (!tag.empty() && !layout_.has(place)) {
        layout_.learn(place, tag);
    }
    // One value with more elements on its line is read in step, and the
    // comparison judges it; the layout's other lines on it put the report
    // out of step.
    const std::size_t most = valueLine ? 2 : 1;
    if (!closingPassedOver && tagsIn(line) > 2 && (!valueLine || holdsOtherLines(line, tag)) &&
        moreLines(line, most)) {
        outOfStepAt(lastNumber_, line, place, tag, true);
        return;
    }
    if (valueLine) {
        checkValue(line, place);
    } else {
        layoutConfirmed_ = true;
    }
    place_ = after(place);
}

// That the report reads out of step from line `number` on: said once.
void Checker::sayStep(std::size_t number, std::size_t column) {
    if (!stepSaid_) {
        stepSaid_ = true;
        post(Level::note, number, column,
             "siit alates loeb aruanne ridu nihkes; kontroll jätkub järgmisest riigist",
             code::nihe);
    }
}

// Out of step, the next country's opening line is looked for.
void Checker::seek(std::string_view line) {
    if (endsList(line) || closesList(tagOf(line))) {
        state_ = State::listDone;
    } else if (opensCountry(tagOf(line))) {
        beginCountry(scan::Padded::inBuffer(line.data(), line.size()));
    }
}

// The line after one that bore the next value's tag: the two tags swapped
// back, or else that line was out of step, its own line missing.
bool Checker::resolvePending(scan::Padded line, std::string_view tag) {
    pending_ = false;
    const Place earlier = held_.place;
    if (held_.misspelt && tag != documentedTag(earlier)) {
        // The held line was the value, its tag misspelt (which the
        // comparison names): judged as the value it is, then this line.
        const std::size_t number = lastNumber_;
        lastNumber_ = held_.number;
        const std::size_t length = held_.line.size() - scan::slack;
        checkValue(scan::Padded::inBuffer(held_.line.data(), length), earlier);
        lastNumber_ = number;
        place_ = after(earlier);
        atCountryLine(line);
        return true;
    }
    if (!held_.misspelt && tag == documentedTag(earlier)) {
        post(Level::error, held_.number, firstColumn(held_.line),
             std::string(wordsFor(earlier).stem) + " ja " + wordsFor(place_).stem +
                 " rida on ilmselt omavahel vahetatud: " + onPlace(earlier) + " on " +
                 shownTag(held_.tag) + ", " + onPlace(place_) + " " + shownTag(tag) +
                 "; aruanne loeb " + wordsFor(place_).stem + " " + wordsFor(earlier).as + " ja " +
                 wordsFor(earlier).stem + " " + wordsFor(place_).as,
             code::vahetatud);
        if (place_ == Place::population) {
            population_ = populationOf(line);
            populationRead_ = true;
        }
        place_ = after(place_);
        return true;
    }
    outOfStepAt(held_.number, held_.line, earlier, held_.tag);
    if (state_ == State::seeking) {
        seek(line);
    }
    return true;
}

void Checker::outOfStep(scan::Padded line, Place expected, std::string_view tag) {
    outOfStepAt(lastNumber_, line, expected, tag);
}

void Checker::outOfStepAt(std::size_t number, std::string_view line, Place expected,
                          std::string_view tag, bool said) {
    const std::string want =
        std::string("siin peaks olema ") + placeName(expected) + expectedTag(expected);
    std::string message;
    const char* kind = code::ridaPuudu;
    const bool opens = layout_.is(Place::opening, tag) && expected != Place::opening;
    const Place next = after(expected);
    if (isBlank(line)) {
        message = "tühi rida on ilmselt üleliigne: " + want;
        kind = code::tuhiRida;
    } else if (opens) {
        // The country named by its name where it has been read, never as
        // "this country": the message stands alone on its line.
        // An empty name would read as a slip: the country by its line then.
        const std::string country = expected == Place::name || name_.empty()
                                        ? "real " + std::to_string(countryStart_) + " alanud riigi"
                                        : "riigi " + shown::quoted(name_);
        message = expected == Place::closing
                      ? country + " lõpumärgendi rida on ilmselt puudu: siin algab juba uus riik " +
                            shownTag(tag)
                      : country + " viimased read on ilmselt puudu: " + want +
                            ", aga algab uus riik " + shownTag(tag);
    } else if (!tag.empty() && (layout_.is(next, tag) || placeNamedBy(tag) == next)) {
        message = std::string(placeName(expected)) + " on ilmselt puudu: " +
                  (layout_.has(expected) ? "siin peaks olema" + expectedTag(expected) + ", aga on "
                                         : std::string("siin on juba ")) +
                  shownTag(tag);
    } else {
        kind = code::ridaLiiast;
        message =
            "rida on ilmselt üleliigne: " + want + ", aga on " +
            (tag.empty() || tag[0] == '!' || tag[0] == '?' ? shown::quoted(line) : shownTag(tag));
    }
    if (!said) {
        post(Level::error, number, firstColumn(line), message, kind);
    }
    sayStep(number, firstColumn(line));
    // A layout that one country has not yet borne out may itself be the slip.
    if (!layoutConfirmed_) {
        for (const Place p : valuePlaces) {
            layout_.forget(p);
        }
        layout_.forget(Place::closing);
    }
    state_ = State::seeking;
    if (opens) {
        beginCountry(scan::Padded::inBuffer(line.data(), line.size()));
    }
}

// A value line: its markup and tags, then its value, each by its rule.
void Checker::checkValue(scan::Padded line, Place place) {
    const std::string_view v = parse(line);
    // An element closed on itself (<nimi/>): no value, right after "/>".
    const bool empty = v.empty() && v.data() - line.data() >= 2 && v.data()[-1] == '>' &&
                       v.data()[-2] == '/' &&
                       isBlank(std::string_view(v.data(), line.end() - v.data()));
    // A value's column; an empty element's, where there is none, is its tag's.
    const std::size_t column =
        empty ? firstColumn(line)
              : static_cast<std::size_t>(afterTag(line).data() - line.data()) + 1;
    const Found lineFault = valueLineFault(line, v, onPlace(place), !in_.linesLeft);
    say(lineFault, 1, valueAt(place));
    // Markup the report does not read as XML changes what it reads: that is
    // the fault, and the value's own would only follow from it.
    const bool misread = lineFault && lineFault->level == Level::error &&
                         std::string_view(line).find('>') != std::string_view::npos;
    switch (place) {
        case Place::name:
            name_.assign(v.data(), v.size());
            // An empty name however it is spelt: <nimi/> or <nimi></nimi>.
            if (v.empty() && !misread) {
                post(Level::warning, lastNumber_, column,
                     "nimi on tühi; aruanne loeb nimeks tühja teksti", code::nimiTuhi, Value::name);
            } else if (!misread) {
                say(nameFault(v), column, Value::name);
            }
            // Said once a file, at its first such name but at the end, when
            // every name has told what it can of the code page.
            if (const std::size_t at = firstNotUtf8(v); at != std::string_view::npos) {
                codePage_.add(v);
                if (encodingNumber_ == 0) {
                    encodingNumber_ = lastNumber_;
                    encodingColumn_ = column + at;
                    encodingName_.assign(v.data(), v.size());
                }
            }
            break;
        case Place::population:
            population_ = populationOf(line);
            populationRead_ = true;
            if (!misread) {
                say(populationFault(v, population_), column, Value::population);
            }
            break;
        case Place::area: {
            const std::int32_t pindala = areaOf(line);
            const Found fault = misread ? std::nullopt : areaFault(v, pindala);
            say(fault, column, Value::area);
            // An area of 0 as it is written: not one the line or the value
            // has an error in, whose 0 is the report's reading, not the file's.
            const bool wrong = misread || (fault && fault->level == Level::error) ||
                               (lineFault && lineFault->level == Level::error);
            if (populationRead_ && !wrong) {
                say(zeroAreaNote(pindala, population_, name_), column, Value::area);
            }
            break;
        }
        default:
            break;
    }
}

// A country of the common shape, which the report reads as XML does and no
// rule speaks of, is taken whole from the block: what the general path
// would have found in it is counted, and nothing is said. Only where that
// path holds nothing more (every country before it judged, no line held
// back) and has learnt the documented layout, and only where the whole
// country lies in the block, so that its values stay views.
bool Checker::tookFast(scan::Padded line) {
    // Right after a country taken so, nothing has changed that these ask.
    if (!fastRun_ &&
        (!fastAllowed_ || xmlOver_ || counting_ || wide_ || pending_ || state_ != State::inStep ||
         place_ != Place::opening || !layoutConfirmed_ || reportEnd_ != 0 ||
         !layout_.is(Place::opening, "riik") || !layout_.is(Place::closing, "/riik") ||
         !layout_.is(Place::name, "nimi") || !layout_.is(Place::population, "rahvaarv") ||
         !layout_.is(Place::area, "pindala"))) {
        return false;
    }
    const std::less<const char*> before;
    fast::Shape shape;
    fast::Country country;
    if (before(line.data(), in_.block) || !before(line.data(), in_.end) ||
        !fast::readShape(inBlock(in_, line.data()), shape)) {
        return false;
    }
    const bool plain = fast::valuesOf(shape, country);
    if ((!fastRun_ && !caughtUp()) || !meant_.plainChildren() ||
        !xml_.passOver(static_cast<std::size_t>(shape.end - line.data()), 5, 1)) {
        return false;
    }
    if (!plain) {
        tookShape(shape);
        return false;
    }
    // As the line checker and the comparison would have left it.
    ++countries_;
    countryStart_ = in_.lineNumber;
    openingBare_ = true;
    hiddenRun_ = false;
    meant_.passed(in_.lineNumber + 4);
    fastCountry_ = country;
    fast_ = true;
    fastRun_ = true;
    passedFast(line);
    return true;
}

// A country of the common shape whose values are not all plain: what XML
// reads of it is plain to see (its texts are plain text, which XML takes
// byte for byte, each where it stands), so it is put among the countries
// XML has read as the reader would have put it, and its lines go to the
// line checker alone, whose rules and the comparison judge it as ever.
void Checker::tookShape(const fast::Shape& shape) {
    MeantCountry country = fast::meantOf(shape, in_.lineNumber);
    meant_.passed(country.end);
    meant_.done.push_back(std::move(country));
    shapeLines_ = 5;
}

// The general path brought to where the fast one can take over: the lines
// fed so far read as XML, and each country read whole judged, where it is
// the one the report read at the same line. False where anything is left.
bool Checker::caughtUp() {
    if (unread_ != 0) {
        xml_.feed();
        unread_ = 0;
    }
    if (xml_.done()) {
        return false;
    }
    while (!meant_.done.empty() && !read_.empty() && meant_.done.front().end <= lastNumber_ &&
           read_.front().opening == meant_.done.front().start.line) {
        judgeCountry(meant_.done.front(), read_.front());
        read_.pop_front();
        meant_.done.pop_front();
    }
    if (!meant_.done.empty() || !read_.empty() || meant_.openCountry() != 0) {
        return false;
    }
    // What is held for the lines judged is said, as after any judging.
    flush(false);
    return true;
}

// Each line goes to the XML reader as the file holds it: the report's lines
// have lost their line feeds (and a CR before one, which XML drops too).
// They go in pieces of some kilobytes, which the reader reads with fewer
// constructs cut short than a line at a time.
void Checker::toXml(std::string_view line) {
    if (xmlOver_) {
        return;
    }
    // A line of many pieces goes in piece by piece, each read as it comes:
    // what the reader reads as it goes (a comment) is let go as it goes,
    // not held beside the report's own copy of the line.
    while (line.size() > xmlPiece) {
        xml_.feed(line.substr(0, xmlPiece));
        line.remove_prefix(xmlPiece);
    }
    xml_.add(line, in_.linesLeft ? "\n" : "");
    unread_ += line.size() + 1;
    if (unread_ >= xmlPiece) {
        xml_.feed();
        unread_ = 0;
        judge(false);
    }
}

void Checker::judge(bool end) {
    if (end && !xmlOver_) {
        xml_.feed();
    }
    if (counting_) {
        meant_.done.clear();
    }
    // A country is judged once the line after it is, where the line checker
    // says what a line it held back was.
    while (!meant_.done.empty() && (end || meant_.done.front().end < lastNumber_)) {
        judgeNext();
    }
    if (!xmlOver_ && (xml_.done() || end)) {
        xmlStopped();
    }
    if (end) {
        // After the last country: the report read as many as the file holds,
        // or what the line checker found left some out or added some.
        const bool wholeXml = xml_.done() && xml_.result().outcome == xml::Outcome::read;
        settle(std::numeric_limits<std::size_t>::max(),
               !wholeXml || meant_.count() != reportCountries_);
    }
    flush(end);
}

void Checker::judgeNext() {
    const MeantCountry& meant = meant_.done.front();
    while (!read_.empty() && read_.front().opening < meant.start.line) {
        notInFile(read_.front());
        read_.pop_front();
    }
    if (!read_.empty() && read_.front().opening == meant.start.line) {
        judgeCountry(meant, read_.front());
        read_.pop_front();
    } else {
        notRead(meant);
    }
    meant_.done.pop_front();
}

namespace {

// A value in thousandths as a person writes it: 45339 as 45,339, 5000 as 5.
std::string inThousandths(std::int64_t thousandths) {
    const bool minus = thousandths < 0;
    const std::uint64_t n = minus ? 0 - static_cast<std::uint64_t>(thousandths)
                                  : static_cast<std::uint64_t>(thousandths);
    std::string out = (minus ? "-" : "") + std::to_string(n / 1000);
    if (const std::uint64_t rest = n % 1000; rest != 0) {
        std::string digits = std::to_string(rest + 1000).substr(1);
        while (digits.back() == '0') {
            digits.pop_back();
        }
        out += ',' + digits;
    }
    return out;
}

const char* valueStem(Value v) {
    return v == Value::name ? "nimi" : v == Value::population ? "rahvaarv" : "pindala";
}

}  // namespace

void Checker::judgeCountry(const MeantCountry& meant, const ReadCountry& read) {
    hiddenRun_ = false;
    const Verdict verdict = compare(meant, read, xml_.codePage());
    if (meant_.otherTags().line != 0 && !otherTagsSaid_) {
        otherTagsSaid_ = true;
        insert(
            Level::warning, meant_.otherTags().line, meant_.otherTags().column,
            "riikide väärtustel pole andmefaili märgendeid <nimi>, <rahvaarv> ja <pindala>: "
            "kontroll võtab, nagu aruannegi, iga riigi esimese väärtuse nimeks, teise rahvaarvuks "
            "ja kolmanda pindalaks; kontrolli lubadus kehtib ainult nende märgendite kohta",
            code::muudMargendid);
    }
    if (meant_.otherAttributeAt().line != 0 && !otherAttributeSaid_) {
        otherAttributeSaid_ = true;
        insert(Level::warning, meant_.otherAttributeAt().line, meant_.otherAttributeAt().column,
               "väärtuse elemendil on atribuut " + shown::quoted(meant_.otherAttribute()) +
                   ", mille tähendust kontroll ei tea; aruanne atribuute ei loe",
               code::atribuut);
    }
    const std::size_t from = meant.start.line;
    const std::size_t to = meant.end;
    // A country read as meant where it begins: the report is in step there,
    // and what the line checker found before it misread nothing.
    if (verdict.any()) {
        settle(to + 1, true);
    } else {
        settle(from, false);
    }
    const bool layoutFault = errorIn(from, to, false);
    for (std::size_t k = 0; k < valueCount; ++k) {
        const Value value = static_cast<Value>(k);
        const bool ruled = ledger_.rule(from, to, value, verdict.differs[k]);
        if (!verdict.differs[k] || ruled || layoutFault) {
            continue;
        }
        const MeantValue& v = meant.of(value);
        const xml::Position at = v.present ? v.at : meant.start;
        std::string message = std::string(valueStem(value)) + " " + shown::quoted(v.text) + ": ";
        const char* kind = code::aruanneErineb;
        if (value == Value::name) {
            // The control character as the report prints it (a CR, where
            // XML reads a line feed).
            const auto control = std::find_if(read.name.begin(), read.name.end(), [](char c) {
                return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7F';
            });
            if (!v.present || v.nested || v.twice) {
                message = "real " + std::to_string(meant.start.line) + " algaval riigil " +
                          (!v.present ? std::string("pole XML-i järgi nime")
                           : v.nested ? std::string("on nimes teine element")
                                      : std::string("on kaks nime")) +
                          ", nii et kontroll ei saa teada, mida fail nimeks tähendab; aruanne "
                          "kirjutab nimeks " +
                          shown::quoted(read.name);
            } else if (control != read.name.end()) {
                // The names are the same: what differs is what the terminal makes of it.
                std::string shownControl;
                shown::append(shownControl, std::string_view(&*control, 1));
                message = std::string(valueStem(value)) + " " + shown::quoted(read.name) +
                          ": nimes on juhtmärk " + shownControl +
                          ", mille aruanne kirjutab muutmata kujul";
            } else {
                message += "aruanne kirjutab nimeks " + shown::quoted(read.name);
            }
        } else {
            const bool population = value == Value::population;
            const meaning::Value m = population ? verdict.rahvaarv : verdict.pindala;
            const std::string reading =
                population ? thousands(read.rahvaarv) : std::to_string(read.pindala);
            if (!v.present && !meant.unknownTag.empty()) {
                kind = code::tundmatuMargend;
                const std::size_t other = meant.otherFor(k);
                message = "märgend " + shownTag(meant.others[other]) +
                          " pole ükski andmefaili märgenditest (<nimi>, <rahvaarv>, <pindala>), "
                          "nii et riigil " +
                          shown::quoted(meant.of(Value::name).text) + " pole XML-i järgi " +
                          (population ? "rahvaarvu" : "pindala") + "; aruanne loeb väärtuseks " +
                          reading;
                insert(Level::error, meant.othersAt[other].line, meant.othersAt[other].column,
                       message, kind);
                continue;
            }
            if (v.nested || v.twice) {
                kind = v.nested ? code::margistusVaartuses : code::topeltVaartus;
                message += (v.nested ? std::string("väärtuses on teine element")
                                     : "riigil " + shown::quoted(meant.of(Value::name).text) +
                                           " on see väärtus kaks korda") +
                           ", nii et kontroll ei saa teada, mida fail tähendab; aruanne loeb "
                           "väärtuseks " +
                           reading + " ja kirjutab tiheduseks " + verdict.printed;
            } else if (v.present && !v.scale.known) {
                kind = code::atribuudiUhik;
                message +=
                    "atribuut " + shown::quoted(v.scale.said) +
                    (v.scale.nameUnknown ? " näib andvat väärtusele ühiku, aga kontroll ei tunne "
                                           "atribuudi nime"
                                         : " annab väärtusele ühiku, mida kontroll ei tunne") +
                    ", nii et kontroll ei saa teada, mida fail tähendab; aruanne loeb "
                    "väärtuseks " +
                    reading + " ja kirjutab tiheduseks " + verdict.printed;
            } else if (!v.present) {
                kind = code::arvTundmatu;
                message = "real " + std::to_string(meant.start.line) +
                          " algaval riigil pole XML-i järgi " +
                          (population ? "rahvaarvu" : "pindala") + "; aruanne loeb väärtuseks " +
                          reading + " ja kirjutab tiheduseks " + verdict.printed;
            } else if (!meaning::known(m)) {
                kind = code::arvTundmatu;
                message +=
                    "selle kirjapildi tähendust ei saa kindlalt teada; aruanne loeb "
                    "väärtuseks " +
                    reading + " ja kirjutab tiheduseks " + verdict.printed;
            } else {
                message += "aruanne loeb väärtuseks " + reading + ", faili järgi" +
                           (v.scale.given ? (v.scale.beside ? " (elemendi järel oleva ühikuga "
                                                            : " (atribuudiga ") +
                                                shown::quoted(v.scale.said) + ")"
                                          : std::string()) +
                           " on see " + inThousandths(m.thousandths) +
                           (population ? " (tuhandetes)" : "") + "; aruanne kirjutab tiheduseks " +
                           verdict.printed +
                           (verdict.meant.empty() || verdict.meant == verdict.printed
                                ? std::string()
                                : ", mitte " + verdict.meant);
            }
        }
        insert(Level::error, at.line, at.column, message, kind);
    }
}

// A country the report reads where XML reads none: inside a comment, say,
// or after the list's end.
// The report reads the countries after it in step: said once for a run of
// such countries (a comment over several), not as a reading out of step.
void Checker::notInFile(const ReadCountry& read) {
    settle(read.opening + 5, true);
    const bool run = hiddenRun_;
    hiddenRun_ = true;
    if (run || stepSaid_ || errorIn(read.opening, read.opening + 4, true)) {
        return;
    }
    insert(Level::error, read.opening, 1,
           "aruanne loeb siit riigi " + shown::quoted(read.name) +
               ", mida XML-i järgi siin pole (näiteks on see kommentaaris)",
           code::riikLiigne);
}

// A country XML reads that the report does not read as one.
void Checker::notRead(const MeantCountry& meant) {
    settle(meant.end + 1, true);
    // Past the report's list it reads no line: the countries there are the
    // one fault already said (riik-loetelu-jarel), and no line is out of step.
    const bool pastList = reportEnd_ != 0 && meant.start.line > reportEnd_;
    if (unmatchedSaid_ || stepSaid_ || (pastList && unreadSaid_) ||
        errorIn(meant.start.line, meant.end, true)) {
        unmatchedSaid_ = unmatchedSaid_ || pastList;
        return;
    }
    unmatchedSaid_ = true;
    insert(Level::error, meant.start.line, meant.start.column,
           "siin algab XML-i järgi riik " + shown::quoted(meant.of(Value::name).text) +
               ", kuid aruanne ei loe seda riigina: tema jaoks ei alga real " +
               std::to_string(meant.start.line) + " ükski riik",
           code::riikLugemata);
    if (!pastList) {
        sayStep(meant.start.line, meant.start.column);
    }
}

// The XML reading ended: read whole, or stopped where the file is no XML
// or holds what the reader does not read. Past that the file's meaning is
// not known, so that is a fault, unless one is said already where the
// reading stopped (a missing line, which leaves a tag unclosed).
void Checker::xmlStopped() {
    xmlOver_ = true;
    const xml::Result& r = xml_.done() ? xml_.result() : xml_.finish();
    if (r.outcome == xml::Outcome::read) {
        return;
    }
    // Past here what the file means is not known: what the line checker
    // found is a fault.
    settle(std::numeric_limits<std::size_t>::max(), true);
    // Where the construct that is not read began: the country open, or at
    // the file's end, the lines after the last country.
    const bool atTheEnd = r.offset >= xml_.fed();
    std::size_t from = meant_.openCountry() != 0 ? meant_.openCountry()
                       : atTheEnd                ? meant_.lastEnd() + 1
                                                 : r.line;
    if (r.opened != 0) {
        from = std::min(from, r.opened);
    }
    if (errorIn(from, r.line, true) || (atTheEnd && ledger_.errorsSaid() != 0)) {
        return;
    }
    // A warning said there (a closing tag missing) is what leaves the file
    // no XML: it is the error.
    Diagnostic* said = ledger_.lastWarningIn(from, r.line);
    // A reference the value rules read (&#XFC; as ü) where XML stops: what
    // they said of it is not so, and the file's end as XML is the fault.
    if (said != nullptr && said->code == code::viideNimes && said->line == r.line &&
        r.entity.empty() && r.outcome == xml::Outcome::notWellFormed) {
        *said = Diagnostic{Level::error, r.line, r.column, notXml(r.why), code::xmlVigane};
        lostAt_ = r.line;
        return;
    }
    if (said != nullptr) {
        {
            // The cause right after the fault it follows from; past the
            // file's last line there is nothing further to be unknown.
            said->level = Level::error;
            std::string& m = said->message;
            // The first clause's end, outside any quotation: a name may
            // hold a ';' or a ':' of its own.
            std::size_t clause = 0;
            for (bool quoted = false; clause < m.size(); ++clause) {
                if (m.compare(clause, 3, "„") == 0) {
                    quoted = true;
                } else if (m.compare(clause, 3, "“") == 0) {
                    quoted = false;
                } else if (!quoted && (m[clause] == ';' || m[clause] == ':')) {
                    break;
                }
            }
            const bool atLastLine = said->line >= lastNumber_;
            if (clause < m.size() && m[clause] == ':') {
                m[clause] = ';';
            }
            lostAt_ = atLastLine ? 0 : r.line;
            m.insert(std::min(clause, m.size()),
                     atLastLine ? ", nii et fail pole korrektne XML"
                                : ", nii et fail pole korrektne XML ja kontroll ei saa teada, mida "
                                  "see siit alates tähendab");
            return;
        }
    }
    lostAt_ = r.line;
    if (!r.entity.empty()) {
        insert(Level::error, r.line, r.column,
               "viide " + shown::quoted("&" + r.entity + ";") +
                   " pole XML-is määratud: aruanne kirjutab selle nii, nagu see on kirjutatud, "
                   "ja XML-i lugeja lõpetab siin veaga; kirjuta viite asemel märk ise",
               code::tundmatuViide);
    } else if (r.outcome == xml::Outcome::unsupported) {
        insert(Level::error, r.line, r.column,
               "siin on " + r.why +
                   ", mida kontroll ei loe, nii et kontroll ei saa teada, mida fail siit alates "
                   "tähendab",
               code::xmlTundmatu);
    } else {
        insert(Level::error, r.line, r.column, notXml(r.why), code::xmlVigane);
    }
}

std::string Checker::notXml(const std::string& why) {
    return "fail pole siin korrektne XML: " + why +
           "; aruanne loeb ridu oma reeglite järgi, kuid kontroll ei saa teada, mida fail siit "
           "alates tähendab";
}

// The report far ahead of the XML reader: the countries it reads are none
// to XML (a comment over thousands of them).
void Checker::fallenBehind() {
    if (read_.empty()) {
        // What is held, past any bound: the line checker's messages, while
        // XML reads one construct over countless lines (a comment).
        xmlOver_ = true;
        meant_.done.clear();
        return;
    }
    settle(std::numeric_limits<std::size_t>::max(), true);
    const ReadCountry& first = read_.front();
    if (!errorIn(first.opening, lastNumber_, true)) {
        insert(Level::error, first.opening, 1,
               "aruanne loeb siit alates riike, mida XML-i järgi pole (näiteks on need "
               "kommentaaris); kontroll ei võrdle faili edasi",
               code::riikLiigne);
    }
    read_.clear();
    meant_.done.clear();
    // XML reads on, so that the sum counts the countries the file holds.
    counting_ = true;
}

// What is held is said once no country still to be judged can speak of it.
void Checker::flush(bool end) {
    if (ledger_.size() > mostAhead && !xmlOver_ && !counting_) {
        fallenBehind();
    }
    std::size_t frontier = std::numeric_limits<std::size_t>::max();
    if (!end && !xmlOver_ && !counting_) {
        frontier = !meant_.done.empty()        ? meant_.done.front().start.line
                   : meant_.openCountry() != 0 ? meant_.openCountry()
                                               : xml_.line();
    }
    if (!end && !read_.empty()) {
        frontier = std::min(frontier, read_.front().opening);
    }
    if (!end && xmlOver_ && !meant_.done.empty()) {
        frontier = std::min(frontier, meant_.done.front().start.line);
    }
    ledger_.sayBefore(frontier, end);
    if (xmlOver_ && meant_.done.empty()) {
        read_.clear();
    }
}

void Checker::finish() {
    if (wide_) {
        flush(true);
        reporter_.sum(countries_, reportCountries_, false);  // no line of it read as XML
        return;
    }
    if (encodingNumber_ != 0) {
        post(Level::warning, encodingNumber_, encodingColumn_,
             encodingMessage(encodingName_, codePage_.likely()), code::poleUtf8);
    }
    if (crammed_) {
        // Said at the end, where it is known how many countries the report
        // reads from the lines after it.
        post(Level::error, 1, firstColumn(headerLine_),
             crammedMessage(headerLine_) + "; sellest failist loeb aruanne " +
                 std::to_string(reportCountries_) + (reportCountries_ == 1 ? " riigi" : " riiki"),
             code::mituRidaReal);
    }
    if (pending_) {
        pending_ = false;
        outOfStepAt(held_.number, held_.line, held_.place, held_.tag);
    }
    const std::size_t last = lastNumber_ == 0 ? 1 : lastNumber_;
    // A Ctrl-Z byte with text after it ends the file early: that is the fault,
    // and a list left without its closing line only follows from it.
    const bool cut = in_.ctrlZ != nullptr && textAfterCtrlZ(in_);
    if (cut) {
        // The byte after the last line handed out, or the first of a line of its own.
        const std::size_t line = lastUnended_ ? last : lastNumber_ + 1;
        const std::size_t column = lastUnended_ ? lastLine_ + 1 : 1;
        post(Level::error, line, column,
             "bait 0x1A (Ctrl+Z) lõpetab sisendi: aruanne ei loe selle järel olevat teksti",
             code::ctrlZ);
    }
    if (lastNumber_ == 0 && !cut) {
        // No XML at all: said so, as any file that is none.
        post(Level::error, 1, 1, "andmefail on tühi, nii et see pole XML-fail", code::tuhiFail);
    } else if (state_ == State::inStep && place_ == Place::opening && !cut && !crammed_) {
        post(Level::warning, last, 1, "loetelu lõpurida puudub: aruanne loeb andmefaili lõpuni",
             code::loeteluLoppPuudu);
    } else if (state_ == State::inStep && place_ != Place::opening) {
        std::string missing;
        for (Place p = place_;; p = after(p)) {
            missing += placeName(p);
            if (p == Place::closing) {
                break;
            }
            missing += after(p) == Place::closing ? " ja " : ", ";
        }
        post(place_ == Place::closing ? Level::warning : Level::error, last, 1,
             "andmefail lõpeb riigi sees (riik algab real " + std::to_string(countryStart_) +
                 "): puudu on " + missing,
             code::failLopebRiigis);
    }
    judge(true);
    // Countries whose tags are other than most countries': the check reads
    // them by their order, and cannot know whether they are the slip.
    const auto& layouts = meant_.layouts();
    if (layouts.size() > 1) {
        std::size_t most = 0;
        for (std::size_t i = 1; i < layouts.size(); ++i) {
            most = layouts[i].countries > layouts[most].countries ? i : most;
        }
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            if (i != most) {
                insert(Level::error, layouts[i].first.line, layouts[i].first.column,
                       "riigi " + shown::quoted(layouts[i].name) + " väärtuste märgendid on " +
                           shown::quoted(layouts[i].tags) + ", enamikul riikidest (" +
                           std::to_string(layouts[most].countries) + " riigil) aga " +
                           shown::quoted(layouts[most].tags) +
                           ": kontroll loeb väärtused nende järjekorra järgi ega tea, kumb on "
                           "kirjaviga",
                       code::margendErineb);
            }
        }
    }
    flush(true);
    // The countries the file holds: as XML reads them where it read the
    // whole file, which a line out of step does not hide (a country on one
    // line); else as the file's layout has them.
    const bool wholeXml = xml_.done() && xml_.result().outcome == xml::Outcome::read;
    // Where the file stopped being XML the check can read before the
    // report's last country, and no layout the check follows explains it,
    // how many countries the file holds is not known.
    const bool known = lostAt_ == 0 || lostAt_ >= lastCountryLine_;
    reporter_.sum(wholeXml ? meant_.count() : countries_, reportCountries_, known);
}

// Feeds every line of the file that `in` reads to `checker`: through the
// report's reading of countries, then the lines after where it stops.
void read(Input& in, Checker& checker) {
    scan::Padded line;
    readList(in, checker, line);
    if (!checker.outputOk()) {
        return;
    }
    checker.reportStopped(line);
    while (readLine(in, line)) {
        checker.unread(line);
    }
}

}  // namespace

Outcome run(Input& in, Output& out, std::string_view fileName, std::size_t maxErrors,
            bool fastPath) {
    Reporter reporter(out, fileName, maxErrors);
    Checker checker(in, reporter);
    checker.allowFast(fastPath);
    read(in, checker);
    if (!checker.outputOk()) {
        return Outcome::outputFailed;
    }
    if (in.failed) {
        return Outcome::readFailed;
    }
    checker.finish();
    if (!checker.outputOk()) {
        return Outcome::outputFailed;
    }
    return reporter.errors() == 0 ? Outcome::clean : Outcome::faulty;
}

}  // namespace check
