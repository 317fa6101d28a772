// The check's comparison (judge.h): each country XML reads judged against
// the report's reading of the same lines.
#include "check/judge.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "check/codes.h"
#include "check/meaning.h"
#include "check/places.h"
#include "check/value_rules.h"
#include "text/shown.h"

namespace check {

// A country of the common shape whose values are not all plain: what XML
// reads of it is plain to see (its texts are plain text, which XML takes
// byte for byte, each where it stands), so it is put among the countries
// XML has read as the reader would have put it (and its lines go to the
// line checker alone, whose rules and the comparison judge it as ever).
void Judge::tookShape(const fast::Shape& shape) {
    MeantCountry country = fast::meantOf(shape, in_.lineNumber);
    meant_.passed(country.end);
    meant_.done.push_back(std::move(country));
}

// The general path brought to where the fast one can take over: the lines
// fed so far read as XML, and each country read whole judged, where it is
// the one the report read at the same line. False where anything is left.
bool Judge::caughtUp() {
    if (unread_ != 0) {
        xml_.feed();
        unread_ = 0;
    }
    if (xml_.done()) {
        return false;
    }
    while (!meant_.done.empty() && !read_.empty() &&
           meant_.done.front().end <= progress_.lastNumber &&
           read_.front().opening == meant_.done.front().start.line) {
        judgeCountry(meant_.done.front(), read_.front());
        read_.pop_front();
        meant_.done.pop_front();
    }
    if (!meant_.done.empty() || !read_.empty() || meant_.openCountry() != 0) {
        return false;
    }
    // What is held for the lines judged is said, as after any judging.
    flush(false);
    return true;
}

// Each line goes to the XML reader as the file holds it: the report's lines
// have lost their line feeds (and a CR before one, which XML drops too).
// They go in pieces of some kilobytes, which the reader reads with fewer
// constructs cut short than a line at a time.
void Judge::toXml(std::string_view line) {
    if (xmlOver_) {
        return;
    }
    // A line of many pieces goes in piece by piece, each read as it comes:
    // what the reader reads as it goes (a comment) is let go as it goes,
    // not held beside the report's own copy of the line.
    while (line.size() > xmlPiece) {
        xml_.feed(line.substr(0, xmlPiece));
        line.remove_prefix(xmlPiece);
    }
    xml_.add(line, in_.linesLeft ? "\n" : "");
    unread_ += line.size() + 1;
    if (unread_ >= xmlPiece) {
        xml_.feed();
        unread_ = 0;
        judge(false);
    }
}

void Judge::judge(bool end) {
    if (end && !xmlOver_) {
        xml_.feed();
    }
    if (counting_) {
        meant_.done.clear();
    }
    // A country is judged once the line after it is, where the line checker
    // says what a line it held back was.
    while (!meant_.done.empty() && (end || meant_.done.front().end < progress_.lastNumber)) {
        judgeNext();
    }
    if (!xmlOver_ && (xml_.done() || end)) {
        xmlStopped();
    }
    if (end) {
        // After the last country: the report read as many as the file holds,
        // or what the line checker found left some out or added some.
        const bool wholeXml = xml_.done() && xml_.result().outcome == xml::Outcome::read;
        ledger_.settle(std::numeric_limits<std::size_t>::max(),
                       !wholeXml || meant_.count() != progress_.reportCountries);
    }
    flush(end);
}

void Judge::judgeNext() {
    const MeantCountry& meant = meant_.done.front();
    while (!read_.empty() && read_.front().opening < meant.start.line) {
        notInFile(read_.front());
        read_.pop_front();
    }
    if (!read_.empty() && read_.front().opening == meant.start.line) {
        judgeCountry(meant, read_.front());
        read_.pop_front();
    } else {
        notRead(meant);
    }
    meant_.done.pop_front();
}

namespace {

// A value in thousandths as a person writes it: 45339 as 45,339, 5000 as 5.
std::string inThousandths(std::int64_t thousandths) {
    const bool minus = thousandths < 0;
    const std::uint64_t n = minus ? 0 - static_cast<std::uint64_t>(thousandths)
                                  : static_cast<std::uint64_t>(thousandths);
    std::string out = (minus ? "-" : "") + std::to_string(n / 1000);
    if (const std::uint64_t rest = n % 1000; rest != 0) {
        std::string digits = std::to_string(rest + 1000).substr(1);
        while (digits.back() == '0') {
            digits.pop_back();
        }
        out += ',' + digits;
    }
    return out;
}

// What the comparison says of a value the report reads otherwise than the
// file means it: where, in what words, and its code.
struct Said {
    xml::Position at;
    std::string message;
    const char* code;
};

Said differing(const MeantCountry& meant, const ReadCountry& read, const Verdict& verdict,
               Value value) {
    const MeantValue& v = meant.of(value);
    const xml::Position at = v.present ? v.at : meant.start;
    std::string message = std::string(valueStem(value)) + " " + shown::quoted(v.text) + ": ";
    const char* kind = code::aruanneErineb;
    if (value == Value::name) {
        // The control character as the report prints it (a CR, where XML
        // reads a line feed).
        const auto control = std::find_if(read.name.begin(), read.name.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7F';
        });
        if (!v.present || v.nested || v.twice) {
            message = "real " + std::to_string(meant.start.line) + " algaval riigil " +
                      (!v.present ? std::string("pole XML-i järgi nime")
                       : v.nested ? std::string("on nimes teine element")
                                  : std::string("on kaks nime")) +
                      ", nii et kontroll ei saa teada, mida fail nimeks tähendab; aruanne "
                      "kirjutab nimeks " +
                      shown::quoted(read.name);
        } else if (control != read.name.end()) {
            // The names are the same: what differs is what the terminal makes of it.
            std::string shownControl;
            shown::append(shownControl, std::string_view(&*control, 1));
            message = std::string(valueStem(value)) + " " + shown::quoted(read.name) +
                      ": nimes on juhtmärk " + shownControl +
                      ", mille aruanne kirjutab muutmata kujul";
        } else {
            message += "aruanne kirjutab nimeks " + shown::quoted(read.name);
        }
    } else {
        const bool population = value == Value::population;
        const meaning::Value m = population ? verdict.rahvaarv : verdict.pindala;
        const std::string reading =
            population ? thousands(read.rahvaarv) : std::to_string(read.pindala);
        if (!v.present && !meant.unknownTag.empty()) {
            kind = code::tundmatuMargend;
            const std::size_t other = meant.otherFor(static_cast<std::size_t>(value));
            message = "märgend " + shownTag(meant.others[other]) +
                      " pole ükski andmefaili märgenditest (<nimi>, <rahvaarv>, <pindala>), "
                      "nii et riigil " +
                      shown::quoted(meant.of(Value::name).text) + " pole XML-i järgi " +
                      (population ? "rahvaarvu" : "pindala") + "; aruanne loeb väärtuseks " +
                      reading;
            return Said{meant.othersAt[other], message, kind};
        }
        if (v.nested || v.twice) {
            kind = v.nested ? code::margistusVaartuses : code::topeltVaartus;
            message += (v.nested ? std::string("väärtuses on teine element")
                                 : "riigil " + shown::quoted(meant.of(Value::name).text) +
                                       " on see väärtus kaks korda") +
                       ", nii et kontroll ei saa teada, mida fail tähendab; aruanne loeb "
                       "väärtuseks " +
                       reading + " ja kirjutab tiheduseks " + verdict.printed;
        } else if (v.present && !v.scale.known) {
            kind = code::atribuudiUhik;
            message += unknownScale(v.scale, "kontroll") +
                       ", nii et kontroll ei saa teada, mida fail tähendab; aruanne loeb "
                       "väärtuseks " +
                       reading + " ja kirjutab tiheduseks " + verdict.printed;
        } else if (!v.present) {
            kind = code::arvTundmatu;
            message = "real " + std::to_string(meant.start.line) +
                      " algaval riigil pole XML-i järgi " + (population ? "rahvaarvu" : "pindala") +
                      "; aruanne loeb väärtuseks " + reading + " ja kirjutab tiheduseks " +
                      verdict.printed;
        } else if (!meaning::known(m)) {
            kind = code::arvTundmatu;
            message +=
                "selle kirjapildi tähendust ei saa kindlalt teada; aruanne loeb "
                "väärtuseks " +
                reading + " ja kirjutab tiheduseks " + verdict.printed;
        } else {
            message +=
                "aruanne loeb väärtuseks " + reading + ", faili järgi" +
                (v.scale.given
                     ? (v.scale.beside ? " (elemendi järel oleva ühikuga " : " (atribuudiga ") +
                           shown::quoted(v.scale.said) + ")"
                     : std::string()) +
                " on see " + inThousandths(m.thousandths) + (population ? " (tuhandetes)" : "") +
                "; aruanne kirjutab tiheduseks " + verdict.printed +
                (verdict.meant.empty() || verdict.meant == verdict.printed
                     ? std::string()
                     : ", mitte " + verdict.meant);
        }
    }
    return Said{at, message, kind};
}

// A warning's message, now the error that leaves the file no XML: that it
// does, right after its first clause (outside any quotation: a name may
// hold a ';' or a ':' of its own), and, but at the file's last line, that
// what the file means past it is not known.
void sayNoXmlAfter(std::string& m, bool atLastLine) {
    std::size_t clause = 0;
    for (bool quoted = false; clause < m.size(); ++clause) {
        if (m.compare(clause, 3, "„") == 0) {
            quoted = true;
        } else if (m.compare(clause, 3, "“") == 0) {
            quoted = false;
        } else if (!quoted && (m[clause] == ';' || m[clause] == ':')) {
            break;
        }
    }
    if (clause < m.size() && m[clause] == ':') {
        m[clause] = ';';
    }
    m.insert(std::min(clause, m.size()),
             atLastLine ? ", nii et fail pole korrektne XML"
                        : ", nii et fail pole korrektne XML ja kontroll ei saa teada, mida "
                          "see siit alates tähendab");
}

}  // namespace

