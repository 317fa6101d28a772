// tihedus --check: the checking itself, in a unit of its own so that the
// report's hot path is compiled as it is without it.
#include "check.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "country_lines.h"
#include "input.h"
#include "os.h"
#include "output.h"
#include "utf8.h"

namespace check {
namespace {

// How much of a value a message quotes, in characters; the rest is cut.
constexpr std::size_t quotedMost = 40;

// `text` as a terminal can show it without being driven by it: control
// characters (C0, DEL and the C1 ones, which a terminal may take for commands)
// and bytes that are no UTF-8 as escapes, a backslash doubled when `quoting`
// (so that no escape can be forged); past `most` characters cut with an ellipsis.
void appendShown(std::string& out, std::string_view text, std::size_t most = quotedMost,
                 bool quoting = true) {
    static constexpr char hex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    for (std::size_t shown = 0; p < end; ++shown) {
        if (shown == most) {
            out += "…";
            return;
        }
        const utf8::Sequence sequence = utf8::next(p, end);
        const std::size_t n = sequence.length;
        const bool c1 = n == 2 && p[0] == 0xC2 && p[1] < 0xA0;
        if (!sequence.wellFormed || c1 || *p < 0x20 || *p == 0x7F) {
            for (std::size_t i = 0; i < (c1 ? 2 : 1); ++i, ++p) {
                const unsigned char b = *p;
                if (b == '\t') {
                    out += "\\t";
                } else if (b == '\r') {
                    out += "\\r";
                } else if (b == '\n') {
                    out += "\\n";
                } else {
                    out += "\\x";
                    out += hex[b >> 4];
                    out += hex[b & 15];
                }
            }
            continue;
        }
        if (*p == '\\' && quoting) {
            out += '\\';
        }
        out.append(reinterpret_cast<const char*>(p), n);
        p += n;
    }
}

// „text“, shown safely.
std::string quoted(std::string_view text) {
    std::string out = "„";
    appendShown(out, text);
    out += "“";
    return out;
}

// The C locale's white space, as the report's number reading skips it.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The name of the tag a line begins with, after any white space: "riik" for
// "  <riik>", "/riik" for "</riik>"; empty when no tag begins the line.
std::string_view tagOf(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    if (i == line.size() || line[i] != '<') {
        return {};
    }
    const std::size_t start = ++i;
    while (i < line.size() && line[i] != '>' && !isSpace(line[i])) {
        ++i;
    }
    return line.substr(start, i - start);
}

// Where a line's first byte that is not white space stands, from 1; 1 for a
// blank line.
std::size_t firstColumn(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    return i == line.size() ? 1 : i + 1;
}

// Where text that is no white space begins in `v` from `i` on; v.size() for none.
std::size_t textAfter(std::string_view v, std::size_t i) {
    while (i < v.size() && isSpace(v[i])) {
        ++i;
    }
    return i;
}

bool isBlank(std::string_view line) {
    for (const char c : line) {
        if (!isSpace(c)) {
            return false;
        }
    }
    return true;
}

// A number as the value's text has it: its sign, the run of digits, and
// where each begins and ends in the value.
struct Number {
    std::size_t start;   // after leading white space: the sign or the first digit
    std::size_t digits;  // where the digits begin
    std::size_t end;     // just past the last digit
    bool minus;
    bool fits;  // the digits' value fits in 32 bits, signed
};

Number numberAt(std::string_view v) {
    Number n{};
    std::size_t i = 0;
    while (i < v.size() && isSpace(v[i])) {
        ++i;
    }
    n.start = i;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) {
        n.minus = v[i] == '-';
        ++i;
    }
    n.digits = i;
    std::uint64_t value = 0;
    for (; i < v.size() && isDigit(v[i]); ++i) {
        value = value > (std::uint64_t{1} << 32) ? value
                                                 : value * 10 + static_cast<unsigned>(v[i] - '0');
    }
    n.end = i;
    n.fits = value <= (n.minus ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1);
    return n;
}

enum class Level { error, warning, note };

// The file's layout as its first country has it: the tag each line of a
// country begins with. The format never reads tag names, so any work, but a
// file uses the same ones throughout.
struct Layout {
    std::string tag[6];  // by Place; the header's is the list's own
    bool known[6] = {};

