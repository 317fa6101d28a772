// tihedus: the report, and main(), which reads the command line and hands over.
// The report gives the population density of the countries in a data file,
// their average density and each country's deviation from it.
//
// The data file is line oriented: a header line, then five lines per country
// (opening line, name, population, area, closing line), then a line whose second
// character is '/'. Only line positions and the characters '>', '<' and ','
// matter; nothing else of XML is read.
//
// The names are Estonian, as the report is:
//   Riik, riigid  country, countries    nimi      name
//   rahvaarv      population            pindala   area
//   tihedus       density               erinevus  deviation
//   keskmine      average               inimesi   people: the population total
//   pind          the area total

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "check/check.h"
#include "command.h"
#include "fix/fix.h"
#include "forms/forms.h"
#include "os/os.h"
#include "report/attributes.h"
#include "report/country_lines.h"
#include "report/country_list.h"
#include "report/input.h"
#include "report/numbers.h"
#include "report/output.h"
#include "report/scan.h"
#include "report/tally.h"

namespace {

// The blocks live in static storage: a large array on the stack is probed page
// by page under stack-clash protection, and here a page is touched only when a
// read or a line reaches it. Each has the slack behind it that scanning and
// copying in pieces take.
constexpr std::size_t blockSize = std::size_t{1} << 16;
char inputBlock[blockSize + scan::slack];
char outputBlock[blockSize + scan::slack];
// Standard output, for main() to hand over and for the out-of-memory handler,
// which is called with nothing in hand.
Output reportOutput(os::standardOutput, outputBlock, blockSize);
// With -o, the file the output goes to in place of standard output: it takes
// its target's place only once the whole output is in it, and every failure
// removes it (fd -1: there is none); or, with no temporary name, FILE itself,
// a FIFO or a device, written as it comes.
os::Replacement outputFile;
bool toOutputFile = false;

// A line of either listing: the number, a tab, the name. It is put together
// in the output's block, where the name is copied in pieces into the block's
// slack; a line longer than a block is put together in `longLine`, kept from
// one such line to the next, with the slack at its end, and written whole.
TIHEDUS_HOT_PATH bool writeListing(Output& out, std::string& longLine, float value,
                                   scan::Padded nimi, int exponentDigits) {
    const std::size_t most = maxNumberLength + 1 + nimi.size() + 1;
    const bool inBlock = most <= out.capacity();
    char* line;
    if (inBlock) {
        if (!out.makeRoom(most)) {
            return false;
        }
        line = out.end();
    } else {
        longLine.resize(most + scan::slack);
        line = &longLine[0];
    }
    std::size_t n = formatNumber(line, value, exponentDigits);
    line[n++] = '\t';
    scan::copy(line + n, nimi);
    n += nimi.size();
    line[n++] = '\n';
    return inBlock ? out.lineDone(n) : out.write({line, n});
}

// Anything for standard error comes after the report's lines before it.
// Where even that fails, nothing is left to tell it on: the status says it.
void writeError(Output& out, std::string_view message) {
    (void)out.flush();
    (void)os::writeAll(os::standardError, message.data(), message.size());
}

// The data file, closed once all of it that is needed has been read. Nothing
// was written to it, so a failed close cannot take anything from what was
// read, and it is the one close whose failure is let pass.
void closeDataFile(int file) { (void)os::closeFile(file); }

// A failed run leaves -o's target as it was.
void abandonOutputFile() {
    if (!outputFile.temporary.empty()) {
        os::abandonReplacement(outputFile);
        outputFile = os::Replacement();
    }
}

int endWithOutputError(Output& out) {
    writeError(out, "Väljundit ei saa kirjutada!\n");
    abandonOutputFile();
    return 1;
}

// The end of every run that got as far as writing: standard output is closed
// here, since a file system may report a failed write only when it is closed.
// -o's file is on the disk before it takes its target's place.
int finish(Output& out, int status) {
    if (outputFile.temporary.empty()) {
        return out.close() ? status : endWithOutputError(out);
    }
    if (!out.closeSynced()) {
        return endWithOutputError(out);
    }
    outputFile.fd = -1;
    if (!os::commitReplacement(outputFile)) {
        return endWithOutputError(out);
    }
    outputFile = os::Replacement();
    return status;
}

// The data file's failures are reported on standard output, as the report is;
// with -o, which is not standard output, on standard error (and a file being
// replaced is left as it was).
int endWithInputError(Output& out, std::string_view message) {
    if (toOutputFile) {
        writeError(out, message);
        abandonOutputFile();
        return 1;
    }
    if (!out.write(message)) {
        return endWithOutputError(out);
    }
    return finish(out, 1);
}

// Memory runs out only on a crafted file (a line with no end, millions of
// countries on a small machine); what was written stays written, except in
// -o's file, which is removed.
void outOfMemory() {
    writeError(reportOutput, "Mälu ei jätku!\n");
    abandonOutputFile();
    std::_Exit(1);
}

// The density listing, a country at a time as readList() hands its lines
// over: each country's line is written as soon as its area is in, its
// population and area are added to the totals, and its name and density are
// kept for the deviation listing.
class DensityListing {
public:
    DensityListing(Riigid& riigid, Output& out, std::string& longLine, int exponentDigits)
        : riigid_(riigid), out_(out), longLine_(longLine), exponentDigits_(exponentDigits) {}