void Judge::judgeCountry(const MeantCountry& meant, const ReadCountry& read) {
    hiddenRun_ = false;
    const Verdict verdict = compare(meant, read, xml_.codePage());
    if (meant_.otherTags().line != 0 && !otherTagsSaid_) {
        otherTagsSaid_ = true;
        insert(
            Level::warning, meant_.otherTags().line, meant_.otherTags().column,
            "riikide väärtustel pole andmefaili märgendeid <nimi>, <rahvaarv> ja <pindala>: "
            "kontroll võtab, nagu aruannegi, iga riigi esimese väärtuse nimeks, teise rahvaarvuks "
            "ja kolmanda pindalaks; kontrolli lubadus kehtib ainult nende märgendite kohta",
            code::muudMargendid);
    }
    if (meant_.otherAttributeAt().line != 0 && !otherAttributeSaid_) {
        otherAttributeSaid_ = true;
        insert(Level::warning, meant_.otherAttributeAt().line, meant_.otherAttributeAt().column,
               "väärtuse elemendil on atribuut " + shown::quoted(meant_.otherAttribute()) +
                   ", mille tähendust kontroll ei tea; aruanne atribuute ei loe",
               code::atribuut);
    }
    const std::size_t from = meant.start.line;
    const std::size_t to = meant.end;
    // A country read as meant where it begins: the report is in step there,
    // and what the line checker found before it misread nothing.
    if (verdict.any()) {
        ledger_.settle(to + 1, true);
    } else {
        ledger_.settle(from, false);
    }
    const bool layoutFault = ledger_.errorIn(from, to, false);
    for (std::size_t k = 0; k < valueCount; ++k) {
        const Value value = static_cast<Value>(k);
        const bool ruled = ledger_.rule(from, to, value, verdict.differs[k]);
        if (!verdict.differs[k] || ruled || layoutFault) {
            continue;
        }
        const Said said = differing(meant, read, verdict, value);
        insert(Level::error, said.at.line, said.at.column, said.message, said.code);
    }
}