    bool has(Place place) const { return known[static_cast<int>(place)]; }
    const std::string& of(Place place) const { return tag[static_cast<int>(place)]; }
};

// Where a line of a country stands, as a message names it.
const char* placeName(Place place) {
    static constexpr const char* names[] = {"päis",         "algusmärgendi rida",
                                            "nime rida",    "rahvaarvu rida",
                                            "pindala rida", "lõpumärgendi rida"};
    return names[static_cast<int>(place)];
}

Place after(Place place) {
    return place == Place::closing ? Place::opening
                                   : static_cast<Place>(static_cast<int>(place) + 1);
}

std::string shownTag(std::string_view tag) {
    std::string out = "<";
    appendShown(out, tag);
    out += '>';
    return out;
}

// A number in thousands, as a message gives the report's reading of a population.
std::string thousands(std::int64_t value) {
    return value == 0 ? "0" : std::to_string(value) + " (tuhandetes)";
}

// Whether anything but white space follows the Ctrl-Z byte that ended the
// input: the rest of its block, then whatever the file still gives.
bool textAfterCtrlZ(Input& in) {
    auto text = [](const char* p, const char* end) {
        return !isBlank({p, static_cast<std::size_t>(end - p)});
    };
    if (text(in.ctrlZ + 1, in.ctrlZRead)) {
        return true;
    }
    for (;;) {
        const long n = os::readAvailable(in.file, in.block, in.capacity);
        if (n <= 0) {
            return false;
        }
        if (text(in.block, in.block + n)) {
            return true;
        }
    }
}

// The check of one file: fed every line in order, with where the report
// takes it to stand, it follows the file's own layout, which after a line out
// of step is no longer the report's.
class Checker {
public:
    // `fileName` as the messages name the file, shown safely.
    Checker(Input& in, Output& out, std::string_view fileName) : in_(in), out_(out) {
        // A file's name is shown whole, and a Windows path keeps its backslashes.
        appendShown(fileName_, fileName, std::string::npos, false);
    }

    // The hooks readCountry() calls, with the report's view of each line.
    void opening(scan::Padded line) { feed(line); }
    void name(scan::Padded line) { feed(line); }
    void population(scan::Padded line) { feed(line); }
    void area(scan::Padded line) { feed(line); }
    bool countryRead() { return outputOk(); }
    void closing(scan::Padded line) { feed(line); }

    void header(std::string_view line) {
        lastNumber_ = in_.lineNumber;
        lastLine_ = line.size();
        lastUnended_ = !in_.linesLeft;
        if (line.substr(0, 3) == "\xEF\xBB\xBF") {  // a byte-order mark
            line.remove_prefix(3);
        }
        layout_.tag[0] = std::string(tagOf(line));
    }

    // Where the report stops reading: at `line`, which it took for the list's
    // end (and the check, as every line, judges), or at the end of the input.
    void reportStopped(scan::Padded line) {
        feed(line);
        reportEnd_ = in_.lineNumber;
    }

    // Lines after the report has stopped, which it never reads.
    void unread(scan::Padded line) { feed(line); }

    // The end: what the file's end leaves open, and the sum. The status: 0
    // when no error was found.
    int finish();

    bool outputOk() const { return !outputFailed_; }

private:
    enum class State { inStep, seeking, listDone };

