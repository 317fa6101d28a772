// The report's arithmetic over a list, a country at a time: each country's
// population and area as the report reads them, its density, and the totals
// they add up to. The report and the forms both count through here, so that
// a form's every value is the report's.
#ifndef TIHEDUS_TALLY_H
#define TIHEDUS_TALLY_H

#include <cstdint>

#include "report/attributes.h"
#include "report/country_lines.h"
#include "report/numbers.h"
#include "report/scan.h"

class Tally {
public:
    TIHEDUS_HOT_PATH void population(scan::Padded line) { rahvaarv_ = counted(populationOf(line)); }
    TIHEDUS_HOT_PATH void area(scan::Padded line) { pindala_ = areaOf(line); }
    // Once a country's area is in: its density.
    TIHEDUS_HOT_PATH float density() {
        tihedus_ = quotient(static_cast<std::int64_t>(rahvaarv_), pindala_);
        return tihedus_;
    }
    // The country's population and area added to the totals. The report
    // adds them once its line is out, which keeps the two steps apart where
    // the compiler schedules them best.
    TIHEDUS_HOT_PATH void addToTotals() {
        addSaturated(inimesi_, static_cast<std::int64_t>(rahvaarv_));
        addSaturated(pind_, pindala_);
    }

    // The last country's values: its population in thousands, as the report
    // counts it (counted()), its area and its density.
    float rahvaarv() const { return rahvaarv_; }
    std::int32_t pindala() const { return pindala_; }
    float tihedus() const { return tihedus_; }

    // The totals of every country read, and the average density they give.
    std::int64_t inimesi() const { return inimesi_; }
    std::int64_t pind() const { return pind_; }
    float keskmine() const { return average(inimesi_, pind_); }

private:
    float rahvaarv_ = 0;
    std::int32_t pindala_ = 0;
    float tihedus_ = 0;
    std::int64_t inimesi_ = 0;
    std::int64_t pind_ = 0;
};

#endif
