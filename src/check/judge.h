// The check's comparison, the room that judges: the lines go to the XML
// reader as the file holds them, each country it reads is held against the
// report's reading of the same lines, and what differs is said. It meets the
// line checker only in the ledger (ledger.h), whose messages of a value it
// rules and whose accounts of the layout it settles, and reads where the
// reading stands from the driver's Progress.
#ifndef TIHEDUS_JUDGE_H
#define TIHEDUS_JUDGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check/comparison.h"
#include "check/fast_country.h"
#include "check/ledger.h"
#include "check/progress.h"
#include "check/xml.h"
#include "report/attributes.h"
#include "report/input.h"

namespace check {

class Judge {
public:
    Judge(Input& in, Ledger& ledger, const Progress& progress)
        : in_(in), ledger_(ledger), progress_(progress), xml_(meant_) {
        xml_.replaceIllFormed();
    }

    // The report's reading of the country at hand, as its hooks hand it on.
    void readOpening(std::size_t line) { reading_.opening = line; }
    void readName(std::string_view name) { reading_.name.assign(name.data(), name.size()); }
    void readPopulation(std::int64_t rahvaarv) { reading_.rahvaarv = rahvaarv; }
    void readArea(std::int32_t pindala) { reading_.pindala = pindala; }
    // The report has read the country whole: kept to be judged.
    void countryRead();

    // The comparison's steps: the lines handed to the XML reader, each
    // country it reads judged once the line checker has passed its lines,
    // and what is held said once nothing still to be judged speaks of it.
    void toXml(std::string_view line);
    // A file no line of which is XML the check reads (UTF-16): nothing is compared.
    void stopReading() { xmlOver_ = true; }
    // Whether the comparison goes on: the XML reading has not ended, nor
    // has the report run far ahead of it.
    bool comparing() const { return !xmlOver_ && !counting_; }
    void flush(bool end);
    // The end: the last countries judged, and what is held said.
    void finish();

    // The fast path's (fast_country.h): the comparison brought to where it
    // can take over, the country's bytes passed over as XML, a country of
    // the common shape put among those XML has read, or one taken whole.
    bool caughtUp();
    TIHEDUS_HOT_PATH bool passOver(std::size_t bytes) {
        return meant_.plainChildren() && xml_.passOver(bytes, 5, 1);
    }
    void tookShape(const fast::Shape& shape);
    TIHEDUS_HOT_PATH void tookCountry(std::size_t opening) {
        hiddenRun_ = false;
        meant_.passed(opening + 4);
    }

    // The countries the file holds, as XML reads them where it read the
    // whole file, else `byLayout`, as the line checker counted them.
    std::size_t countries(std::size_t byLayout) const {
        return wholeXml() ? meant_.count() : byLayout;
    }
    // Whether that count is known: not where the file stopped being XML the
    // check can read before the report's last country.
    bool countKnown() const { return lostAt_ == 0 || lostAt_ >= progress_.lastCountryLine; }

private:
    bool wholeXml() const { return xml_.done() && xml_.result().outcome == xml::Outcome::read; }
    void judge(bool end);
    void judgeNext();
    void judgeCountry(const MeantCountry& meant, const ReadCountry& read);
    void notInFile(const ReadCountry& read);
    void notRead(const MeantCountry& meant);
    void xmlStopped();
    static std::string notXml(const std::string& why);
    void fallenBehind();
    void sayOtherLayouts();
    // What the comparison finds, put among what is held at its line, after
    // the lines around it have been said.
    void insert(Level level, std::size_t line, std::size_t column, std::string message,
                const char* code) {
        ledger_.insert(Diagnostic{level, line, column, std::move(message), code});
    }

    // The most countries the report may read ahead of the XML reader (inside
    // a comment that hides them from XML, say) before the check stops
    // comparing: what is kept for the comparison stays small.
    static constexpr std::size_t mostAhead = 1 << 12;
    static constexpr std::size_t xmlPiece = 1 << 14;

    Input& in_;
    Ledger& ledger_;
    const Progress& progress_;

    // The file as XML means it beside the report's reading.
    MeantCountries meant_;
    xml::Reader xml_;
    bool xmlOver_ = false;     // the XML reading has ended, and what ended it been said
    bool counting_ = false;    // the comparison has stopped, XML only counts the countries
    std::size_t unread_ = 0;   // the bytes added to the XML reader since it last read
    ReadCountry reading_;      // the country the report is reading
    Queue<ReadCountry> read_;  // the countries the report has read, not yet judged
    std::size_t lostAt_ = 0;   // where the file's meaning became unknown
    // What is said once a file.
    bool unmatchedSaid_ = false;
    bool hiddenRun_ = false;  // the last country the report read is none to XML
    bool otherTagsSaid_ = false;
    bool otherAttributeSaid_ = false;
};

}  // namespace check

#endif
