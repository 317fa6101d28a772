// The check's comparison: each country as XML reads the file (the list's
// countries, their values by tag name) beside the report's reading of the
// same lines, and whether what the report prints for it is what the file
// means. Kept apart from the check's line rules, so that it can be tried
// alone (tests/comparison_test.cpp).
#ifndef TIHEDUS_COMPARISON_H
#define TIHEDUS_COMPARISON_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/meaning.h"
#include "check/value_rules.h"
#include "check/xml.h"
#include "report/numbers.h"
#include "text/utf8.h"

namespace check {

// A country's values, in the order the report reads them.
enum class Value { name, population, area };
constexpr std::size_t valueCount = 3;

// One value as XML reads it: its text, where it stands, and whether it holds
// markup (an element inside it), which leaves what it means unknown.
struct MeantValue {
    bool present = false;
    bool nested = false;  // an element inside the value
    bool twice = false;   // the country has two of it
    std::string text;
    xml::Position at{0, 0};       // the value's text, or its element where it has none
    xml::Position element{0, 0};  // its start tag

    // A value's element begun at `at`, its text's buffer kept.
    void reset(xml::Position at) {
        present = true;
        nested = twice = false;
        text.clear();
        this->at = element = at;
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
    const MeantValue& of(Value v) const { return value[static_cast<std::size_t>(v)]; }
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

// The countries of the file, as the XML reader tells them: each element
// inside the list's root is a country, and each element inside a country a
// value, named by the documented tags (nimi, rahvaarv, pindala) or, where a
// country has none of them, by its order, as the report reads it.
class MeantCountries : public xml::Handler {
public:
    void start(std::string_view name, const std::vector<xml::Attribute>&,
               xml::Position at) override {
        ++depth_;
        if (depth_ == 1) {
            rootAt_ = at;
            rootDocumented_ = localName(name) == "riigid";
        } else if (depth_ == 2) {
            open_ = true;
            country_.start = at;
            country_.end = 0;
            for (MeantValue& v : country_.value) {
                v.reset({0, 0});
                v.present = false;
            }
            country_.unknownTag.clear();
            country_.unknownAt = {0, 0};
            used_ = 0;
        } else if (depth_ == 3) {
            if (used_ == children_.size()) {
                children_.emplace_back();
            }
            Child& child = children_[used_++];
            child.kind = kindOf(name);
            if (child.kind == valueCount) {
                child.name.assign(name.data(), name.size());
            }
            child.value.reset(at);
        } else if (depth_ > 3 && used_ != 0) {
            children_[used_ - 1].value.nested = true;
        }
    }
    // Text matters only inside a value.
    bool wantsText() const override { return depth_ == 3; }
    void text(std::string_view text, xml::Position at) override {
        if (depth_ == 3 && used_ != 0) {
            MeantValue& v = children_[used_ - 1].value;
            if (v.text.empty()) {
                v.at = at;
            }
            v.text += text;
        }
    }
    void end(std::string_view, xml::Position at) override {
        if (depth_ == 2) {
            country_.end = at.line;
            lastEnd_ = at.line;
            assign();
            done.push_back(std::move(country_));
            ++count_;
            open_ = false;
        } else if (depth_ == 1) {
            listEnd_ = at.line;
        }
        --depth_;
    }

    // The countries read whole and not yet taken.
    Queue<MeantCountry> done;

    // The line of the country being read, 0 where none is.
    std::size_t openCountry() const { return open_ ? country_.start.line : 0; }
    // Where the first country stands whose values have other tags than the
    // documented ones, and are taken by their order; line 0 for none.
    xml::Position otherTags() const { return otherTags_; }
    // Whether the list's root has the documented name, and where the list ends.
    bool rootDocumented() const { return rootDocumented_; }
    std::size_t listEnd() const { return listEnd_; }
    // How many countries XML has read.
    std::size_t count() const { return count_; }
    // The line where the last country read ended; 0 before any.
    std::size_t lastEnd() const { return lastEnd_; }
    // A country read elsewhere (the check's fast path), ending at `endLine`,
    // whose values were judged there: counted, and nothing else.
    void passed(std::size_t endLine) {
        lastEnd_ = endLine;
        ++count_;
    }

private:
    // A value's element: which documented tag it has (valueCount for
    // none), and what it holds. The elements are kept from country to
    // country, so that their texts keep their buffers.
    struct Child {
        std::size_t kind = valueCount;
        std::string name;  // where it is no documented tag
        MeantValue value;
    };

    // As localName() reads a name, without making it: this is every value's.
    static std::size_t kindOf(std::string_view name) {
        static constexpr std::string_view tags[valueCount] = {"nimi", "rahvaarv", "pindala"};
        if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) {
            name.remove_prefix(colon + 1);
        }
        for (std::size_t v = 0; v < valueCount; ++v) {
            if (name.size() != tags[v].size()) {
                continue;
            }
            std::size_t i = 0;
            while (i < name.size() && (name[i] | 0x20) == tags[v][i]) {
                ++i;
            }
            if (i == name.size()) {
                return v;
            }
        }
        return valueCount;
    }

    void assign() {
        bool documented = false;
        for (std::size_t i = 0; i < used_; ++i) {
            const Child& child = children_[i];
            if (child.kind == valueCount) {
                if (country_.unknownTag.empty()) {
                    country_.unknownTag = child.name;
                    country_.unknownAt = child.value.element;
                }
                continue;
            }
            documented = true;
            MeantValue& slot = country_.value[child.kind];
            slot.twice = slot.present;
            if (!slot.present) {
                slot.present = true;
                slot.nested = child.value.nested;
                slot.text.assign(child.value.text);
                slot.at = child.value.at;
                slot.element = child.value.element;
            }
        }
        if (documented) {
            return;
        }
        country_.unknownTag.clear();
        for (std::size_t v = 0; v < valueCount && v < used_; ++v) {
            country_.value[v] = children_[v].value;
        }
        if (otherTags_.line == 0 && used_ != 0) {
            otherTags_ = country_.start;
        }
        // The tags' order, counted, so that a country that is not as most
        // are can be told at the end.
        std::string tags;
        for (std::size_t i = 0; i < used_; ++i) {
            tags += '<' + children_[i].name + '>';
        }
        for (Layout& layout : layouts_) {
            if (layout.tags == tags) {
                ++layout.countries;
                return;
            }
        }
        if (layouts_.size() < mostLayouts) {
            layouts_.push_back(Layout{std::move(tags), 1, country_.start});
        }
    }

public:
    // The tags of the countries read by their order, each order with how
    // many countries have it and where the first of them begins.
    struct Layout {
        std::string tags;
        std::size_t countries;
        xml::Position first;
    };
    const std::vector<Layout>& layouts() const { return layouts_; }

private:
    static constexpr std::size_t mostLayouts = 16;
    std::vector<Layout> layouts_;

    int depth_ = 0;
    bool open_ = false;
    MeantCountry country_;
    std::vector<Child> children_;
    std::size_t used_ = 0;  // the children_ this country has
    xml::Position rootAt_{0, 0};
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
// the character it stands for, and bytes that are not UTF-8 as U+FFFD: the
// meaning the report's bytes have to a reader who reads the references.
inline std::string withReferencesRead(std::string_view name) {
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
        utf8::appendReplacing(out, name.data() + i, stop - i);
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

inline Verdict compare(const MeantCountry& meant, const ReadCountry& read) {
    Verdict verdict;
    // The report's name is read as meant where a reader who reads its
    // references (which a rule says of) and its bytes as the forms do gets
    // XML's; a control character redraws the terminal whatever it came from.
    const MeantValue& name = meant.of(Value::name);
    verdict.differs[0] = !name.present || name.nested || name.twice || holdsControl(name.text) ||
                         (name.text != read.name && withReferencesRead(read.name) != name.text);
    const auto valueOf = [](const MeantValue& v, bool population) {
        if (!v.present || v.nested || v.twice) {
            return meaning::Value{};
        }
        return population ? meaning::population(v.text) : meaning::area(v.text);
    };
    const meaning::Value rahvaarv = verdict.rahvaarv = valueOf(meant.of(Value::population), true);
    const meaning::Value pindala = verdict.pindala = valueOf(meant.of(Value::area), false);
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
