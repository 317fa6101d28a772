// What the check says of a data file: a diagnostic (level, place, message,
// code) and the reporter that writes each as FILE:LINE:COLUMN: LEVEL: MESSAGE
// [CODE],
// counts them, stops listing them past a limit of errors, and sums up.
#ifndef TIHEDUS_DIAGNOSTIC_H
#define TIHEDUS_DIAGNOSTIC_H

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

#include "check/level.h"
#include "report/output.h"
#include "text/shown.h"

namespace check {

struct Diagnostic {
    Level level;
    std::size_t line;    // from 1
    std::size_t column;  // from 1, in bytes
    std::string message;
    const char* code;  // the kind of fault: a short name that stays when the words change
};

class Reporter {
public:
    // `fileName` as every line names the file; after `maxErrors` errors (0:
    // no limit) no more lines are listed, and the sum still counts them.
    Reporter(Output& out, std::string_view fileName, std::size_t maxErrors)
        : out_(out), fileName_(shown::name(fileName)), maxErrors_(maxErrors) {}

    void say(const Diagnostic& d) {
        ++count(d.level);
        if (maxErrors_ != 0 && shownErrors_ == maxErrors_) {
            ++leftOut_;
            return;
        }
        if (d.level == Level::error) {
            ++shownErrors_;
        }
        static constexpr std::string_view words[] = {"viga", "hoiatus", "märkus"};
        // Put together in one buffer kept from line to line: where every
        // fourth country has a fault, a string made afresh for each part of
        // each line costs more than finding the fault did.
        line_.assign(fileName_);
        line_ += ':';
        appendNumber(d.line);
        line_ += ':';
        appendNumber(d.column);
        line_ += ": ";
        line_ += words[static_cast<int>(d.level)];
        line_ += ": ";
        line_ += d.message;
        line_ += " [";
        line_ += d.code;
        line_ += "]\n";
        write(line_);
    }

    std::size_t errors() const { return errors_; }

    // The sum: how many countries the file holds by its layout, and how many
    // the report reads where that is another number; what was left out, and
    // how many of each level there were.
    // `countriesKnown` false where the file stopped being XML the check can
    // read before the report's last country: how many it holds is unknown.
    void sum(std::size_t countries, std::size_t reportCountries, bool countriesKnown = true) {
        const auto counted = [](std::size_t n, const char* one, const char* many) {
            return std::to_string(n) + ' ' + (n == 1 ? one : many);
        };
        if (leftOut_ != 0) {
            write(fileName_ + ": " + counted(leftOut_, "teade", "teadet") +
                  " jäi näitamata pärast " + std::to_string(maxErrors_) +
                  ". viga; kõigi teadete nägemiseks kasuta võtit „--max-errors=0“\n");
        }
        std::string line = fileName_ + ": ";
        if (!countriesKnown) {
            line += counted(reportCountries, "riik", "riiki") + " aruandes (failis teadmata)";
        } else if (line += counted(countries, "riik", "riiki"); reportCountries != countries) {
            line += " (aruandes " + std::to_string(reportCountries) + ")";
        }
        write(line + ", " + counted(errors_, "viga", "viga") + ", " +
              counted(warnings_, "hoiatus", "hoiatust") + ", " +
              counted(notes_, "märkus", "märkust") + '\n');
    }

    bool outputOk() const { return !outputFailed_; }

private:
    std::size_t& count(Level level) {
        return level == Level::error ? errors_ : level == Level::warning ? warnings_ : notes_;
    }
    void appendNumber(std::size_t n) {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, n);
        line_.append(digits, written.ptr);
    }
    void write(const std::string& text) {
        if (!out_.write(text)) {
            outputFailed_ = true;
        }
    }

    Output& out_;
    std::string fileName_;
    std::size_t maxErrors_;
    std::size_t errors_ = 0, warnings_ = 0, notes_ = 0;
    std::size_t shownErrors_ = 0, leftOut_ = 0;
    bool outputFailed_ = false;
    std::string line_;  // the line being put together
};

}  // namespace check

#endif
