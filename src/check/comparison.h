// The check's comparison: each country as XML reads the file (the list's
// countries, their values by tag name) beside the report's reading of the
// same lines, and whether what the report prints for it is what the file
// means. Kept apart from the check's line rules, so that it can be tried
// alone (tests/comparison_test.cpp).
#ifndef TIHEDUS_COMPARISON_H
#define TIHEDUS_COMPARISON_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/meaning.h"
#include "check/value_rules.h"
#include "check/xml.h"
#include "report/numbers.h"
#include "text/shown.h"
#include "text/utf8.h"

namespace check {

// A country's values, in the order the report reads them.
enum class Value { name, population, area };
constexpr std::size_t valueCount = 3;

// What an attribute says of a value's unit or scale (yksus="km²" on the
// value, pindala-yksus="km²" on the list): by how much the file's number is
// to be multiplied to be in the documented unit, or that it is not known.
struct Scale {
    bool given = false;
    bool known = true;
    double factor = 1;
    std::string said;          // the attribute as it stands, name="value"
    bool nameUnknown = false;  // a unit's value under a name the check does not know
    bool beside = false;       // written after the value's element, not in an attribute
    // Why a unit the check knows leaves the meaning unknown all the same:
    // another unit given for the same value (an attribute beside it, the
    // list's, or one after the element), as that one is said; the value's
    // own text saying another unit (45 tuh km² with yksus="km²"); or a
    // scale (kordaja="tuhat") on an area, whose unit it does not say.
    std::string against;
    bool againstText = false;
    bool scaleOfArea = false;
};

// Where two units are given for one value: the first, unless they say the
// same; a unit the check does not know, or two that disagree, leave the
// meaning unknown, whichever is read first.
inline void addScale(Scale& held, Scale next) {
    if (!held.given || (held.known && !next.known)) {
        held = std::move(next);
    } else if (held.known && held.factor != next.factor) {
        held.known = false;
        held.against = std::move(next.said);
    }
}

// A unit given for a value whose own text says one (1,3 mln, 45 tuh km²):
// the text's is always the documented unit, so any other given beside it
// contradicts it, and what the file means is not known.
inline void holdAgainstText(Scale& scale, std::string_view text, bool population) {
    if (!scale.given || !scale.known || scale.factor == 1) {
        return;
    }
    if ((population ? meaning::population(text) : meaning::area(text)).unit) {
        scale.known = false;
        scale.againstText = true;
    }
}

// The factor a unit or a scale gives a population (the documented unit
// millions) or an area (thousands of km²), by its value; `known` false for
// a value the check does not know.
inline Scale scaleNamed(std::string_view value, bool population) {
    struct Named {
        std::string_view name;
        double factor;
    };
    static constexpr double squareMile = 2.589988110336e-3;
    static constexpr Named populations[] = {
        {"mln", 1},          {"milj", 1},        {"miljon", 1},        {"miljonit", 1},
        {"million", 1},      {"millions", 1},    {"1000000", 1},       {"tuhat", 1e-3},
        {"tuh", 1e-3},       {"tuh.", 1e-3},     {"tuhandetes", 1e-3}, {"thousand", 1e-3},
        {"thousands", 1e-3}, {"1000", 1e-3},     {"inimest", 1e-6},    {"inimesed", 1e-6},
        {"persons", 1e-6},   {"people", 1e-6},   {"1", 1e-6},          {"mld", 1e3},
        {"miljard", 1e3},    {"miljardit", 1e3}, {"billion", 1e3}};
    static constexpr Named areas[] = {{"tuh km²", 1},
                                      {"tuh km2", 1},
                                      {"tuh. km²", 1},
                                      {"tuhat km²", 1},
                                      {"1000 km²", 1},
                                      {"thousand km²", 1},
                                      {"thousand km2", 1},
                                      {"1000", 1},
                                      {"km²", 1e-3},
                                      {"km2", 1e-3},
                                      {"sq km", 1e-3},
                                      {"ruutkilomeetrit", 1e-3},
                                      {"square kilometres", 1e-3},
                                      {"square kilometers", 1e-3},
                                      {"1", 1e-3},
                                      {"sq mi", squareMile},
                                      {"mi²", squareMile},
                                      {"mi2", squareMile},
                                      {"square miles", squareMile},
                                      {"ha", 1e-5},
                                      {"hektarit", 1e-5}};
    std::string v;
    for (const char c : value) {
        if (c != ' ' || (!v.empty() && v.back() != ' ')) {
            v += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    while (!v.empty() && v.back() == ' ') {
        v.pop_back();
    }
    Scale scale;
    scale.given = true;
    scale.known = false;
    const Named* begin = population ? std::begin(populations) : std::begin(areas);
    const Named* end = population ? std::end(populations) : std::end(areas);
    for (const Named* n = begin; n != end; ++n) {
        if (v == n->name) {
            scale.known = true;
            scale.factor = n->factor;
        }
    }
    return scale;
}

// Why a value's unit leaves its meaning unknown, as a message says it, of
// the attribute or the text after the element; `who` is the one that does
// not know (kontroll, parandus).
inline std::string unknownScale(const Scale& scale, const std::string& who) {
    std::string out =
        (scale.beside ? "elemendi järel olev ühik " : "atribuut ") + shown::quoted(scale.said);
    if (scale.againstText) {
        return out + " annab väärtusele teise ühiku kui väärtuse enda tekst";
    }
    if (!scale.against.empty()) {
        return out + " ja " + shown::quoted(scale.against) + " annavad väärtusele eri ühikud";
    }
    if (scale.scaleOfArea) {
        return out + " annab kordaja, aga pindala ühikut (km², tuh km², sq mi, …) ei anna";
    }
    return out + (scale.nameUnknown
                      ? " näib andvat väärtusele ühiku, aga " + who + " ei tunne atribuudi nime"
                      : " annab väärtusele ühiku, mida " + who + " ei tunne");
}

// One value as XML reads it: its text, where it stands, and whether it holds
// markup (an element inside it), which leaves what it means unknown.
struct MeantValue {
    bool present = false;
    bool nested = false;  // an element inside the value
    bool twice = false;   // the country has two of it
    std::string text;
    xml::Position at{0, 0};       // the value's text, or its element where it has none
    xml::Position element{0, 0};  // its start tag
    Scale scale;                  // what an attribute says of its unit

    // A value's element begun at `at`, its text's buffer kept.
    void reset(xml::Position at) {
        present = true;
        nested = twice = false;
        text.clear();
        this->at = element = at;
        scale = Scale{};
    }
};

// One country of the list as XML reads it: from its start tag's line to its
// end tag's, its values by their tags.
struct MeantCountry {
    xml::Position start{0, 0};
    std::size_t end = 0;
    MeantValue value[valueCount];
    // The first element among documented ones whose tag is none of them
    // (<populaton>, where <rahvaarv> is missing): its name and place.
    std::string unknownTag;
    xml::Position unknownAt{0, 0};
    // The first such elements, as many as there are values: the one a
    // missing value is said of.
    std::string others[valueCount];
    xml::Position othersAt[valueCount];
    std::size_t otherCount = 0;
    // Of a country inside another (either of the two, whichever is read
    // whole with the other's values known): where the inner one begins and
    // the line the outer one begins on; 0 for none. What such a pair means
    // is not known: which values are whose, and in what order they stand.
    xml::Position innerAt{0, 0};
    std::size_t outerLine = 0;
    const MeantValue& of(Value v) const { return value[static_cast<std::size_t>(v)]; }

    // Which of them stands for the missing value `kind`: one whose tag
    // begins with the value's (<pindala_km2>), else the missing values'
    // n-th of those no value's tag names; the first where none is left.
    std::size_t otherFor(std::size_t kind) const {
        static constexpr std::string_view tags[] = {"nimi", "rahvaarv",   "pindala",
                                                    "name", "population", "area"};
        std::size_t claimedBy[valueCount] = {valueCount, valueCount, valueCount};
        for (std::size_t o = 0; o < otherCount; ++o) {
            std::string local = others[o].substr(others[o].rfind(':') + 1);
            for (char& c : local) {
                c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
            }
            for (std::size_t t = 0; t < std::size(tags); ++t) {
                if (local.compare(0, tags[t].size(), tags[t]) == 0) {
                    claimedBy[o] = t % valueCount;
                }
            }
            if (claimedBy[o] == kind) {
                return o;
            }
        }
        std::size_t rank = 0;
        for (std::size_t k = 0; k < kind; ++k) {
            bool claimed = false;
            for (std::size_t o = 0; o < otherCount; ++o) {
                claimed = claimed || claimedBy[o] == k;
            }
            rank += !value[k].present && !claimed;
        }
        for (std::size_t o = 0; o < otherCount; ++o) {
            if (claimedBy[o] == valueCount && rank-- == 0) {
                return o;
            }
        }
        return 0;
    }
};

// A first-in, first-out queue in one vector, emptied whole once all is
// taken: the countries pass through it one a few lines, and a deque would
// take memory from the allocator for nearly every one.
template <typename T>
class Queue {
public:
    bool empty() const { return head_ == items_.size(); }
    std::size_t size() const { return items_.size() - head_; }
    T& front() { return items_[head_]; }
    const T& operator[](std::size_t i) const { return items_[head_ + i]; }
    void push_back(T item) { items_.push_back(std::move(item)); }
    void pop_front() {
        if (++head_ == items_.size()) {
            clear();
        }
    }
    void clear() {
        items_.clear();
        head_ = 0;
    }

private:
    std::vector<T> items_;
    std::size_t head_ = 0;
};

// A tag's name without its namespace prefix, in lower case: r:riik, RIIK
// and riik name the same thing to a person.
inline std::string localName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) {
        name.remove_prefix(colon + 1);
    }
    std::string out(name);
    for (char& c : out) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// The countries of the file, as the XML reader tells them: a country is an
// element that holds a value by a tag the check knows (nimi, rahvaarv,
// pindala, or name, population, area), at any depth, with any other
// elements beside them (a code, a capital, a year); a wrapper around the
// list and several lists are read as XML has them. Where an element below
// the root holds only elements of other tags, it is a country still, its
// values taken by their order, as the report reads them.
class MeantCountries : public xml::Handler {
public:
    void start(std::string_view name, const std::vector<xml::Attribute>& attributes,
               xml::Position at) override {
        if (used_ != 0) {
            Frame& parent = frames_[used_ - 1];
            parent.holdsElements = true;
            if (parent.kind == valueCount) {
                parent.text.clear();  // white space between elements: no value's
            }
        } else {
            rootDocumented_ = localName(name) == "riigid";
        }
        if (used_ == frames_.size()) {
            frames_.emplace_back();
        }
        Frame& frame = frames_[used_];
        frame.kind = kindOf(name);
        if (frame.kind == valueCount) {  // a known tag's name is its kind
            frame.name.assign(name.data(), name.size());
        }
        frame.at = frame.textAt = at;
        frame.text.clear();
        frame.holdsElements = frame.holdsCountry = frame.nestingSaid = false;
        frame.translation = false;
        // Nearly every file has no unit in an attribute: nothing copied then.
        if (used_ != 0 && frames_[used_ - 1].scaled) {
            for (std::size_t v = 0; v < valueCount; ++v) {
                frame.scale[v] = frames_[used_ - 1].scale[v];
            }
            frame.scaled = true;
        } else if (frame.scaled) {
            for (Scale& scale : frame.scale) {
                scale = Scale{};
            }
            frame.scaled = false;
        }
        frame.valueAttributes = false;
        for (const xml::Attribute& a : attributes) {
            frame.translation = frame.translation || a.name == "xml:lang";
            if (const std::size_t named = kindOf(a.name); named != valueCount) {
                if (!frame.valueAttributes) {
                    for (bool& given : frame.attributeGiven) {
                        given = false;
                    }
                }
                frame.valueAttributes = true;
                frame.attributeValue[named] = a.value;
                frame.attributeGiven[named] = true;
            }
            attribute(frame, a, at);
        }
        // An element right after a number whose tag names a unit (<yksus>):
        // its text is that number's unit.
        frame.unitOf = 0;
        if (used_ != 0 && frames_[used_ - 1].besideValue != 0) {
            std::size_t& beside = frames_[used_ - 1].besideValue;
            if (isUnitWord(localName(name))) {
                frame.unitOf = beside;
            }
            beside = 0;
        }
        frame.besideValue = 0;
        frame.firstChild = childrenUsed_;
        ++used_;
    }
    // Text matters inside a value, and in an element that holds no other
    // yet, which may be one.
    bool wantsText() const override {
        if (used_ < 2) {
            return false;
        }
        const Frame& top = frames_[used_ - 1];
        return top.kind != valueCount || !top.holdsElements || top.besideValue != 0;
    }
    void text(std::string_view text, xml::Position at) override {
        if (used_ < 2) {
            return;
        }
        Frame& top = frames_[used_ - 1];
        if (top.kind == valueCount && top.holdsElements) {
            if (top.besideValue != 0 && !meaning::detail::trimmed(text).empty()) {
                besideUnit(top.besideValue, text);
                top.besideValue = 0;
            }
            return;
        }
        if (top.text.empty()) {
            top.textAt = at;
        }
        if (top.kind == 1 || top.kind == 2) {
            appendSqueezed(top.text, text);
        } else {
            top.text += text;
        }
    }
    // Of an attribute's value, what a unit needs and a message quotes: a
    // value of any length costs little memory (past this it is read, not kept).
    std::size_t mostKept() const override { return mostKeptValue; }
    void end(std::string_view, xml::Position at) override {
        Frame& frame = frames_[used_ - 1];
        Frame* parent = used_ >= 2 ? &frames_[used_ - 2] : nullptr;
        bool documented = false;
        for (std::size_t i = frame.firstChild; i < childrenUsed_; ++i) {
            documented = documented || children_[i].kind != valueCount;
        }
        // A part of a country that holds some of its values (<info><nimi>):
        // they are the country's, one element deeper, and it no country.
        if (documented && frame.kind == valueCount && parent != nullptr && used_ > 2 &&
            isCountryTag(parent->name) && !isCountryTag(frame.name)) {
            --used_;
            return;
        }
        // Where no tag is known, the values are taken by their order: an
        // element is a country only where it holds one for each of them, or
        // names them in its attributes (<riik nimi="…" …/>); an empty
        // <riik/>, a <meta/> or an <allikas> in the list holds none.
        const bool byOrder = !documented && !frame.holdsCountry && used_ == 2 &&
                             (childrenUsed_ - frame.firstChild >= valueCount ||
                              (frame.valueAttributes && childrenUsed_ == frame.firstChild));
        if (frame.kind != valueCount ||
            (!documented && !frame.holdsCountry && (used_ > 2 || !byOrder))) {
            // A value, or an element inside a country that means nothing to
            // the report: its parent's child.
            childrenUsed_ = frame.firstChild;
            if (parent != nullptr) {
                // The children are kept from country to country, so that
                // their texts keep their buffers.
                if (childrenUsed_ == children_.size()) {
                    children_.emplace_back();
                }
                Child& child = children_[childrenUsed_++];
                child.kind = frame.kind;
                child.translation = frame.translation;
                if (frame.kind == valueCount) {
                    child.name = frame.name;
                }
                child.value.present = true;
                child.value.nested = frame.holdsElements;
                child.value.twice = false;
                child.value.at = frame.text.empty() ? frame.at : frame.textAt;
                child.value.text.swap(frame.text);  // buffers pass round, none copied
                child.value.element = frame.at;
                if (frame.scaled && frame.kind != valueCount) {
                    child.value.scale = frame.scale[frame.kind];
                } else if (child.value.scale.given) {
                    child.value.scale = Scale{};
                }
                // What stands right after a number may be its unit.
                parent->besideValue =
                    frame.kind == 1 || frame.kind == 2 ? childrenUsed_ : std::size_t{0};
                if (frame.unitOf != 0) {
                    besideUnit(frame.unitOf, child.value.text);
                }
            }
        } else if (documented || byOrder) {
            country_.start = frame.at;
            country_.end = at.line;
            assign(frame.firstChild, documented);
            // A country of attributes (<riik nimi="Eesti" …/>) means what
            // they say, though the report reads none of them.
            if (byOrder && frame.valueAttributes) {
                for (std::size_t k = 0; k < valueCount; ++k) {
                    if (frame.attributeGiven[k]) {
                        MeantValue& v = country_.value[k];
                        v.reset(frame.at);
                        v.text.swap(frame.attributeValue[k]);
                        if (frame.scaled && k != 0) {
                            v.scale = frame.scale[k];
                        }
                    }
                }
            }
            for (std::size_t k = 1; k < valueCount; ++k) {
                MeantValue& v = country_.value[k];
                if (v.present) {
                    holdAgainstText(v.scale, v.text, k == 1);
                }
            }
            nesting(frame);
            childrenUsed_ = frame.firstChild;
            lastEnd_ = at.line;
            done.push_back(std::move(country_));
            ++count_;
            if (parent != nullptr) {
                held(*parent, frame.at);
            }
        } else {
            childrenUsed_ = frame.firstChild;
            if (frame.holdsCountry) {
                listEnd_ = at.line;
                if (parent != nullptr) {
                    held(*parent, frame.innerAt);
                }
            }
        }
        --used_;
    }

    // The countries read whole and not yet taken.
    Queue<MeantCountry> done;

    // The first line where a country may be open, 0 where none is: the
    // outermost element below the root that holds no country yet.
    std::size_t openCountry() const {
        for (std::size_t i = 1; i < used_; ++i) {
            if (!frames_[i].holdsCountry && frames_[i].kind == valueCount) {
                return frames_[i].at.line;
            }
        }
        return 0;
    }
    // Where the first country stands whose values have other tags than the
    // known ones, and are taken by their order; line 0 for none.
    xml::Position otherTags() const { return otherTags_; }
    // Whether the list's root has the documented name, and where the last
    // list (an element holding countries) ends.
    bool rootDocumented() const { return rootDocumented_; }
    std::size_t listEnd() const { return listEnd_; }
    // How many countries XML has read.
    std::size_t count() const { return count_; }
    // The line where the last country read ended; 0 before any.
    std::size_t lastEnd() const { return lastEnd_; }
    // Whether a country among the root's children is what its own tags say
    // alone, as the check's fast path reads it: nothing but the root open,
    // and no unit or scale for the values given there.
    bool plainChildren() const { return used_ == 1 && !frames_[0].scaled; }
    // A country read elsewhere (the check's fast path), ending at `endLine`,
    // whose values were judged there: counted, and nothing else.
    void passed(std::size_t endLine) {
        lastEnd_ = endLine;
        ++count_;
    }

private:
    // An element inside one not yet closed: which known tag it has
    // (valueCount for none), and what it holds.
    struct Child {
        std::size_t kind = valueCount;
        bool translation = false;  // it has an xml:lang: a name in another language
        std::string name;
        MeantValue value;
    };
    // An element open, from the root in.
    struct Frame {
        std::size_t kind = valueCount;
        std::string name;
        xml::Position at{0, 0};
        xml::Position textAt{0, 0};
        std::string text;
        bool holdsElements = false;
        bool holdsCountry = false;
        bool translation = false;
        std::size_t besideValue = 0;   // its child a number just ended, from 1; 0 for none
        std::size_t unitOf = 0;        // the number it gives a unit to, from 1, by its tag
        bool valueAttributes = false;  // an attribute of it is named as a value is
        std::string attributeValue[valueCount];  // and what each such says
        bool attributeGiven[valueCount] = {false, false, false};
        std::size_t firstChild = 0;   // its children in children_, from here
        Scale scale[valueCount];      // the units its attributes, or its parents', give
        bool scaled = false;          // any of them is given
        xml::Position innerAt{0, 0};  // where the first country it holds begins
        bool nestingSaid = false;     // a country inside it was said to be so
    };

    // An element holds a country that begins at `at`, itself or deeper.
    static void held(Frame& frame, xml::Position at) {
        if (!frame.holdsCountry) {
            frame.holdsCountry = true;
            frame.innerAt = at;
        }
    }

    // Whether the country just read, from `frame`, is one of a pair, one
    // inside the other: inside an element open that already holds one of
    // its own values, or holding a country itself. Said of the first of the
    // two read whole, once; nearly every country has no element open but
    // the list, and costs nothing here.
    void nesting(Frame& frame) {
        country_.innerAt = {0, 0};
        country_.outerLine = 0;
        for (std::size_t i = 1; i + 1 < used_; ++i) {
            const std::size_t last = frames_[i + 1].firstChild;
            for (std::size_t c = frames_[i].firstChild; c < last; ++c) {
                if (children_[c].kind != valueCount && !frames_[i].nestingSaid) {
                    frames_[i].nestingSaid = true;
                    country_.innerAt = frame.at;
                    country_.outerLine = frames_[i].at.line;
                    return;
                }
            }
        }
        if (frame.holdsCountry && !frame.nestingSaid) {
            country_.innerAt = frame.innerAt;
            country_.outerLine = frame.at.line;
        }
    }

    // An attribute of an element: a unit or a scale for its values, or for
    // its own where it is one; one that keeps the meaning; or, on a number,
    // one the check does not know, said once a file.
    static constexpr std::size_t mostKeptValue = 1 << 12;
    // White space in a number's text past the first kilobyte of a run: to a
    // person's reading the same white space, which a message quotes cut,
    // so a run of any length is kept as a kilobyte. A name is kept as it is,
    // since the report writes it whole.
    static constexpr std::size_t mostSpace = 1 << 10;
    static bool xmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }
    static void appendSqueezed(std::string& to, std::string_view text) {
        std::size_t run = 0;
        while (run < to.size() && run <= mostSpace && xmlSpace(to[to.size() - 1 - run])) {
            ++run;
        }
        std::size_t from = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!xmlSpace(text[i])) {
                run = 0;
            } else if (++run > mostSpace) {
                to.append(text.data() + from, i - from);
                from = i + 1;
            }
        }
        to.append(text.data() + from, text.size() - from);
    }

    void attribute(Frame& frame, const xml::Attribute& a, xml::Position at) {
        static constexpr std::string_view harmless[] = {
            "xml:lang", "xml:space", "xml:id", "id",       "lang",   "source",  "allikas",
            "year",     "aasta",     "note",   "märkus",   "markus", "comment", "kommentaar",
            "ref",      "href",      "title",  "pealkiri", "date",   "kuupäev", "kuupaev"};
        static constexpr std::string_view units[] = {"yksus",      "ühik",    "uhik",    "unit",
                                                     "units",      "uom",     "kordaja", "scale",
                                                     "multiplier", "mõõtühik"};
        const std::string name = localName(a.name);
        if (a.name.compare(0, 5, "xmlns") == 0) {
            return;
        }
        for (const std::string_view h : harmless) {
            if (a.name == h || name == h) {
                return;
            }
        }
        for (const std::string_view u : units) {
            if (name.size() < u.size() || name.compare(name.size() - u.size(), u.size(), u) != 0) {
                continue;
            }
            std::string_view prefix(name.data(), name.size() - u.size());
            while (!prefix.empty() && (prefix.back() == '-' || prefix.back() == '_')) {
                prefix.remove_suffix(1);
            }
            const std::size_t named = prefix.empty() ? valueCount : kindOf(prefix);
            if (!prefix.empty() && named == valueCount) {
                continue;
            }
            for (std::size_t v = 1; v < valueCount; ++v) {
                const bool applies = frame.kind != valueCount
                                         ? v == frame.kind && (named == valueCount || named == v)
                                         : named == valueCount || named == v;
                if (applies && !frame.scale[v].nameUnknown) {
                    Scale next = scaleNamed(a.value, v == 1);
                    // Only its beginning kept: no unit the check knows.
                    next.known = next.known && !a.cut;
                    // tuhat, mln: a scale, which says no unit of an area.
                    next.scaleOfArea =
                        !next.known && v == 2 && !a.cut && scaleNamed(a.value, true).known;
                    next.said = a.name + "=\"" + a.value + "\"";
                    // The list's unit, or another attribute's, against it.
                    addScale(frame.scale[v], std::move(next));
                    frame.scaled = true;
                }
            }
            return;
        }
        // An attribute the check does not know by its name, but whose value
        // is a unit (mõõt="km²", unitCode="tuhat"): a person reads it as the
        // number's unit, so the number's meaning is not known. Only the
        // documented unit leaves it as the report reads it, and a bare
        // number (rev="1") says no unit.
        if (frame.kind == 1 || frame.kind == 2) {
            const Scale own = scaleNamed(a.value, frame.kind == 1);
            const Scale other = scaleNamed(a.value, frame.kind != 1);
            const bool digits = a.value.find_first_not_of("0123456789") == std::string::npos;
            if (!digits && (own.known || other.known) && !(own.known && own.factor == 1)) {
                Scale& scale = frame.scale[frame.kind];
                scale = own;
                scale.known = false;
                scale.nameUnknown = true;
                scale.said = a.name + "=\"" + a.value + "\"";
                frame.scaled = true;
                return;
            }
        }
        // A name has no unit: only a number's attribute may change it.
        if (frame.kind != valueCount && frame.kind != 0 && otherAttributeAt_.line == 0) {
            otherAttribute_ = a.name;
            otherAttributeAt_ = at;
        }
    }

