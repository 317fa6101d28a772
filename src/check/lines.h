// The check's line checker, the room that explains: it follows the file
// line by line as the report reads it, learns the file's own layout, says
// where the report reads another line than the layout has there, and asks
// the value rules (value_rules.h) about each value. What it finds goes to
// the ledger (ledger.h), where the comparison decides what of it is said;
// it reads where the reading stands from the driver's Progress.
#ifndef TIHEDUS_LINES_H
#define TIHEDUS_LINES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/codes.h"
#include "check/comparison.h"
#include "check/ledger.h"
#include "check/places.h"
#include "check/progress.h"
#include "check/value_rules.h"
#include "report/attributes.h"
#include "report/country_lines.h"
#include "report/input.h"
#include "report/scan.h"

namespace check {

// The file's layout as its countries have it: the tag each line of a
// country begins with (the header's is the list's own). The format never
// reads tag names, so any work, but a file uses the same ones throughout.
class Layout {
public:
    bool has(Place place) const { return known[index(place)]; }
    const std::string& of(Place place) const { return tag[index(place)]; }
    bool is(Place place, std::string_view t) const { return has(place) && of(place) == t; }
    void learn(Place place, std::string_view t) {
        tag[index(place)] = std::string(t);
        known[index(place)] = true;
    }
    void forget(Place place) { known[index(place)] = false; }

    // Whether a tag is the list's closing one: the header's, closed, or any
    // closing tag where the header had none.
    bool closesList(std::string_view tag) const {
        return !tag.empty() && tag[0] == '/' &&
               (of(Place::header).empty() || tag.substr(1) == of(Place::header));
    }
    // Whether a tag may open a country: the opening tag learnt, or while none
    // is, any tag that opens and names no value.
    bool opensCountry(std::string_view tag) const {
        if (has(Place::opening)) {
            return tag == of(Place::opening);
        }
        return !tag.empty() && tag[0] != '/' && !documented(tag) && !is(Place::header, tag);
    }
    // A line that opens a tag no documented one, nor the list's or a
    // country's opening or closing tag, and closes it on the line: a value
    // line, whatever its tag's name.
    bool undocumentedValue(std::string_view line, std::string_view tag) const {
        if (tag.empty() || tag[0] == '/' || documented(tag) || is(Place::opening, tag) ||
            is(Place::closing, tag) || is(Place::header, tag)) {
            return false;
        }
        const std::string closing = "</" + std::string(tag) + ">";
        return line.find(closing) != std::string_view::npos;
    }
    // Such a line where another tag was learnt, in a file of other tag names,
    // and no other value line's tag: a value still, whose tag the comparison
    // holds against most countries'.
    bool renamedValue(std::string_view line, Place place, std::string_view tag) const {
        if (place == Place::closing || documented(of(place)) || !undocumentedValue(line, tag)) {
            return false;
        }
        for (const Place p : valuePlaces) {
            if (p != place && is(p, tag)) {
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
        return has(place) ? documented(of(place))
                          : place != Place::name && has(Place::name) && documented(of(Place::name));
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
            if (other.empty() || other == tag || (listToo && is(Place::header, other))) {
                continue;
            }
            if (documented(other)) {
                return true;
            }
            for (std::size_t p = 0; p < places; ++p) {
                if (is(static_cast<Place>(p), other)) {
                    return true;
                }
            }
        }
        return false;
    }
    // An opening or a closing line with more elements on it than its tag,
    // none of them a value's or another line of the layout (a code, a year,
    // the list closed and opened again): the report passes over all of it,
    // and so does the check.
    bool passedOver(std::string_view line, Place place, std::string_view tag) const {
        std::string_view own = has(Place::opening) ? std::string_view(of(Place::opening))
                               : opensCountry(tag) ? tag
                                                   : std::string_view();
        return !own.empty() && holdsTag(line, own, place == Place::closing) &&
               !holdsOtherLines(line, own, true);
    }
    // The tag a place's line begins with, after a space; nothing while it is unknown.
    std::string expectedTag(Place place) const {
        if (has(place)) {
            return ' ' + shownTag(of(place));
        }
        const bool value =
            place == Place::name || place == Place::population || place == Place::area;
        return value && documentedHere(place) ? ' ' + shownTag(documentedTag(place))
                                              : std::string();
    }

private:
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

    std::array<std::string, places> tag;
    std::array<bool, places> known{};
};

// The value lines' rules (value_rules.h), asked of each value line as the
// line checker finds it in step: what the report reads of the country so
// far, as their messages state it, and what every name tells of the file's
// code page. Each rule's message is of its value, whose level the
// comparison decides.
class ValueLines {
public:
    ValueLines(Input& in, Ledger& ledger) : in_(in), ledger_(ledger) {}