// A country the report reads where XML reads none: inside a comment, say,
// or after the list's end.
// The report reads the countries after it in step: said once for a run of
// such countries (a comment over several), not as a reading out of step.
void Judge::notInFile(const ReadCountry& read) {
    ledger_.settle(read.opening + 5, true);
    const bool run = hiddenRun_;
    hiddenRun_ = true;
    if (run || ledger_.stepSaid() || ledger_.errorIn(read.opening, read.opening + 4, true)) {
        return;
    }
    insert(Level::error, read.opening, 1,
           "aruanne loeb siit riigi " + shown::quoted(read.name) +
               ", mida XML-i järgi siin pole (näiteks on see kommentaaris)",
           code::riikLiigne);
}

// A country XML reads that the report does not read as one.
void Judge::notRead(const MeantCountry& meant) {
    ledger_.settle(meant.end + 1, true);
    // Past the report's list it reads no line: the countries there are the
    // one fault already said (riik-loetelu-jarel), and no line is out of step.
    const bool pastList = progress_.reportEnd != 0 && meant.start.line > progress_.reportEnd;
    if (unmatchedSaid_ || ledger_.stepSaid() || (pastList && progress_.unreadSaid) ||
        ledger_.errorIn(meant.start.line, meant.end, true)) {
        unmatchedSaid_ = unmatchedSaid_ || pastList;
        return;
    }
    unmatchedSaid_ = true;
    insert(Level::error, meant.start.line, meant.start.column,
           "siin algab XML-i järgi riik " + shown::quoted(meant.of(Value::name).text) +
               ", kuid aruanne ei loe seda riigina: tema jaoks ei alga real " +
               std::to_string(meant.start.line) + " ükski riik",
           code::riikLugemata);
    if (!pastList) {
        ledger_.sayStep(meant.start.line, meant.start.column);
    }
}