    void header(scan::Padded) {}
    void opening(scan::Padded) {}
    void name(scan::Padded line) { nimi_ = riigid_.stage(parse(line)); }
    void population(scan::Padded line) { tally.population(line); }
    void area(scan::Padded line) { tally.area(line); }
    bool countryRead() {
        if (!writeListing(out_, longLine_, tally.density(), nimi_, exponentDigits_)) {
            outputFailed = true;
            return false;
        }
        tally.addToTotals();
        return true;
    }
    void closing(scan::Padded) { riigid_.add({tally.tihedus()}); }

    Tally tally;
    bool outputFailed = false;

private:
    Riigid& riigid_;
    Output& out_;
    std::string& longLine_;
    int exponentDigits_;
    scan::Padded nimi_;
};

int report(Input& in, Output& out, int exponentDigits) {
    Riigid riigid;
    std::string longLine;
    DensityListing listing(riigid, out, longLine, exponentDigits);
    scan::Padded line;
    readList(in, listing, line);
    if (listing.outputFailed) {
        return endWithOutputError(out);
    }
    closeDataFile(in.file);
    if (in.failed) {
        return endWithInputError(out, "Faili ei saa lugeda!\n");
    }

    const float keskmine = listing.tally.keskmine();
    static constexpr char heading[] = "\nKeskmine tihedus ";
    char summary[sizeof heading + maxNumberLength + 1];
    std::size_t n = sizeof heading - 1;
    std::memcpy(summary, heading, n);
    n += formatNumber(summary + n, keskmine, exponentDigits);
    summary[n++] = '\n';
    if (!out.write({summary, n})) {
        return endWithOutputError(out);
    }

    Riigid::Cursor at;
    Riik riik;
    while (riigid.next(at, riik)) {
        if (!writeListing(out, longLine, deviation(riik.tihedus, keskmine), riik.nimi,
                          exponentDigits)) {
            return endWithOutputError(out);
        }
    }
    return finish(out, 0);
}

// tihedus --check: the file's faults on standard output, as the report would
// be, and the report's messages when the file cannot be read.
int checkFile(Input& in, Output& out, const std::string& fileName, std::size_t maxErrors) {
    const check::Outcome outcome = check::run(in, out, fileName, maxErrors);
    if (outcome == check::Outcome::outputFailed) {
        return endWithOutputError(out);
    }
    closeDataFile(in.file);
    if (outcome == check::Outcome::readFailed) {
        return endWithInputError(out, "Faili ei saa lugeda!\n");
    }
    return finish(out, outcome == check::Outcome::clean ? 0 : 1);
}

// The report in another form: nothing on standard output until the whole
// file has been read, so the data file's failures go to standard error.
int writeForm(Input& in, Output& out, Form form, const std::string& fileName) {
    const forms::Outcome outcome = forms::run(in, out, form, fileName);
    if (outcome == forms::Outcome::outputFailed) {
        return endWithOutputError(out);
    }
    closeDataFile(in.file);
    if (outcome == forms::Outcome::readFailed) {
        writeError(out, "Faili ei saa lugeda!\n");
        return 1;
    }
    return finish(out, 0);
}

// tihedus --fix: the new file to standard output or -o's file only once the
// whole source is judged, every message on standard error.
int fixFile(int file, Output& out, const std::string& fileName, std::size_t maxErrors) {
    static char messageBlock[(std::size_t{1} << 12) + scan::slack];
    Output messages(os::standardError, messageBlock, sizeof messageBlock - scan::slack);
    (void)out.flush();
    const fix::Outcome outcome = fix::run(file, out, messages, fileName, maxErrors);
    closeDataFile(file);
    (void)messages.flush();
    switch (outcome) {
        case fix::Outcome::written:
            return finish(out, 0);
        case fix::Outcome::outputFailed:
            return endWithOutputError(out);
        case fix::Outcome::readFailed:
            writeError(out, "Faili ei saa lugeda!\n");
            abandonOutputFile();
            return 1;
        case fix::Outcome::kindUnknown:
            abandonOutputFile();
            writeError(out, "tihedus: faili " + shown::name(fileName) +
                                " vormingut ei saa teada: see pole XML ega vormingu csv või "
                                "jsonl fail\n" +
                                usageLine + usageHint);
            return 2;
        case fix::Outcome::refused:
            break;
    }
    abandonOutputFile();
    return 1;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    std::set_new_handler(outOfMemory);
    Output& out = reportOutput;
    const Command command = parseCommand(argc, argv);
    switch (command.action) {
        case Command::report:
        case Command::check:
        case Command::fix:
            break;
        case Command::help:
            if (!out.write(usageLine) || !out.write(helpText) || !out.write(os::helpEnd)) {
                return endWithOutputError(out);
            }
            return finish(out, 0);
        case Command::version:
            if (!out.write("tihedus " TIHEDUS_VERSION "\n")) {
                return endWithOutputError(out);
            }
            return finish(out, 0);
        case Command::usageError:
            writeError(out, "tihedus: " + command.error + "\n" + usageLine + usageHint);
            return 2;
    }
    // "-o -" is standard output, as "-" is standard input.
    const bool toFile = command.output != nullptr && !matches(command.output, "-");
    out.setLineAtATime(!toFile && os::isInteractive(os::standardOutput));

    int file =
        command.file == nullptr ? os::standardInputForReading() : os::openForReading(command.file);
    // A directory opens like a file on some hosts, but it is no data file.
    if (file >= 0 && os::isDirectory(file)) {
        closeDataFile(file);
        file = -1;
    }
    if (file < 0) {
        if (command.form != Form::text || toFile || command.action == Command::fix) {
            writeError(out, "Faili ei saa avada!\n");
            return 1;
        }
        return endWithInputError(out, "Faili ei saa avada!\n");
    }
    if (toFile) {
        // The output would take the data's place: nothing is read or written.
        // The fix reads the whole file before its output takes the file's
        // place, and so may be given its own source.
        if (command.action != Command::fix && os::sameFile(file, command.output)) {
            closeDataFile(file);
            writeError(out, "tihedus: väljundfail on sama fail mis andmefail: " +
                                shown::name(os::argumentText(command.output)) + "\n" + usageLine +
                                usageHint);
            return 2;
        }
        if (!os::openOutputFile(command.output, outputFile)) {
            closeDataFile(file);
            outputFile = os::Replacement();
            writeError(out, "Väljundit ei saa kirjutada!\n");
            return 1;
        }
        out.setFile(outputFile.fd);
        toOutputFile = true;
        // A terminal named by -o is read as it comes, as standard output is.
        out.setLineAtATime(outputFile.temporary.empty() && os::isInteractive(outputFile.fd));
    }
    Input in(file, inputBlock, blockSize, out);
    // The file as the user named it, or as the help names the default.
    const auto fileName = [&command] {
        return command.file == nullptr ? std::string("-") : os::argumentText(command.file);
    };
    if (command.action == Command::check) {
        return checkFile(in, out, fileName(), command.maxErrors);
    }
    if (command.action == Command::fix) {
        os::writeAsBytes(toFile ? outputFile.fd : os::standardOutput);
        return fixFile(file, out, fileName(), command.maxErrors);
    }
    if (command.form != Form::text) {
        return writeForm(in, out, command.form, fileName());
    }
    return report(in, out, exponentDigitsSetting());
}