public:
    // The first attribute of a value the check does not know, and where its
    // element stands; line 0 for none.
    const std::string& otherAttribute() const { return otherAttribute_; }
    xml::Position otherAttributeAt() const { return otherAttributeAt_; }

private:
    std::string otherAttribute_;
    xml::Position otherAttributeAt_{0, 0};

    // The words a unit's tag ends in.
    static bool isUnitWord(std::string_view local) {
        static constexpr std::string_view words[] = {"yksus", "ühik", "uhik",    "unit",
                                                     "units", "uom",  "mõõtühik"};
        return std::find(std::begin(words), std::end(words), local) != std::end(words);
    }
    // Text just after a number's element, or in a unit's element beside it
    // (<pindala>45339</pindala> km², <yksus>tuhat</yksus>): a person reads
    // a unit there as the number's, the report never. A unit the check
    // knows gives the meaning; the documented one, or any other text,
    // nothing.
    void besideUnit(std::size_t child, std::string_view text) {
        MeantValue& v = children_[child - 1].value;
        const std::string_view unit = meaning::detail::trimmed(text);
        Scale scale = scaleNamed(unit, children_[child - 1].kind == 1);
        if (!scale.known || scale.factor == 1 ||
            unit.find_first_not_of("0123456789") == std::string_view::npos) {
            return;
        }
        scale.given = scale.beside = true;
        scale.said.assign(unit.data(), unit.size());
        addScale(v.scale, std::move(scale));
    }

    // Whether an element's tag names a country (riik, country), in any case,
    // under any prefix.
    static bool isCountryTag(std::string_view name) {
        const std::string local = localName(name);
        return local == "riik" || local == "country";
    }

    // As localName() reads a name, without making it: this is every value's.
    static std::size_t kindOf(std::string_view name) {
        static constexpr std::string_view tags[] = {"nimi", "rahvaarv",   "pindala",
                                                    "name", "population", "area"};
        if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        for (std::size_t t = 0; t < std::size(tags); ++t) {
            if (name.size() != tags[t].size()) {
                continue;
            }
            std::size_t i = 0;
            while (i < name.size() && (name[i] | 0x20) == tags[t][i]) {
                ++i;
            }
            if (i == name.size()) {
                return t % valueCount;
            }
        }
        return valueCount;
    }

    void assign(std::size_t first, bool documented) {
        for (MeantValue& v : country_.value) {
            v.reset({0, 0});
            v.present = false;
        }
        country_.unknownTag.clear();
        country_.unknownAt = {0, 0};
        country_.otherCount = 0;
        const std::size_t used = childrenUsed_ - first;
        if (documented) {
            bool translated[valueCount] = {false, false, false};
            for (std::size_t i = first; i < childrenUsed_; ++i) {
                const Child& child = children_[i];
                if (child.kind == valueCount) {
                    if (country_.unknownTag.empty()) {
                        country_.unknownTag = child.name;
                        country_.unknownAt = child.value.element;
                    }
                    if (country_.otherCount < valueCount) {
                        country_.others[country_.otherCount] = child.name;
                        country_.othersAt[country_.otherCount++] = child.value.element;
                    }
                    continue;
                }
                MeantValue& slot = country_.value[child.kind];
                // A name again in another language (xml:lang) is no second
                // value: the one without it is the name.
                if (slot.present && (child.translation || translated[child.kind])) {
                    if (!child.translation) {
                        slot = child.value;
                        translated[child.kind] = false;
                    }
                    continue;
                }
                slot.twice = slot.present;
                if (!slot.present) {
                    slot = child.value;
                    translated[child.kind] = child.translation;
                }
            }
            return;
        }
        for (std::size_t v = 0; v < valueCount && v < used; ++v) {
            country_.value[v] = children_[first + v].value;
        }
        if (otherTags_.line == 0 && used != 0) {
            otherTags_ = country_.start;
        }
        // The tags' order, counted, so that a country that is not as most
        // are can be told at the end.
        std::string tags;
        for (std::size_t i = first; i < childrenUsed_; ++i) {
            tags += '<' + children_[i].name + '>';
        }
        for (Layout& layout : layouts_) {
            if (layout.tags == tags) {
                ++layout.countries;
                return;
            }
        }
        if (layouts_.size() < mostLayouts) {
            layouts_.push_back(Layout{std::move(tags), 1, country_.start, country_.value[0].text});
        }
    }