// The XML reading ended: read whole, or stopped where the file is no XML
// or holds what the reader does not read. Past that the file's meaning is
// not known, so that is a fault, unless one is said already where the
// reading stopped (a missing line, which leaves a tag unclosed).
void Judge::xmlStopped() {
    xmlOver_ = true;
    const xml::Result& r = xml_.done() ? xml_.result() : xml_.finish();
    if (r.outcome == xml::Outcome::read) {
        return;
    }
    // Past here what the file means is not known: what the line checker
    // found is a fault.
    ledger_.settle(std::numeric_limits<std::size_t>::max(), true);
    // Where the construct that is not read began: the country open, or at
    // the file's end, the lines after the last country.
    const bool atTheEnd = r.offset >= xml_.fed();
    std::size_t from = meant_.openCountry() != 0 ? meant_.openCountry()
                       : atTheEnd                ? meant_.lastEnd() + 1
                                                 : r.line;
    if (r.opened != 0) {
        from = std::min(from, r.opened);
    }
    if (ledger_.errorIn(from, r.line, true) || (atTheEnd && ledger_.errorsSaid() != 0)) {
        return;
    }
    // A warning said there (a closing tag missing) is what leaves the file
    // no XML: it is the error.
    Diagnostic* said = ledger_.lastWarningIn(from, r.line);
    // A reference the value rules read on the line where XML stops for
    // another cause: what they said of it is not the fault, the file's end
    // as XML is.
    if (said != nullptr && said->code == code::viideNimes && said->line == r.line &&
        r.entity.empty() && r.outcome == xml::Outcome::notWellFormed) {
        *said = Diagnostic{Level::error, r.line, r.column, notXml(r.why), code::xmlVigane};
        lostAt_ = r.line;
        return;
    }
    if (said != nullptr) {
        // The cause right after the fault it follows from; past the file's
        // last line there is nothing further to be unknown.
        said->level = Level::error;
        const bool atLastLine = said->line >= progress_.lastNumber;
        lostAt_ = atLastLine ? 0 : r.line;
        sayNoXmlAfter(said->message, atLastLine);
        return;
    }
    lostAt_ = r.line;
    if (!r.entity.empty()) {
        insert(Level::error, r.line, r.column,
               "viide " + shown::quoted("&" + r.entity + ";") +
                   " pole XML-is määratud: aruanne kirjutab selle nii, nagu see on kirjutatud, "
                   "ja XML-i lugeja lõpetab siin veaga; kirjuta viite asemel märk ise",
               code::tundmatuViide);
    } else if (!r.encoding.empty()) {
        // Said of the whole file, which is all in that encoding.
        insert(Level::error, r.line, r.column,
               "fail on XML-deklaratsiooni järgi kodeeringus " + r.encoding +
                   ", mida kontroll ei loe, nii et kontroll ei saa teada, mida fail tähendab",
               code::xmlTundmatu);
    } else if (r.outcome == xml::Outcome::unsupported) {
        insert(Level::error, r.line, r.column,
               "siin on " + r.why +
                   ", mida kontroll ei loe, nii et kontroll ei saa teada, mida fail siit alates "
                   "tähendab",
               code::xmlTundmatu);
    } else {
        insert(Level::error, r.line, r.column, notXml(r.why), code::xmlVigane);
    }
}

