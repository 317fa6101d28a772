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
#include "check/judge.h"
#include "check/ledger.h"
#include "check/meaning.h"
#include "check/places.h"
#include "check/progress.h"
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
        : in_(in), reporter_(reporter), ledger_(reporter), judge_(in, ledger_, progress_) {}

    // The hooks readList() calls, header() below among them, with the
    // report's view of each line; the report's readings are kept for the
    // comparison.
    void opening(scan::Padded line) {
        if (tookFast(line)) {
            return;
        }
        judge_.readOpening(in_.lineNumber);
        feed(line);
    }
    void name(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        judge_.readName(parse(line));
        feed(line);
    }
    void population(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        judge_.readPopulation(populationOf(line));
        feed(line);
    }
    void area(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        judge_.readArea(areaOf(line));
        feed(line);
    }
    bool countryRead() {
        progress_.lastCountryLine = in_.lineNumber;
        ++progress_.reportCountries;
        if (!fast_) {
            judge_.countryRead();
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
        progress_.lastNumber = in_.lineNumber;
        progress_.lastLine = line.size();
        progress_.lastUnended = !in_.linesLeft;
        if (line.substr(0, 3) == "\xEF\xBB\xBF") {  // data: a byte-order mark
            line.remove_prefix(3);
        }
        // UTF-16 or UTF-32 (a byte-order mark of theirs, or the zero bytes of
        // their ASCII): no line of it is what the report takes it for, so it
        // is said once, as what it is, and nothing else is.
        if (line.substr(0, 2) == "\xFF\xFE" || line.substr(0, 2) == "\xFE\xFF" ||
            line.find('\0') != std::string_view::npos) {
            progress_.wide = true;
            state_ = State::listDone;
            judge_.stopReading();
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
        judge_.toXml(line);
    }

    // Where the report stops reading: at `line`, which it took for the list's
    // end (and the check, as every line, judges), or at the end of the input.
    void reportStopped(scan::Padded line) {
        feed(line);
        progress_.reportEnd = in_.lineNumber;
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
    void say(Level level, std::size_t column, std::string message, const char* code) {
        post(level, progress_.lastNumber, column, std::move(message), code);
    }
    // A rule's fault, of the value `value` where it speaks of one.
    void say(const Found& fault, std::size_t column, std::optional<Value> value = std::nullopt) {
        if (fault) {
            post(fault->level, progress_.lastNumber, column + fault->at, fault->message,
                 fault->code, value);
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
        progress_.unreadSaid = true;
        say(Level::error, firstColumn(line),
            "aruanne ei loe siin algavat riiki ega järgmisi, sest tema jaoks lõpeb loetelu real " +
                std::to_string(progress_.reportEnd),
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
    void passedFast(scan::Padded line) {
        progress_.lastNumber = in_.lineNumber;
        progress_.lastLine = line.size();
        progress_.lastUnended = !in_.linesLeft;
    }

    Input& in_;
    Reporter& reporter_;
    Ledger ledger_;

    // Where the reading stands: the last line fed, and what the file is.
    Progress progress_;
    // The comparison, which judges.
    Judge judge_;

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

    // What is said once a file: the first name that is not UTF-8 (line 0:
    // none yet) and what every such name tells of the code page; the
    // countries after the list's end; that the report reads out of step.
    std::size_t encodingNumber_ = 0;
    std::size_t encodingColumn_ = 0;
    std::string encodingName_;
    CodePage codePage_;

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
    if (in_.lineNumber == progress_.lastNumber || progress_.wide) {
        progress_.lastNumber = in_.lineNumber;
        return;
    }
    progress_.lastNumber = in_.lineNumber;
    progress_.lastLine = line.size();
    progress_.lastUnended = !in_.linesLeft;
    judgeLine(line);
    if (shapeLines_ != 0) {
        --shapeLines_;
    } else {
        judge_.toXml(line);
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
            if (progress_.reportEnd != 0 && !progress_.unreadSaid && layout_.has(Place::opening) &&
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
    if (countries_ == 0 && !layoutConfirmed_ && !ledger_.stepSaid() && headerLike(headerLine_) &&
        (doctypeOpen_ || headerLike(line))) {
        const std::string_view text = line;
        if (doctypeOpen_ && text.find("]>") != std::string_view::npos) {
            doctypeOpen_ = false;
            const std::string_view after = text.substr(text.find("]>") + 2);
            if (const std::size_t lt = after.find('<'); lt != std::string_view::npos) {
                // The list opens on this line too: its countries come in step
                // with the file, and out of step with the report.
                layout_.learn(Place::header, tagOf(after.substr(lt)));
                sayHeader(progress_.lastNumber);
                ledger_.sayStep(progress_.lastNumber + 1, 1);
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
        outOfStepAt(progress_.lastNumber, line, Place::opening, tag, true);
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
    countryStart_ = progress_.lastNumber;
    populationRead_ = false;
    name_.clear();
    if (progress_.reportEnd != 0 && !progress_.unreadSaid) {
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
    ledger_.sayStep(progress_.lastNumber, firstColumn(line));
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
        held_ = Pending{progress_.lastNumber, std::string(line), std::string(tag), place, true};
        held_.line.append(scan::slack, '\0');
        return;
    }
    if (!inPlace) {
        outOfStep(line, place, tag);
        return;
    }
    if (valueLine && named.has_value() && named == after(place)) {
        pending_ = true;
        held_ = Pending{progress_.lastNumber, std::string(line), std::string(tag), place, false};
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
        outOfStepAt(progress_.lastNumber, line, place, tag, true);
        return;
    }
    if (valueLine) {
        checkValue(line, place);
    } else {
        layoutConfirmed_ = true;
    }
    place_ = after(place);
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
        const std::size_t number = progress_.lastNumber;
        progress_.lastNumber = held_.number;
        const std::size_t length = held_.line.size() - scan::slack;
        checkValue(scan::Padded::inBuffer(held_.line.data(), length), earlier);
        progress_.lastNumber = number;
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
    outOfStepAt(progress_.lastNumber, line, expected, tag);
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
    ledger_.sayStep(number, firstColumn(line));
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
                post(Level::warning, progress_.lastNumber, column,
                     "nimi on tühi; aruanne loeb nimeks tühja teksti", code::nimiTuhi, Value::name);
            } else if (!misread) {
                say(nameFault(v), column, Value::name);
            }
            // Said once a file, at its first such name but at the end, when
            // every name has told what it can of the code page.
            if (const std::size_t at = firstNotUtf8(v); at != std::string_view::npos) {
                codePage_.add(v);
                if (encodingNumber_ == 0) {
                    encodingNumber_ = progress_.lastNumber;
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
        (!fastAllowed_ || !judge_.comparing() || progress_.wide || pending_ ||
         state_ != State::inStep || place_ != Place::opening || !layoutConfirmed_ ||
         progress_.reportEnd != 0 || !layout_.is(Place::opening, "riik") ||
         !layout_.is(Place::closing, "/riik") || !layout_.is(Place::name, "nimi") ||
         !layout_.is(Place::population, "rahvaarv") || !layout_.is(Place::area, "pindala"))) {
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
    if ((!fastRun_ && !judge_.caughtUp()) ||
        !judge_.passOver(static_cast<std::size_t>(shape.end - line.data()))) {
        return false;
    }
    if (!plain) {
        // What XML reads of it is known; its lines go to the line checker alone.
        judge_.tookShape(shape);
        shapeLines_ = 5;
        return false;
    }
    // As the line checker and the comparison would have left it.
    ++countries_;
    countryStart_ = in_.lineNumber;
    openingBare_ = true;
    judge_.tookCountry(in_.lineNumber);
    fastCountry_ = country;
    fast_ = true;
    fastRun_ = true;
    passedFast(line);
    return true;
}

void Checker::finish() {
    if (progress_.wide) {
        judge_.flush(true);
        reporter_.sum(countries_, progress_.reportCountries, false);  // no line of it read as XML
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
                 std::to_string(progress_.reportCountries) +
                 (progress_.reportCountries == 1 ? " riigi" : " riiki"),
             code::mituRidaReal);
    }
    if (pending_) {
        pending_ = false;
        outOfStepAt(held_.number, held_.line, held_.place, held_.tag);
    }
    const std::size_t last = progress_.lastNumber == 0 ? 1 : progress_.lastNumber;
    // A Ctrl-Z byte with text after it ends the file early: that is the fault,
    // and a list left without its closing line only follows from it.
    const bool cut = in_.ctrlZ != nullptr && textAfterCtrlZ(in_);
    if (cut) {
        // The byte after the last line handed out, or the first of a line of its own.
        const std::size_t line = progress_.lastUnended ? last : progress_.lastNumber + 1;
        const std::size_t column = progress_.lastUnended ? progress_.lastLine + 1 : 1;
        post(Level::error, line, column,
             "bait 0x1A (Ctrl+Z) lõpetab sisendi: aruanne ei loe selle järel olevat teksti",
             code::ctrlZ);
    }
    if (progress_.lastNumber == 0 && !cut) {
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
    judge_.finish();
    // The countries the file holds: as XML reads them where it read the
    // whole file, which a line out of step does not hide (a country on one
    // line); else as the file's layout has them.
    reporter_.sum(judge_.countries(countries_), progress_.reportCountries, judge_.countKnown());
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