public:
    // The tags of the countries read by their order, each order with how
    // many countries have it and where the first of them begins.
    struct Layout {
        std::string tags;
        std::size_t countries;
        xml::Position first;
        std::string name;  // the first country's, by its first value
    };
    const std::vector<Layout>& layouts() const { return layouts_; }

private:
    static constexpr std::size_t mostLayouts = 16;
    std::vector<Layout> layouts_;

    std::vector<Frame> frames_;  // frames_[0, used_) are open
    std::size_t used_ = 0;
    std::vector<Child> children_;  // [0, childrenUsed_): the open elements' children
    std::size_t childrenUsed_ = 0;
    MeantCountry country_;
    bool rootDocumented_ = false;
    std::size_t listEnd_ = 0;
    std::size_t lastEnd_ = 0;
    std::size_t count_ = 0;
    xml::Position otherTags_{0, 0};
};

// One country as the report reads it: from its opening line, the name it
// prints and the population and area it divides.
struct ReadCountry {
    std::size_t opening = 0;
    std::string name;
    std::int64_t rahvaarv = 0;  // in thousands, as populationOf() reads it
    std::int32_t pindala = 0;
};

// The density the report prints for a country it reads so.
inline std::string printedDensity(const ReadCountry& read) {
    char text[maxNumberLength];
    const float d = quotient(static_cast<std::int64_t>(counted(read.rahvaarv)), read.pindala);
    return std::string(text, formatNumber(text, d, 2));
}

