// tihedus --check: the driver. The report's reading (readList()) hands it
// each line, with where the report takes it to stand, and it hands each to
// the two rooms, the line checker (lines.h), which explains, and the
// comparison (judge.h), which judges; they meet in the ledger (ledger.h),
// which hands what is said to the reporter (diagnostic.h). A country of the
// common shape it takes whole by the fast path (fast_country.h). A unit of
// its own, so that the report's hot path is compiled as it is without it.
#include "check/check.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "check/codes.h"
#include "check/diagnostic.h"
#include "check/fast_country.h"
#include "check/judge.h"
#include "check/ledger.h"
#include "check/lines.h"
#include "check/progress.h"
#include "report/attributes.h"
#include "report/country_lines.h"
#include "report/input.h"
#include "report/output.h"

namespace check {
namespace {

// The check of one file: fed every line in order, with where the report
// takes it to stand.
class Checker {
public:
    Checker(Input& in, Reporter& reporter)
        : in_(in),
          reporter_(reporter),
          ledger_(reporter),
          judge_(in, ledger_, progress_),
          lines_(in, ledger_, progress_) {}

    // The hooks readList() calls, header() below among them, with the
    // report's view of each line; the report's readings are kept for the
    // comparison.
    TIHEDUS_HOT_PATH void opening(scan::Padded line) {
        if (tookFast(line)) {
            return;
        }
        judge_.readOpening(in_.lineNumber);
        feed(line);
    }
    TIHEDUS_HOT_PATH void name(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        judge_.readName(parse(line));
        feed(line);
    }
    TIHEDUS_HOT_PATH void population(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        judge_.readPopulation(populationOf(line));
        feed(line);
    }
    TIHEDUS_HOT_PATH void area(scan::Padded line) {
        if (fast_) {
            return passedFast(line);
        }
        judge_.readArea(areaOf(line));
        feed(line);
    }
    TIHEDUS_HOT_PATH bool countryRead() {
        progress_.lastCountryLine = in_.lineNumber;
        ++progress_.reportCountries;
        if (!fast_) {
            judge_.countryRead();
        }
        return reporter_.outputOk();
    }
    TIHEDUS_HOT_PATH void closing(scan::Padded line) {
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
            judge_.stopReading();
            ledger_.post(
                Diagnostic{Level::error, 1, 1,
                           "fail on UTF-16 või UTF-32 kodeeringus: aruanne loeb selle baite nii, "
                           "nagu need on, ega loe sealt ühtki riiki nii, nagu mõeldud; salvesta "
                           "fail UTF-8-s",
                           code::utf16},
                std::nullopt, false);
            return;
        }
        lines_.header(line);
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
    // Each line, to both rooms: the line checker, then the XML reader.
    void feed(scan::Padded line);
    // The fast path (fast_country.h): a country of the common shape, taken
    // whole where nothing of the general path is still held for it.
    bool tookFast(scan::Padded line);
    TIHEDUS_HOT_PATH void passedFast(scan::Padded line) {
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
    // The line checker, which explains.
    Lines lines_;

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
    if (shapeLines_ != 0) {
        lines_.shapeLine(line, 5 - shapeLines_);
        --shapeLines_;
    } else {
        lines_.judge(line);
        judge_.toXml(line);
    }
}

// A country of the common shape, which the report reads as XML does and no
// rule speaks of, is taken whole from the block: what the general path
// would have found in it is counted, and nothing is said. Only where that
// path holds nothing more (every country before it judged, no line held
// back) and has learnt the documented layout, and only where the whole
// country lies in the block, so that its values stay views.
TIHEDUS_HOT_PATH bool Checker::tookFast(scan::Padded line) {
    // Right after a country taken so, nothing has changed that these ask.
    if (!fastRun_ && (!fastAllowed_ || !judge_.comparing() || progress_.wide ||
                      progress_.reportEnd != 0 || !lines_.atCommonShape())) {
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
    lines_.tookCountry(in_.lineNumber);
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
        reporter_.sum(lines_.countries(), progress_.reportCountries,
                      false);  // no line of it read as XML
        return;
    }
    lines_.finish();
    judge_.finish();
    // The countries the file holds: as XML reads them where it read the
    // whole file, which a line out of step does not hide (a country on one
    // line); else as the file's layout has them.
    reporter_.sum(judge_.countries(lines_.countries()), progress_.reportCountries,
                  judge_.countKnown());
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
