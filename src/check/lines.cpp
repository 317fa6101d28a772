// The check's line checker (lines.h): the layout's state machine.
#include "check/lines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/shown.h"

namespace check {
namespace {

// The name of the tag a line begins with, after any white space: "riik" for
// "  <riik>", "/riik" for "</riik>", "nimi" for "<nimi/>"; empty when no tag
// begins the line.
std::string_view tagOf(std::string_view line) {
    // A byte-order mark where two files were joined: to XML a character of
    // the list's text between its countries, which means nothing to it.
    if (line.substr(0, 3) == "\xEF\xBB\xBF") {  // data: U+FEFF in UTF-8
        line.remove_prefix(3);
    }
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
    std::string_view tag = line.substr(start, i - start);
    if (tag.size() > 1 && tag.back() == '/' && tag[0] != '/') {
        tag.remove_suffix(1);
    }
    return tag;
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

bool isBlank(std::string_view line) {
    for (const char c : line) {
        if (!isSpace(c)) {
            return false;
        }
    }
    return true;
}

// How many elements' tags a line holds: the '<'s that begin one, not those of
// a comment (nor the tags inside it), a CDATA section or a processing
// instruction (value_rules.h speaks of those), nor an element closed on itself after the line's
// first tag (<b/> inside a value), which is no line of the layout's either: the report reads the
// value up to it.
std::size_t tagsIn(std::string_view line) {
    std::size_t n = 0;
    const std::size_t first = line.find('<');
    for (std::size_t i = first; i != std::string_view::npos;) {
        if (line.substr(i, 4) == "<!--") {
            // Tags inside a comment are none: past its end.
            const std::size_t end = line.find("-->", i + 4);
            i = end == std::string_view::npos ? end : line.find('<', end + 3);
            continue;
        }
        const std::size_t next = line.find('<', i + 1);
        const bool markup = i + 1 < line.size() && (line[i + 1] == '!' || line[i + 1] == '?');
        bool closedOnItself = false;
        if (i != first && !markup && i + 1 < line.size() && line[i + 1] != '/') {
            const std::size_t gt = line.find('>', i);
            closedOnItself = gt != std::string_view::npos && gt < next && line[gt - 1] == '/';
        }
        n += !markup && !closedOnItself;
        i = next;
    }
    return n;
}

// The line checker's findings on the layout: where the report reads
// another line than the file's layout has there, or a line more. They say
// why the comparison finds a country misread; where it finds every country
// read as meant around them, they are no fault and are not said.
bool explainsOnly(std::string_view kind) {
    static constexpr std::string_view kinds[] = {
        code::mituRidaReal, code::ridaLiiast,  code::ridaPuudu,
        code::tuhiRida,     code::paisLiiast,  code::lopuridaTaandatud,
        code::vahetatud,    code::valeMargend, code::nihe};
    for (const std::string_view k : kinds) {
        if (k == kind) {
            return true;
        }
    }
    return false;
}

// A line of a header before the list's tag: a declaration, a comment or
// a DOCTYPE, or any line inside a DOCTYPE's brackets.
bool headerLike(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
        ++i;
    }
    return line.substr(i, 2) == "<?" || line.substr(i, 2) == "<!";
}

// A line that holds more of the layout's lines than its own `most` tags
// allow (a country, or the whole list, on one line; CR alone ending lines):
// the report reads one value a line.
std::string crammedMessage(std::string_view line) {
    std::string message = "real on mitu andmefaili rida (" + std::to_string(tagsIn(line)) +
                          " märgendit), aga aruanne loeb igalt realt ühe väärtuse";
    if (line.find('\r') != std::string_view::npos) {
        message += "; read lõpevad märgiga CR, mida aruanne reavahetuseks ei loe";
    }
    return message;
}

// What a line out of step is taken to be, in words and by its code: a
// blank line more, a country's last lines missing where a new one opens,
// a line missing where the next is, or a line more.
struct Account {
    std::string message;
    const char* code;
};

Account outOfStepAccount(const Layout& layout, std::string_view line, Place expected,
                         std::string_view tag, const std::string& name, std::size_t countryStart) {
    const std::string want =
        std::string("siin peaks olema ") + placeName(expected) + layout.expectedTag(expected);
    std::string message;
    const char* kind = code::ridaPuudu;
    const bool opens = layout.is(Place::opening, tag) && expected != Place::opening;
    const Place next = after(expected);
    if (isBlank(line)) {
        message = "tühi rida on ilmselt üleliigne: " + want;
        kind = code::tuhiRida;
    } else if (opens) {
        // The country named by its name where it has been read, never as
        // "this country": the message stands alone on its line.
        // An empty name would read as a slip: the country by its line then.
        const std::string country = expected == Place::name || name.empty()
                                        ? "real " + std::to_string(countryStart) + " alanud riigi"
                                        : "riigi " + shown::quoted(name);
        message = expected == Place::closing
                      ? country + " lõpumärgendi rida on ilmselt puudu: siin algab juba uus riik " +
                            shownTag(tag)
                      : country + " viimased read on ilmselt puudu: " + want +
                            ", aga algab uus riik " + shownTag(tag);
    } else if (!tag.empty() && (layout.is(next, tag) || placeNamedBy(tag) == next)) {
        message =
            std::string(placeName(expected)) + " on ilmselt puudu: " +
            (layout.has(expected) ? "siin peaks olema" + layout.expectedTag(expected) + ", aga on "
                                  : std::string("siin on juba ")) +
            shownTag(tag);
    } else {
        kind = code::ridaLiiast;
        message =
            "rida on ilmselt üleliigne: " + want + ", aga on " +
            (tag.empty() || tag[0] == '!' || tag[0] == '?' ? shown::quoted(line) : shownTag(tag));
    }
    return Account{message, kind};
}

// That a header of `listLine` - 1 lines, the first `headerLine`, has lines
// more than the report reads.
std::string extraHeaderLines(std::string_view headerLine, std::size_t listLine) {
    const std::size_t extra = listLine - 1;
    return "päises on ilmselt " +
           (extra == 1 ? std::string("üks üleliigne rida")
                       : std::to_string(extra) + " üleliigset rida") +
           " (" +
           (extra == 1   ? std::string("rida 1 ")
            : extra == 2 ? std::string("read 1 ja 2, esimene ")
                         : "read 1 kuni " + std::to_string(extra) + ", esimene ") +
           shown::quoted(headerLine) + "; loetelu algab real " + std::to_string(listLine) +
           "): aruanne loeb rea 1 päiseks, rea 2 esimese riigi algusmärgendi reaks ja "
           "kõik järgmised read nihkes";
}

// The lines of a country from `from` to its end, as a message lists what is
// missing: "pindala rida ja lõpumärgendi rida".
std::string linesFrom(Place from) {
    std::string missing;
    for (Place p = from;; p = after(p)) {
        missing += placeName(p);
        if (p == Place::closing) {
            break;
        }
        missing += after(p) == Place::closing ? " ja " : ", ";
    }
    return missing;
}

}  // namespace

void Lines::post(Level level, std::size_t line, std::size_t column, std::string message,
                 const char* code, std::optional<Value> value) {
    const bool tentative = !value &&
                           (level == Level::error || code == std::string_view(code::nihe)) &&
                           explainsOnly(code);
    ledger_.post(Diagnostic{level, line, column, std::move(message), code}, value, tentative);
}

void Lines::header(std::string_view line) {
    layout_.learn(Place::header, tagOf(line));
    headerLine_ = std::string(line);
    doctypeOpen_ = line.find("<!DOCTYPE") != std::string_view::npos &&
                   line.find('[') != std::string_view::npos &&
                   line.find("]>") == std::string_view::npos;
    crammed_ = tagsIn(line) > 2;
}

void Lines::sayUnread(scan::Padded line) {
    progress_.unreadSaid = true;
    say(Level::error, firstColumn(line),
        "aruanne ei loe siin algavat riiki ega järgmisi, sest tema jaoks lõpeb loetelu "
        "real " +
            std::to_string(progress_.reportEnd),
        code::riikLoeteluJarel);
}

bool Lines::atCommonShape() const {
    if (pending_ || state_ != State::inStep || place_ != Place::opening || !layoutConfirmed_) {
        return false;
    }
    for (const PlaceEntry& p : placeTable) {
        if (p.place != Place::header && !layout_.is(p.place, p.tag)) {
            return false;
        }
    }
    return true;
}

void Lines::judgeLine(scan::Padded line) {
    switch (state_) {
        case State::inStep:
            if (place_ == Place::opening) {
                atOpening(line);
            } else {
                atCountryLine(line);
            }
            break;
        case State::seeking:
            seek(line);
            break;
        case State::listDone:
            // Countries after the list's end, which the report never reads:
            // said once, and not checked.
            if (progress_.reportEnd != 0 && !progress_.unreadSaid && layout_.has(Place::opening) &&
                tagOf(line) == layout_.of(Place::opening)) {
                sayUnread(line);
            }
            break;
    }
}

bool Lines::moreLines(std::string_view line, std::size_t most) {
    const std::size_t tags = tagsIn(line);
    if (tags <= most || tags <= 2) {
        return false;
    }
    say(Level::error, firstColumn(line), crammedMessage(line), code::mituRidaReal);
    return true;
}

// A header of more lines than one (a declaration, a comment, a DOCTYPE over
// several lines, before the list's tag): the report takes the first for the
// list's opening line and the second for the first country's.
void Lines::sayHeader(std::size_t listLine) {
    post(Level::error, std::min<std::size_t>(2, listLine), 1,
         extraHeaderLines(headerLine_, listLine), code::paisLiiast);
}

void Lines::atOpening(scan::Padded line) {
    const std::string_view tag = tagOf(line);
    // More lines of a header that begins with a declaration, a comment or a
    // DOCTYPE, before the list's own line.
    if (countries_ == 0 && !layoutConfirmed_ && !ledger_.stepSaid() && headerLike(headerLine_) &&
        (doctypeOpen_ || headerLike(line))) {
        const std::string_view text = line;
        if (doctypeOpen_ && text.find("]>") != std::string_view::npos) {
            doctypeOpen_ = false;
            const std::string_view after = text.substr(text.find("]>") + 2);
            if (const std::size_t lt = after.find('<'); lt != std::string_view::npos) {
                // The list opens on this line too: its countries come in step
                // with the file, and out of step with the report.
                layout_.learn(Place::header, tagOf(after.substr(lt)));
                sayHeader(lastNumber_);
                ledger_.sayStep(lastNumber_ + 1, 1);
            }
        }
        return;
    }
    if (endsList(line)) {  // the list's end, where the report ends it too
        state_ = State::listDone;
        return;
    }
    if (layout_.closesList(tag)) {
        // Not the list's end to the report, whose second character test fails.
        say(Level::error, 1,
            "loetelu lõpurida " + shown::quoted(line) +
                " on taandatud; aruanne loeb selle uue riigi algusmärgendi reaks, sest rea teine "
                "märk pole /",
            code::lopuridaTaandatud);
        state_ = State::listDone;
        return;
    }
    if (layout_.passedOver(line, Place::opening, tag)) {
        beginCountry(line);
        return;
    }
    if (moreLines(line, 1)) {
        // What the line holds is said; that the report reads on out of step follows.
        outOfStepAt(lastNumber_, line, Place::opening, tag, true);
        return;
    }
    if (layout_.opensCountry(tag)) {
        beginCountry(line);
        return;
    }
    outOfStep(line, Place::opening, tag);
}

void Lines::beginCountry(scan::Padded line) {
    ++countries_;
    countryStart_ = lastNumber_;
    values_.beginCountry();
    if (progress_.reportEnd != 0 && !progress_.unreadSaid) {
        sayUnread(line);
    }
    const std::string_view tag = tagOf(line);
    // A tag alone, without attributes: one with them (a country's values in
    // attributes) is no line of a header.
    const std::string_view text = line;
    const std::size_t lt = text.find('<');
    openingBare_ = !tag.empty() && lt != std::string_view::npos &&
                   text.find('>') + 1 == text.size() && lt + 1 + tag.size() + 1 == text.size();
    if (!layout_.has(Place::opening)) {
        layout_.learn(Place::opening, tag);
    }
    state_ = State::inStep;
    place_ = Place::name;
}

// The first country's name line a tag alone, after an opening line that was
// one too: the header has a line more than the report reads (an XML
// declaration, a comment, a DOCTYPE before the list's tag), and the report
// reads every line after it out of step. Said once, at the line where the
// first country should open, and the checking goes on in the file's layout.
bool Lines::twoHeaderLines(scan::Padded line) {
    if (countries_ != 1 || layoutConfirmed_ || !openingBare_) {
        return false;
    }
    const std::string_view tag = tagOf(line);
    if (tag.empty() || tag[0] == '/' ||
        std::string_view(line).find('>') + 1 != std::string_view(line).size() || documented(tag)) {
        return false;
    }
    if (headerLike(headerLine_)) {
        sayHeader(countryStart_);
    } else {
        post(Level::error, countryStart_, 1,
             "päises on ilmselt üks üleliigne rida (rida " + std::to_string(countryStart_) + " " +
                 shown::quoted("<" + layout_.of(Place::opening) + ">") + "): aruanne loeb rea " +
                 std::to_string(countryStart_) +
                 " esimese riigi algusmärgendi reaks ja kõik järgmised read nihkes",
             code::paisLiiast);
    }
    ledger_.sayStep(lastNumber_, firstColumn(line));
    layout_.learn(Place::header, layout_.of(Place::opening));
    layout_.forget(Place::opening);
    countries_ = 0;
    beginCountry(line);
    return true;
}

void Lines::atCountryLine(scan::Padded line) {
    const Place place = place_;
    if (place == Place::name && twoHeaderLines(line)) {
        return;
    }
    const std::string_view tag = tagOf(line);
    if (pending_) {
        resolvePending(line, tag);
        return;
    }
    const bool closingTag = !tag.empty() && tag[0] == '/';
    const bool valueLine = place != Place::closing;
    const std::optional<Place> named = placeNamedBy(tag);
    bool inPlace;
    if (tag.empty()) {
        // A line with text but no tags holds a value still, read whole.
        inPlace = valueLine && !isBlank(line);
    } else if (valueLine && named.has_value()) {
        // A documented tag stands for its value: another value's is read as
        // this one (below), and none of them opens or closes a country.
        inPlace = true;
    } else if (layout_.has(place)) {
        inPlace = tag == layout_.of(place) || layout_.renamedValue(line, place, tag);
    } else {
        // While the layout is being learnt: a value line's tag opens, the
        // closing line's closes, and none is the country's opening tag or
        // another line's.
        inPlace = closingTag != valueLine && !layout_.is(Place::opening, tag) && !named.has_value();
        for (const Place p : valuePlaces) {
            inPlace = inPlace && !(p != place && layout_.is(p, tag));
        }
        inPlace = inPlace && !(place != Place::closing && layout_.is(Place::closing, tag));
        // A tag no documented one where the documented one is due: an extra
        // line, or this value's tag misspelt, which the next line tells.
        inPlace = inPlace && !(valueLine && layout_.misspeltValue(line, place, tag));
    }
    const bool closingPassedOver =
        !inPlace && !valueLine && layout_.passedOver(line, Place::closing, {});
    inPlace = inPlace || closingPassedOver;
    if (!inPlace && valueLine && layout_.misspeltValue(line, place, tag)) {
        pending_ = true;
        held_ = Pending{lastNumber_, std::string(line), std::string(tag), place, true};
        held_.line.append(scan::slack, '\0');
        return;
    }
    if (!inPlace) {
        outOfStep(line, place, tag);
        return;
    }
    if (valueLine && named.has_value() && named == after(place)) {
        pending_ = true;
        held_ = Pending{lastNumber_, std::string(line), std::string(tag), place, false};
        place_ = after(place);
        return;
    }
    if (valueLine && named.has_value() && named != place) {
        // An area where the population should be, say: still in step, but the
        // report reads it as this line's value.
        say(Level::error, firstColumn(line),
            std::string(onPlace(place)) + " on märgend " + shownTag(tag) +
                "; aruanne loeb selle rea väärtuse " + wordsFor(place).as,
            code::valeMargend);
    } else if (!tag.empty() && !layout_.has(place)) {
        layout_.learn(place, tag);
    }
    // One value with more elements on its line is read in step, and the
    // comparison judges it; the layout's other lines on it put the report
    // out of step.
    const std::size_t most = valueLine ? 2 : 1;
    if (!closingPassedOver && tagsIn(line) > 2 &&
        (!valueLine || layout_.holdsOtherLines(line, tag)) && moreLines(line, most)) {
        outOfStepAt(lastNumber_, line, place, tag, true);
        return;
    }
    if (valueLine) {
        values_.check(line, place, lastNumber_);
    } else {
        layoutConfirmed_ = true;
    }
    place_ = after(place);
}

void Lines::shapeLine(scan::Padded line, std::size_t k) {
    lastNumber_ = progress_.lastNumber;
    if (k == 0) {
        beginCountry(line);
    } else if (k == 4) {
        layoutConfirmed_ = true;
        place_ = Place::opening;
    } else {
        values_.check(line, place_, lastNumber_);
        place_ = after(place_);
    }
}

// Out of step, the next country's opening line is looked for.
void Lines::seek(std::string_view line) {
    if (endsList(line) || layout_.closesList(tagOf(line))) {
        state_ = State::listDone;
    } else if (layout_.opensCountry(tagOf(line))) {
        beginCountry(scan::Padded::inBuffer(line.data(), line.size()));
    }
}

// The line after one that bore the next value's tag: the two tags swapped
// back, or else that line was out of step, its own line missing.
bool Lines::resolvePending(scan::Padded line, std::string_view tag) {
    pending_ = false;
    const Place earlier = held_.place;
    if (held_.misspelt && tag != documentedTag(earlier)) {
        // The held line was the value, its tag misspelt (which the
        // comparison names): judged as the value it is, then this line.
        const std::size_t length = held_.line.size() - scan::slack;
        values_.check(scan::Padded::inBuffer(held_.line.data(), length), earlier, held_.number);
        place_ = after(earlier);
        atCountryLine(line);
        return true;
    }
    if (!held_.misspelt && tag == documentedTag(earlier)) {
        post(Level::error, held_.number, firstColumn(held_.line),
             std::string(wordsFor(earlier).stem) + " ja " + wordsFor(place_).stem +
                 " rida on ilmselt omavahel vahetatud: " + onPlace(earlier) + " on " +
                 shownTag(held_.tag) + ", " + onPlace(place_) + " " + shownTag(tag) +
                 "; aruanne loeb " + wordsFor(place_).stem + " " + wordsFor(earlier).as + " ja " +
                 wordsFor(earlier).stem + " " + wordsFor(place_).as,
             code::vahetatud);
        if (place_ == Place::population) {
            values_.readPopulation(populationOf(line));
        }
        place_ = after(place_);
        return true;
    }
    outOfStepAt(held_.number, held_.line, earlier, held_.tag);
    if (state_ == State::seeking) {
        seek(line);
    }
    return true;
}

void Lines::outOfStep(scan::Padded line, Place expected, std::string_view tag) {
    outOfStepAt(lastNumber_, line, expected, tag);
}

void Lines::outOfStepAt(std::size_t number, std::string_view line, Place expected,
                        std::string_view tag, bool said) {
    const bool opens = layout_.is(Place::opening, tag) && expected != Place::opening;
    if (!said) {
        const Account account =
            outOfStepAccount(layout_, line, expected, tag, values_.name(), countryStart_);
        post(Level::error, number, firstColumn(line), account.message, account.code);
    }
    ledger_.sayStep(number, firstColumn(line));
    // A layout that one country has not yet borne out may itself be the slip.
    if (!layoutConfirmed_) {
        for (const Place p : valuePlaces) {
            layout_.forget(p);
        }
        layout_.forget(Place::closing);
    }
    state_ = State::seeking;
    if (opens) {
        beginCountry(scan::Padded::inBuffer(line.data(), line.size()));
    }
}

// The end: what the file's end leaves open, said where the file ends.
void Lines::finish() {
    lastNumber_ = progress_.lastNumber;
    values_.finish();
    if (crammed_) {
        // Said at the end, where it is known how many countries the report
        // reads from the lines after it.
        post(Level::error, 1, firstColumn(headerLine_),
             crammedMessage(headerLine_) + "; sellest failist loeb aruanne " +
                 std::to_string(progress_.reportCountries) +
                 (progress_.reportCountries == 1 ? " riigi" : " riiki"),
             code::mituRidaReal);
    }
    if (pending_) {
        pending_ = false;
        outOfStepAt(held_.number, held_.line, held_.place, held_.tag);
    }
    const std::size_t last = lastNumber_ == 0 ? 1 : lastNumber_;
    // A Ctrl-Z byte with text after it ends the file early: that is the fault,
    // and a list left without its closing line only follows from it.
    const bool cut = in_.ctrlZ != nullptr && textAfterCtrlZ(in_);
    if (cut) {
        // The byte after the last line handed out, or the first of a line of its own.
        const std::size_t line = progress_.lastUnended ? last : lastNumber_ + 1;
        const std::size_t column = progress_.lastUnended ? progress_.lastLine + 1 : 1;
        post(Level::error, line, column,
             "bait 0x1A (Ctrl+Z) lõpetab sisendi: aruanne ei loe selle järel olevat teksti",
             code::ctrlZ);
    }
    if (lastNumber_ == 0 && !cut) {
        // No XML at all: said so, as any file that is none.
        post(Level::error, 1, 1, "andmefail on tühi, nii et see pole XML-fail", code::tuhiFail);
    } else if (state_ == State::inStep && place_ == Place::opening && !cut && !crammed_) {
        post(Level::warning, last, 1, "loetelu lõpurida puudub: aruanne loeb andmefaili lõpuni",
             code::loeteluLoppPuudu);
    } else if (state_ == State::inStep && place_ != Place::opening) {
        post(place_ == Place::closing ? Level::warning : Level::error, last, 1,
             "andmefail lõpeb riigi sees (riik algab real " + std::to_string(countryStart_) +
                 "): puudu on " + linesFrom(place_),
             code::failLopebRiigis);
    }
}

// A value line: its markup and tags, then its value, each by its rule.
void ValueLines::check(scan::Padded line, Place place, std::size_t number) {
    const std::string_view v = parse(line);
    // An element closed on itself (<nimi/>): no value, right after "/>".
    const bool empty = v.empty() && v.data() - line.data() >= 2 && v.data()[-1] == '>' &&
                       v.data()[-2] == '/' &&
                       isBlank(std::string_view(v.data(), line.end() - v.data()));
    // A value's column; an empty element's, where there is none, is its tag's.
    const std::size_t column =
        empty ? firstColumn(line)
              : static_cast<std::size_t>(afterTag(line).data() - line.data()) + 1;
    const Found lineFault = valueLineFault(line, v, onPlace(place), !in_.linesLeft);
    say(lineFault, number, 1, valueAt(place));
    // Markup the report does not read as XML changes what it reads: that is
    // the fault, and the value's own would only follow from it.
    const bool misread = lineFault && lineFault->level == Level::error &&
                         std::string_view(line).find('>') != std::string_view::npos;
    switch (place) {
        case Place::name:
            name_.assign(v.data(), v.size());
            // An empty name however it is spelt: <nimi/> or <nimi></nimi>.
            if (v.empty() && !misread) {
                ledger_.post(
                    Diagnostic{Level::warning, number, column,
                               "nimi on tühi; aruanne loeb nimeks tühja teksti", code::nimiTuhi},
                    Value::name, false);
            } else if (!misread) {
                say(nameFault(v), number, column, Value::name);
            }
            // Said once a file, at its first such name but at the end, when
            // every name has told what it can of the code page.
            if (const std::size_t at = firstNotUtf8(v); at != std::string_view::npos) {
                codePage_.add(v);
                if (encodingNumber_ == 0) {
                    encodingNumber_ = number;
                    encodingColumn_ = column + at;
                    encodingName_.assign(v.data(), v.size());
                }
            }
            break;
        case Place::population:
            population_ = populationOf(line);
            populationRead_ = true;
            if (!misread) {
                say(populationFault(v, population_), number, column, Value::population);
            }
            break;
        case Place::area: {
            const std::int32_t pindala = areaOf(line);
            const Found fault = misread ? std::nullopt : areaFault(v, pindala);
            say(fault, number, column, Value::area);
            // An area of 0 as it is written: not one the line or the value
            // has an error in, whose 0 is the report's reading, not the file's.
            const bool wrong = misread || (fault && fault->level == Level::error) ||
                               (lineFault && lineFault->level == Level::error);
            if (populationRead_ && !wrong) {
                say(zeroAreaNote(pindala, population_, name_), number, column, Value::area);
            }
            break;
        }
        default:
            break;
    }
}

void ValueLines::say(Found fault, std::size_t number, std::size_t column, Value value) {
    if (fault) {
        ledger_.post(Diagnostic{fault->level, number, column + fault->at, std::move(fault->message),
                                fault->code},
                     value, false);
    }
}

// The first name that is not UTF-8, and what every such name told of the
// code page: said once a file, at its end.
void ValueLines::finish() {
    if (encodingNumber_ != 0) {
        ledger_.post(Diagnostic{Level::warning, encodingNumber_, encodingColumn_,
                                encodingMessage(encodingName_, codePage_.likely()), code::poleUtf8},
                     std::nullopt, false);
    }
}

}  // namespace check