// A name as the report prints it, with each reference XML defines read as
// the character it stands for, and bytes that are not UTF-8 as U+FFFD, or
// in the code page `page` the file declares: the meaning the report's bytes
// have to a reader who reads the references.
inline std::string withReferencesRead(std::string_view name, const char16_t* page = nullptr) {
    std::string out;
    for (std::size_t i = 0; i < name.size();) {
        if (name[i] == '&') {
            const std::size_t semicolon = name.find(';', i);
            if (semicolon != std::string_view::npos && semicolon - i <= 10) {
                const std::string_view ref = name.substr(i, semicolon - i + 1);
                if (ref != "&nbsp;") {  // no entity to XML
                    const std::string meant = referenced(ref);
                    if (!meant.empty()) {
                        out += meant;
                        i = semicolon + 1;
                        continue;
                    }
                }
            }
        }
        const std::size_t next = name.find('&', i + 1);
        const std::size_t stop = next == std::string_view::npos ? name.size() : next;
        if (page == nullptr) {
            utf8::appendReplacing(out, name.data() + i, stop - i);
        } else {
            for (std::size_t k = i; k < stop; ++k) {
                const auto b = static_cast<unsigned char>(name[k]);
                const char32_t c = b < 0x80 ? b : page[b - 0x80];
                utf8::append(out, c != 0 ? c : 0xFFFD);
            }
        }
        i = stop;
    }
    return out;
}