std::string Judge::notXml(const std::string& why) {
    return "fail pole siin korrektne XML: " + why +
           "; aruanne loeb ridu oma reeglite järgi, kuid kontroll ei saa teada, mida fail siit "
           "alates tähendab";
}

// The report far ahead of the XML reader: the countries it reads are none
// to XML (a comment over thousands of them).
void Judge::fallenBehind() {
    if (read_.empty()) {
        // What is held, past any bound: the line checker's messages, while
        // XML reads one construct over countless lines (a comment).
        xmlOver_ = true;
        meant_.done.clear();
        return;
    }
    ledger_.settle(std::numeric_limits<std::size_t>::max(), true);
    const ReadCountry& first = read_.front();
    if (!ledger_.errorIn(first.opening, progress_.lastNumber, true)) {
        insert(Level::error, first.opening, 1,
               "aruanne loeb siit alates riike, mida XML-i järgi pole (näiteks on need "
               "kommentaaris); kontroll ei võrdle faili edasi",
               code::riikLiigne);
    }
    read_.clear();
    meant_.done.clear();
    // XML reads on, so that the sum counts the countries the file holds.
    counting_ = true;
}

// What is held is said once no country still to be judged can speak of it.
void Judge::flush(bool end) {
    if (ledger_.size() > mostAhead && !xmlOver_ && !counting_) {
        fallenBehind();
    }
    std::size_t frontier = std::numeric_limits<std::size_t>::max();
    if (!end && !xmlOver_ && !counting_) {
        frontier = !meant_.done.empty()        ? meant_.done.front().start.line
                   : meant_.openCountry() != 0 ? meant_.openCountry()
                                               : xml_.line();
    }
    if (!end && !read_.empty()) {
        frontier = std::min(frontier, read_.front().opening);
    }
    if (!end && xmlOver_ && !meant_.done.empty()) {
        frontier = std::min(frontier, meant_.done.front().start.line);
    }
    ledger_.sayBefore(frontier, end);
    if (xmlOver_ && meant_.done.empty()) {
        read_.clear();
    }
}

void Judge::finish() {
    judge(true);
    sayOtherLayouts();
    flush(true);
}

void Judge::sayOtherLayouts() {
    // Countries whose tags are other than most countries': the check reads
    // them by their order, and cannot know whether they are the slip.
    const auto& layouts = meant_.layouts();
    if (layouts.size() > 1) {
        std::size_t most = 0;
        for (std::size_t i = 1; i < layouts.size(); ++i) {
            most = layouts[i].countries > layouts[most].countries ? i : most;
        }
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            if (i != most) {
                insert(Level::error, layouts[i].first.line, layouts[i].first.column,
                       "riigi " + shown::quoted(layouts[i].name) + " väärtuste märgendid on " +
                           shown::quoted(layouts[i].tags) + ", enamikul riikidest (" +
                           std::to_string(layouts[most].countries) + " riigil) aga " +
                           shown::quoted(layouts[most].tags) +
                           ": kontroll loeb väärtused nende järjekorra järgi ega tea, kumb on "
                           "kirjaviga",
                       code::margendErineb);
            }
        }
    }
}

void Judge::countryRead() {
    if (!xmlOver_ && !counting_) {
        read_.push_back(reading_);
        if (read_.size() > mostAhead) {
            fallenBehind();
        }
    }
}

}  // namespace check