    void beginCountry() {
        populationRead_ = false;
        name_.clear();
    }
    // A value line, line `number`: its markup and tags, then its value.
    void check(scan::Padded line, Place place, std::size_t number);
    // The population the report reads where the line checker finds the
    // population's and the area's lines swapped.
    void readPopulation(std::int64_t population) {
        population_ = population;
        populationRead_ = true;
    }
    // This country's name, as the report reads it.
    const std::string& name() const { return name_; }
    void finish();

private:
    void say(Found fault, std::size_t number, std::size_t column, Value value);

    Input& in_;
    Ledger& ledger_;
    std::string name_;             // this country's name
    std::int64_t population_ = 0;  // this country's population
    bool populationRead_ = false;
    // The first name that is not UTF-8 (line 0: none yet), and what every
    // such name tells of the code page.
    std::size_t encodingNumber_ = 0;
    std::size_t encodingColumn_ = 0;
    std::string encodingName_;
    CodePage codePage_;
};

// The line checker itself: the layout's state machine, fed each line the
// report reads, where the report takes it to stand.
class Lines {
public:
    Lines(Input& in, Ledger& ledger, Progress& progress)
        : in_(in), ledger_(ledger), progress_(progress), values_(in, ledger) {}

    // The list's opening line, the header.
    void header(std::string_view line);
    // Every other line, in order, where the report takes it to stand.
    void judge(scan::Padded line) {
        lastNumber_ = progress_.lastNumber;
        judgeLine(line);
    }
    // Line `k` of a country of the common shape whose XML reading the fast
    // path has taken (its values not all plain): in step, in the documented
    // layout, each line the one expected, so of the steps only the value
    // rules have anything to find.
    void shapeLine(scan::Padded line, std::size_t k);
    // Whether a country of the common shape may come next: the layout learnt
    // is the documented one, borne out, and nothing is held or out of step.
    bool atCommonShape() const;
    // A country the fast path took whole from line `opening`, as the line
    // checker would have passed it.
    TIHEDUS_HOT_PATH void tookCountry(std::size_t opening) {
        ++countries_;
        countryStart_ = opening;
        openingBare_ = true;
    }
    // The countries the file's layout has.
    std::size_t countries() const { return countries_; }
    // The end: what the file's end leaves open.
    void finish();

private:
    enum class State { inStep, seeking, listDone };

    // Says what is found, in the order it is found; the ledger holds it until
    // the comparison has judged the lines it speaks of, since a rule's level
    // for a value is the comparison's to decide.
    void post(Level level, std::size_t line, std::size_t column, std::string message,
              const char* code, std::optional<Value> value = std::nullopt);
    void say(Level level, std::size_t column, std::string message, const char* code) {
        post(level, lastNumber_, column, std::move(message), code);
    }
    // A rule's fault, of the value `value` where it speaks of one.
    // Taken by value, so that a rule's fresh fault gives its message up.
    void say(Found fault, std::size_t column, std::optional<Value> value = std::nullopt) {
        if (fault) {
            post(fault->level, lastNumber_, column + fault->at, std::move(fault->message),
                 fault->code, value);
        }
    }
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
    bool moreLines(std::string_view line, std::size_t most);
    bool twoHeaderLines(scan::Padded line);
    void sayHeader(std::size_t listLine);
    void sayUnread(scan::Padded line);

    Input& in_;
    Ledger& ledger_;
    Progress& progress_;
    std::size_t lastNumber_ = 0;  // the line being judged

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

    ValueLines values_;
};

}  // namespace check

#endif
