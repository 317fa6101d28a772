// The country list as a plain arena, for bench/run.py to time beside
// src/report/country_list.h: every name, one after another, in one std::vector<char>,
// with the offsets of their ends and what is kept beside them (the report:
// the densities) in two more vectors.
// Same interface, same slack behind the names; the bench builds the program
// with this header in place of src/report/country_list.h. Not part of the program.
#ifndef TIHEDUS_COUNTRY_LIST_H
#define TIHEDUS_COUNTRY_LIST_H

#include <cassert>
#include <cstddef>
#include <vector>

#include "report/attributes.h"
#include "report/scan.h"

struct Density {
    float tihedus;
};

template <typename Kept>
class CountryList {
public:
    struct Riik : Kept {
        scan::Padded nimi;
    };

    CountryList() = default;
    CountryList(const CountryList&) = delete;
    CountryList& operator=(const CountryList&) = delete;

    // The vector keeps scan::slack bytes behind the staged name, so that the
    // name can be copied, and later read, in pieces.
    scan::Padded stage(scan::Padded nimi) {
        const std::size_t start = ends_.empty() ? 0 : ends_.back();
        names_.resize(start + nimi.size() + scan::slack);
        scan::copy(names_.data() + start, nimi);
        staged_ = start + nimi.size();
        return scan::Padded::inBuffer(names_.data() + start, nimi.size());
    }

    void add(const Kept& kept) {
        ends_.push_back(staged_);
        kept_.push_back(kept);
    }

    struct Cursor {
        std::size_t index = 0;
    };

    TIHEDUS_HOT_PATH bool next(Cursor& at, Riik& riik) const {
        if (at.index == ends_.size()) {
            return false;
        }
        const std::size_t start = at.index == 0 ? 0 : ends_[at.index - 1];
        assert(ends_[at.index] + scan::slack <= names_.size());
        static_cast<Kept&>(riik) = kept_[at.index];
        riik.nimi = scan::Padded::inBuffer(names_.data() + start, ends_[at.index] - start);
        ++at.index;
        return true;
    }

private:
    std::vector<char> names_;
    std::vector<std::size_t> ends_;
    std::vector<Kept> kept_;
    std::size_t staged_ = 0;
};

using Riigid = CountryList<Density>;
using Riik = Riigid::Riik;

#endif