// Whether a text holds a control character a terminal acts on, other than
// a tab: a name that holds one redraws what is printed.
inline bool holdsControl(std::string_view text) {
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7F') {
            return true;
        }
    }
    return false;
}

// What a country's comparison finds: for each value, whether the report's
// reading of it is not what the file means; and the density the report
// prints beside the one the file means.
struct Verdict {
    bool differs[valueCount] = {false, false, false};
    // The population and the area as the file means them (unknown where a
    // value is missing, nested or there twice).
    meaning::Value rahvaarv, pindala;
    // The same in thousandths before a unit's factor is rounded away (for
    // 193 sq mi 499 870.4 where `pindala` holds 500 000): what a rounding
    // to a coarser unit starts from, so as not to round twice.
    double rahvaarvExact = 0, pindalaExact = 0;
    // Where anything differs, for the messages: the density the report
    // prints, and the one the file means (empty where it is unknown).
    std::string printed;
    std::string meant;
    bool any() const { return differs[0] || differs[1] || differs[2]; }
};

// Whether a value's meaning is past what a real one can be: below 0, or
// above the world's population or the Earth's land.
inline bool pastTheLimit(const meaning::Value& v, bool population) {
    const std::int64_t limit = population ? worldPopulation : earthLand;
    return v.thousandths < 0 || v.thousandths > limit * 1000;
}

