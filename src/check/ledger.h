// The check's ledger of held messages: what the line checker and the
// comparison find, held in the order of the file's lines until nothing still
// to be judged can speak of it, then handed to the reporter. The one place
// where the two rooms meet: the line checker posts, the comparison rules a
// value's messages, settles the line checker's accounts of the layout, and
// inserts its own; neither reads the other's state, nor the reporter's.
#ifndef TIHEDUS_LEDGER_H
#define TIHEDUS_LEDGER_H

#include <algorithm>
#include <cstddef>
#include <deque>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "check/codes.h"
#include "check/comparison.h"
#include "check/diagnostic.h"
#include "check/level.h"

namespace check {

class Ledger {
public:
    explicit Ledger(Reporter& reporter) : reporter_(reporter) {}

    // A message as it is found, after all held: of the value `value` where a
    // rule speaks of one, whose level the comparison decides; `tentative`
    // where it is the line checker's account of the layout, said only if
    // the comparison finds a misreading (settle()).
    void post(Diagnostic d, std::optional<Value> value, bool tentative) {
        held_.push_back(Held{std::move(d), value, tentative});
        tentative_ += tentative;
    }
    // The same, put among what is held at its line, for what the comparison
    // finds after the lines around it have been said.
    void insert(Diagnostic d) {
        auto at = held_.end();
        while (at != held_.begin() && std::prev(at)->d.line > d.line) {
            --at;
        }
        held_.insert(at, Held{std::move(d), {}, false});
    }

    // The comparison's verdict on a value of the country from line `from` to
    // `to`: the rules' messages of it errors where it differs, warnings at
    // most where it is read as meant. Whether any rule spoke of it.
    bool rule(std::size_t from, std::size_t to, Value value, bool differs) {
        bool ruled = false;
        for (Held& h : held_) {
            if (h.value != value || h.d.line < from || h.d.line > to || h.d.level == Level::note) {
                continue;
            }
            ruled = true;
            if (differs) {
                h.d.level = Level::error;
            } else if (h.d.level == Level::error) {
                h.d.level = Level::warning;  // odd, but read as meant
            }
        }
        return ruled;
    }

    // That the report reads out of step from line `line` on: said once, by
    // whichever room finds it first, and again only after settle() has let
    // that note go.
    void sayStep(std::size_t line, std::size_t column) {
        if (!stepSaid_) {
            stepSaid_ = true;
            post(Diagnostic{Level::note, line, column,
                            "siit alates loeb aruanne ridu nihkes; kontroll jätkub järgmisest "
                            "riigist",
                            code::nihe},
                 std::nullopt, true);
        }
    }
    // Whether that is said and stands.
    bool stepSaid() const { return stepSaid_; }

    // The line checker's accounts before line `before`, settled: faults where
    // the comparison found a misreading (`misread`), else not said at all. A
    // note that the report reads out of step among those dropped, which it
    // did not, may be said again.
    void settle(std::size_t before, bool misread) {
        bool stepDropped = false;
        if (tentative_ == 0) {
            return;
        }
        for (auto it = held_.begin(); it != held_.end();) {
            if (!it->tentative || it->d.line >= before) {
                ++it;
                continue;
            }
            --tentative_;
            if (misread) {
                it->tentative = false;
                ++it;
                continue;
            }
            stepDropped = stepDropped || it->d.level == Level::note;
            it = held_.erase(it);
        }
        stepSaid_ = stepSaid_ && !stepDropped;
    }

    // The last warning held from line `from` to `to`, nullptr for none: the
    // one that leaves the file no XML, which is then the error.
    Diagnostic* lastWarningIn(std::size_t from, std::size_t to) {
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            if (it->d.level == Level::warning && it->d.line >= from && it->d.line <= to) {
                return &it->d;
            }
        }
        return nullptr;
    }

    // Whether an error is held or said of a line from `from` to `to`: any
    // one, or one of the layout's only (not of a value).
    bool errorIn(std::size_t from, std::size_t to, bool valuesToo) const {
        const std::size_t said = valuesToo ? lastError_ : lastLayoutError_;
        if (said >= from && said <= to && said != 0) {
            return true;
        }
        for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
            if (it->d.level == Level::error && it->d.line >= from && it->d.line <= to &&
                (valuesToo || !it->value)) {
                return true;
            }
        }
        return false;
    }

    // Hands on what is held before line `frontier`, in order; at the end
    // (`end`) an account not yet settled too.
    void sayBefore(std::size_t frontier, bool end) {
        while (!held_.empty() && held_.front().d.line < frontier &&
               (end || !held_.front().tentative)) {
            const Held& h = held_.front();
            if (h.d.level == Level::error) {
                ++errorsSaid_;
                lastError_ = std::max(lastError_, h.d.line);
                lastLayoutError_ =
                    h.value ? lastLayoutError_ : std::max(lastLayoutError_, h.d.line);
            }
            reporter_.say(h.d);
            held_.pop_front();
        }
    }

    std::size_t size() const { return held_.size(); }
    // How many errors have been handed on.
    std::size_t errorsSaid() const { return errorsSaid_; }

private:
    struct Held {
        Diagnostic d;
        std::optional<Value> value;  // the value a rule's fault speaks of
        bool tentative = false;
    };

    Reporter& reporter_;
    std::deque<Held> held_;
    std::size_t tentative_ = 0;  // how many of held_ are tentative
    // The last line an error handed on was of (of the layout's only): what
    // the comparison would say there is said.
    std::size_t lastError_ = 0, lastLayoutError_ = 0;
    std::size_t errorsSaid_ = 0;
    bool stepSaid_ = false;  // the note that the report reads out of step is held or said
};

}  // namespace check

#endif