    void say(Level level, std::size_t line, std::size_t column, const std::string& message);
    void feed(scan::Padded line);
    void atOpening(scan::Padded line);
    void atCountryLine(scan::Padded line);
    void outOfStep(scan::Padded line, Place expected, std::string_view tag);
    void beginCountry(scan::Padded line);
    void checkName(scan::Padded line);
    void checkPopulation(scan::Padded line);
    void checkArea(scan::Padded line);
    void checkTags(scan::Padded line, std::string_view value, const char* what);
    // Text after a value's number, from `rest` on, which the report does not read.
    void sayTextAfter(std::size_t column, const std::string& valueRead, std::string_view v,
                      std::size_t rest) {
        say(Level::warning, lastNumber_, column + rest,
            valueRead + " ega arvesta arvule järgnevat teksti " + quoted(v.substr(rest)));
    }
    // Whether a tag is the list's closing one: the header's, closed, or any
    // closing tag where the header had none.
    bool closesList(std::string_view tag) const {
        return !tag.empty() && tag[0] == '/' &&
               (layout_.tag[0].empty() || tag.substr(1) == layout_.tag[0]);
    }
    void sayUnread(scan::Padded line) {
        unreadSaid_ = true;
        say(Level::error, lastNumber_, firstColumn(line),
            "aruanne ei loe seda riiki ega järgmisi: loetelu lõpeb aruande jaoks "
            "real " +
                std::to_string(reportEnd_));
    }
    // The tag a place's line begins with, after a space; nothing while it is unknown.
    std::string expectedTag(Place place) const {
        std::string text;
        if (layout_.has(place)) {
            text = ' ' + shownTag(layout_.of(place));
        }
        return text;
    }