inline Verdict compare(const MeantCountry& meant, const ReadCountry& read,
                       const char16_t* page = nullptr) {
    Verdict verdict;
    // The report's name is read as meant where a reader who reads its
    // references (which a rule says of) and its bytes as the forms do gets
    // XML's; a control character in either, which no line of the listing
    // can hold, is no name printed as meant (the report's redraws the
    // terminal, XML's from a reference the report prints as written).
    const MeantValue& name = meant.of(Value::name);
    verdict.differs[0] =
        !name.present || name.nested || name.twice || holdsControl(name.text) ||
        holdsControl(read.name) ||
        (name.text != read.name && withReferencesRead(read.name, page) != name.text);
    const auto valueOf = [](const MeantValue& v, bool population, double& exact) {
        if (!v.present || v.nested || v.twice || !v.scale.known) {
            return meaning::Value{};
        }
        meaning::Value m = population ? meaning::population(v.text) : meaning::area(v.text);
        exact = static_cast<double>(m.thousandths);
        if (v.scale.given && meaning::known(m) && v.scale.factor != 1) {
            const double scaled = exact = static_cast<double>(m.thousandths) * v.scale.factor;
            m.thousandths = scaled > 9e15 || scaled < -9e15
                                ? (scaled > 0 ? 9000000000000000 : -9000000000000000)
                                : std::llround(scaled);
        }
        return m;
    };
    const meaning::Value rahvaarv = verdict.rahvaarv =
        valueOf(meant.of(Value::population), true, verdict.rahvaarvExact);
    const meaning::Value pindala = verdict.pindala =
        valueOf(meant.of(Value::area), false, verdict.pindalaExact);
    verdict.differs[1] = !meaning::known(rahvaarv) || pastTheLimit(rahvaarv, true) ||
                         rahvaarv.thousandths != read.rahvaarv * 1000;
    verdict.differs[2] = !meaning::known(pindala) || pastTheLimit(pindala, false) ||
                         pindala.thousandths != std::int64_t{read.pindala} * 1000;
    if (!verdict.any()) {
        return verdict;  // as nearly every country: no message needs the densities
    }
    verdict.printed = printedDensity(read);
    if (meaning::known(rahvaarv) && meaning::known(pindala)) {
        verdict.meant = meaning::density(rahvaarv, pindala);
    }
    return verdict;
}

}  // namespace check

#endif