    Input& in_;
    Output& out_;
    std::string fileName_;
    Layout layout_;
    bool layoutConfirmed_ = false;  // a country has been read whole in the layout learnt
    State state_ = State::inStep;
    Place place_ = Place::opening;  // where the next line stands, by the file's own layout
    std::size_t countryStart_ = 0;
    std::size_t lastNumber_ = 0;  // the last line fed, so that the end's repeats are passed over
    std::size_t lastLine_ = 0;    // its length
    bool lastUnended_ = false;    // it was the input's last line, with no line feed
    std::size_t reportEnd_ = 0;   // where the report stopped reading, 0 while it reads
    bool unreadSaid_ = false;
    bool stepSaid_ = false;
    std::int64_t population_ = 0;  // the report's reading of this country's population
    bool populationRead_ = false;
    std::string name_;  // the report's reading of this country's name
    std::size_t countries_ = 0, errors_ = 0, warnings_ = 0, notes_ = 0;
    bool outputFailed_ = false;
};

void Checker::say(Level level, std::size_t line, std::size_t column, const std::string& message) {
    static constexpr const char* words[] = {"viga", "hoiatus", "märkus"};
    ++(level == Level::error ? errors_ : level == Level::warning ? warnings_ : notes_);
    std::string text = fileName_;
    text += ':' + std::to_string(line) + ':' + std::to_string(column) + ": ";
    text += words[static_cast<int>(level)];
    text += ": " + message + '\n';
    if (!out_.write(text)) {
        outputFailed_ = true;
    }
}

void Checker::feed(scan::Padded line) {
    // Once the input has ended inside a country, the report's reads repeat
    // the last line: it is the same line, and was judged once.
    if (in_.lineNumber == lastNumber_) {
        return;
    }
    lastNumber_ = in_.lineNumber;
    lastLine_ = line.size();
    lastUnended_ = !in_.linesLeft;
    switch (state_) {
        case State::inStep:
            if (place_ == Place::opening) {
                atOpening(line);
            } else {
                atCountryLine(line);
            }
            break;
        case State::seeking:
            if (endsList(line) || closesList(tagOf(line))) {
                state_ = State::listDone;
            } else if (layout_.known[1] && tagOf(line) == layout_.tag[1]) {
                beginCountry(line);
            }
            break;
        case State::listDone:
            // Countries after the list's end, which the report never reads:
            // said once, and not checked.
            if (reportEnd_ != 0 && !unreadSaid_ && layout_.known[1] &&
                tagOf(line) == layout_.tag[1]) {
                sayUnread(line);
            }
            break;
    }
}

void Checker::atOpening(scan::Padded line) {
    const std::string_view tag = tagOf(line);
    if (endsList(line)) {  // the list's end, where the report ends it too
        state_ = State::listDone;
        return;
    }
    if (closesList(tag)) {
        // Not the list's end to the report, whose second character test fails.
        say(Level::error, lastNumber_, 1,
            "loetelu lõpurida " + quoted(line) +
                " on taandatud; aruanne loeb selle uue riigi algusmärgendi reaks, sest rea "
                "teine märk pole /");
        state_ = State::listDone;
        return;
    }
    if (!tag.empty() && (!layout_.known[1] || tag == layout_.tag[1])) {
        beginCountry(line);
        return;
    }
    outOfStep(line, Place::opening, tag);
}

void Checker::beginCountry(scan::Padded line) {
    ++countries_;
    countryStart_ = lastNumber_;
    populationRead_ = false;
    name_.clear();
    if (reportEnd_ != 0 && !unreadSaid_) {
        sayUnread(line);
    }
    if (!layout_.known[1]) {
        layout_.tag[1] = std::string(tagOf(line));
        layout_.known[1] = true;
    }
    state_ = State::inStep;
    place_ = Place::name;
}

void Checker::atCountryLine(scan::Padded line) {
    const Place place = place_;
    const int at = static_cast<int>(place);
    const std::string_view tag = tagOf(line);
    const bool closingTag = !tag.empty() && tag[0] == '/';
    const bool valueLine = place != Place::closing;
    bool inPlace;
    if (tag.empty()) {
        // A line with text but no tags holds a value still, read whole.
        inPlace = valueLine && !isBlank(line);
    } else if (layout_.known[at]) {
        inPlace = tag == layout_.tag[at];
    } else {
        // While the layout is being learnt: a value line's tag opens, the
        // closing line's closes, and none is the country's opening tag.
        inPlace = closingTag != valueLine && tag != layout_.tag[1];
        for (int p = 2; inPlace && p <= 5; ++p) {
            inPlace = !(p != at && layout_.known[p] && tag == layout_.tag[p]);
        }
    }
    if (!inPlace) {
        outOfStep(line, place, tag);
        return;
    }
    if (!tag.empty() && !layout_.known[at]) {
        layout_.tag[at] = std::string(tag);
        layout_.known[at] = true;
    }
    switch (place) {
        case Place::name:
            checkName(line);
            break;
        case Place::population:
            checkPopulation(line);
            break;
        case Place::area:
            checkArea(line);
            break;
        default:
            layoutConfirmed_ = true;
            break;
    }
    place_ = after(place);
}

void Checker::outOfStep(scan::Padded line, Place expected, std::string_view tag) {
    const std::string want =
        std::string("siin peaks olema ") + placeName(expected) + expectedTag(expected);
    std::string message;
    const bool opens = layout_.known[1] && tag == layout_.tag[1] && expected != Place::opening;
    if (isBlank(line)) {
        message = "tühi rida on ilmselt üleliigne: " + want;
    } else if (opens) {
        message = "selle riigi viimased read on ilmselt puudu: " + want + ", aga algab uus riik " +
                  shownTag(tag);
    } else if (!tag.empty() && layout_.has(after(expected)) && tag == layout_.of(after(expected))) {
        message = std::string(placeName(expected)) + " on ilmselt puudu: siin peaks olema" +
                  expectedTag(expected) + ", aga on " + shownTag(tag);
    } else {
        message = "rida on ilmselt üleliigne: " + want + ", aga on " +
                  (tag.empty() ? quoted(line) : shownTag(tag));
    }
    say(Level::error, lastNumber_, firstColumn(line), message);
    if (!stepSaid_) {
        stepSaid_ = true;
        say(Level::note, lastNumber_, firstColumn(line),
            "siit alates loeb aruanne ridu nihkes; kontroll jätkub järgmisest "
            "riigist");
    }
    // A layout that one country has not yet borne out may itself be the slip.
    if (!layoutConfirmed_) {
        for (int p = 2; p <= 5; ++p) {
            layout_.known[p] = false;
        }
    }
    state_ = State::seeking;
    if (opens) {
        beginCountry(line);
    }
}

// A value line's tags: a line with none is read whole, and a value with no
// closing tag to the line's end.
void Checker::checkTags(scan::Padded line, std::string_view value, const char* what) {
    if (std::string_view(line).find('>') == std::string_view::npos) {
        say(Level::error, lastNumber_, firstColumn(line),
            std::string(what) + " pole märgendeid; aruanne loeb väärtuseks kogu rea " +
                quoted(value));
    } else if (value.data() + value.size() == line.data() + line.size()) {
        say(Level::warning, lastNumber_, line.size() + 1,
            std::string(what) +
                " puudub lõpumärgend; aruanne loeb väärtuse rea "
                "lõpuni");
    }
}

void Checker::checkName(scan::Padded line) {
    const std::string_view nimi = parse(line);
    checkTags(line, nimi, "nime real");
    name_.assign(nimi.data(), nimi.size());
}

void Checker::checkPopulation(scan::Padded line) {
    const std::string_view v = parse(line);
    const std::size_t column = static_cast<std::size_t>(afterTag(line).data() - line.data()) + 1;
    checkTags(line, v, "rahvaarvu real");
    population_ = populationOf(line);
    populationRead_ = true;
    // The texts of a message, made only for one.
    const auto read = [this] { return "aruanne loeb väärtuseks " + thousands(population_); };
    const auto shown = [v] { return "rahvaarv " + quoted(v); };
    const Number x = numberAt(v);
    if (x.start == v.size()) {
        say(Level::error, lastNumber_, column, "rahvaarv puudub (väärtus on tühi); " + read());
        return;
    }
    if (x.end == x.digits) {
        say(Level::error, lastNumber_, column, shown() + " pole arv; " + read());
        return;
    }
    if (!x.fits) {
        say(Level::error, lastNumber_, column,
            shown() + ": arv " + quoted(v.substr(x.start, x.end - x.start)) +
                " ei mahu 32 bitti; " + read());
        return;
    }
    const bool comma = x.end < v.size() && v[x.end] == ',';
    std::size_t end = x.end;
    if (comma) {
        std::size_t d = x.end + 1;
        while (d < v.size() && isDigit(v[d])) {
            ++d;
        }
        const std::size_t decimals = d - x.end - 1;
        if (decimals == 0) {
            say(Level::error, lastNumber_, column,
                shown() + ": koma järel pole numbrit; " + read());
            return;
        }
        if (decimals > 1) {
            std::string meant;
            if (decimals <= 3) {
                std::int64_t whole = 0, fraction = 0;
                for (std::size_t i = x.digits; i < x.end; ++i) {
                    whole = whole * 10 + (v[i] - '0');
                }
                for (std::size_t i = x.end + 1; i < d; ++i) {
                    fraction = fraction * 10 + (v[i] - '0');
                }
                fraction *= decimals == 2 ? 10 : 1;
                meant = ", mitte " + std::to_string((x.minus ? -1 : 1) * (whole * 1000 + fraction));
            }
            say(Level::error, lastNumber_, column,
                shown() + ": koma järel peab olema täpselt üks number; " + read() + meant);
            return;
        }
        end = d;
    } else if (x.end + 1 < v.size() && v[x.end] == '.' && isDigit(v[x.end + 1])) {
        say(Level::error, lastNumber_, column,
            shown() + ": kümnendkohad eraldab koma, mitte punkt; " + read());
        return;
    }
    if (x.minus) {
        say(Level::error, lastNumber_, column,
            shown() + " on negatiivne; " + read() +
                (comma ? ", sest miinusmärk kehtib ainult koma ees oleva arvu kohta" : ""));
        return;
    }
    if (const std::size_t rest = textAfter(v, end); rest < v.size()) {
        sayTextAfter(column, shown() + ": " + read(), v, rest);
    } else if (!comma) {
        say(Level::warning, lastNumber_, column,
            shown() + " on komata; aruanne loeb selle täisarvuks miljonites, " +
                thousands(population_));
    }
}

void Checker::checkArea(scan::Padded line) {
    const std::string_view v = parse(line);
    const std::size_t column = static_cast<std::size_t>(afterTag(line).data() - line.data()) + 1;
    checkTags(line, v, "pindala real");
    const std::int32_t pindala = areaOf(line);
    const std::size_t errorsBefore = errors_;
    const auto read = [pindala] { return "aruanne loeb väärtuseks " + std::to_string(pindala); };
    const auto shown = [v] { return "pindala " + quoted(v); };
    const Number n = numberAt(v);
    if (n.start == v.size()) {
        say(Level::error, lastNumber_, column, "pindala puudub (väärtus on tühi); " + read());
    } else if (n.end == n.digits) {
        say(Level::error, lastNumber_, column, shown() + " pole arv; " + read());
    } else if (!n.fits) {
        say(Level::error, lastNumber_, column, shown() + " ei mahu 32 bitti; " + read());
    } else if (n.end + 1 < v.size() && (v[n.end] == '.' || v[n.end] == ',') &&
               isDigit(v[n.end + 1])) {
        say(Level::error, lastNumber_, column, shown() + " pole täisarv; " + read());
    } else if (n.minus && pindala != 0) {
        say(Level::error, lastNumber_, column, shown() + " on negatiivne; " + read());
    } else if (const std::size_t rest = textAfter(v, n.end); rest < v.size()) {
        sayTextAfter(column, shown() + ": " + read(), v, rest);
    }
    // An area of 0 that is written so, whose density the report divides by 0.
    if (pindala == 0 && populationRead_ && errors_ == errorsBefore) {
        const std::string density = population_ > 0 ? "inf" : population_ < 0 ? "-inf" : "nan";
        const std::string deviation = population_ == 0 ? "nan" : "inf";
        const std::string country = "pindala on 0: riigi " + quoted(name_) + " tihedus";
        say(Level::note, lastNumber_, column,
            density == deviation
                ? country + " ja kõrvalekalle on aruandes " + density
                : country + " on aruandes " + density + " ja kõrvalekalle " + deviation);
    }
}

int Checker::finish() {
    const std::size_t last = lastNumber_ == 0 ? 1 : lastNumber_;
    // A Ctrl-Z byte with text after it ends the file early: that is the fault,
    // and a list left without its closing line only follows from it.
    const bool cut = in_.ctrlZ != nullptr && textAfterCtrlZ(in_);
    if (cut) {
        // The byte after the last line handed out, or the first of a line of its own.
        const std::size_t line = lastUnended_ ? last : lastNumber_ + 1;
        const std::size_t column = lastUnended_ ? lastLine_ + 1 : 1;
        say(Level::error, line, column,
            "bait 0x1A (Ctrl+Z) lõpetab sisendi: aruanne ei loe selle järel olevat "
            "teksti");
    }
    if (lastNumber_ == 0 && !cut) {
        say(Level::warning, 1, 1, "andmefail on tühi");
    } else if (state_ == State::inStep && place_ == Place::opening && !cut) {
        say(Level::warning, last, 1, "loetelu lõpurida puudub: aruanne loeb andmefaili lõpuni");
    } else if (state_ == State::inStep && place_ != Place::opening) {
        std::string missing;
        for (Place p = place_;; p = after(p)) {
            missing += placeName(p);
            if (p == Place::closing) {
                break;
            }
            missing += after(p) == Place::closing ? " ja " : ", ";
        }
        say(place_ == Place::closing ? Level::warning : Level::error, last, 1,
            "andmefail lõpeb riigi sees (riik algab real " + std::to_string(countryStart_) +
                "): puudu on " + missing);
    }
    auto counted = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + ' ' + (n == 1 ? one : many);
    };
    std::string sum = fileName_ + ": " + counted(countries_, "riik", "riiki") + ", " +
                      counted(errors_, "viga", "viga") + ", " +
                      counted(warnings_, "hoiatus", "hoiatust") + ", " +
                      counted(notes_, "märkus", "märkust") + '\n';
    if (!out_.write(sum)) {
        outputFailed_ = true;
    }
    return errors_ == 0 ? 0 : 1;
}

// Feeds every line of the file that `in` reads to `checker`: through the
// report's reading of countries, then the lines after where it stops.
void read(Input& in, Checker& checker) {
    scan::Padded line;
    const bool any = readHeader(in, line);
    if (any) {
        checker.header(line);
    }
    while (readCountry(in, checker, line)) {
    }
    if (!checker.outputOk()) {
        return;
    }
    checker.reportStopped(line);
    while (readLine(in, line)) {
        checker.unread(line);
    }
}

}  // namespace

Outcome run(Input& in, Output& out, std::string_view fileName) {
    Checker checker(in, out, fileName);
    read(in, checker);
    if (!checker.outputOk()) {
        return Outcome::outputFailed;
    }
    if (in.failed) {
        return Outcome::readFailed;
    }
    const int status = checker.finish();
    if (!checker.outputOk()) {
        return Outcome::outputFailed;
    }
    return status == 0 ? Outcome::clean : Outcome::faulty;
}

}  // namespace check
