// An XML reader of the check's own, for knowing what a data file means to
// XML: what a conforming non-validating XML 1.0 processor reads of the
// constructs it handles, and no guess at any other. It reads elements and
// their attributes (either quote), namespace prefixes as part of a name, the
// five predefined and the character references, general entities declared in
// the internal subset with text for their value, CDATA sections, comments,
// processing instructions, the XML declaration and the DOCTYPE, CR LF and a
// lone CR as LF, UTF-8 with or without a byte-order mark, and the code pages
// a declaration may name (code_pages.h), read into UTF-8 for the handler.
// What it does not read whole (a parameter entity, an external DTD or
// entity, an entity whose value holds markup or another entity, another
// encoding) ends the reading as unsupported: the check cannot know what that
// part means. What is not well-formed ends it as an error, at its place.
//
// The document is fed to the reader in pieces as they come, and each is read
// as far as it goes: a construct that a piece's end cuts short is read again,
// whole, once more has come. So the reader holds the construct it reads, not
// the file, and a check of a file of any size stays in little memory. The
// handler is told each element's start (with its attributes), its text (a
// run at a time, the references expanded) and its end, each with the line
// where it begins, and never of a construct before it is read whole.
#ifndef TIHEDUS_XML_H
#define TIHEDUS_XML_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/code_pages.h"
#include "text/utf8.h"

namespace xml {

enum class Outcome { read, notWellFormed, unsupported };

// Where the reading ended, and why, for a message.
struct Result {
    Outcome outcome = Outcome::read;
    std::size_t offset = 0;  // in bytes from the document's start
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // from 1, in bytes
    std::string why;         // for notWellFormed and unsupported
    std::string entity;      // the undeclared entity a reference names, where that ended it
    std::string encoding;    // the declared encoding the reader does not read, where that ended it
    std::size_t opened = 0;  // the line of the element that does not end, where that ended it
};

// Where a construct begins: its line and column, from 1, the column in bytes.
struct Position {
    std::size_t line;
    std::size_t column;
};

struct Attribute {
    std::string name;
    std::string value;
    // The value was longer than the handler keeps (Handler::mostKept()):
    // `value` holds its beginning only, every byte of it read all the same.
    bool cut = false;
};

// What a handler is told. Text may come in several runs for one stretch of
// text (a reference, a CDATA section or a comment between them).
class Handler {
public:
    virtual ~Handler() = default;
    virtual void start(std::string_view name, const std::vector<Attribute>& attributes,
                       Position at) = 0;
    virtual void text(std::string_view text, Position at) = 0;
    // Whether the handler takes text where the reading now is: where it
    // does not, text is read (and its faults found) but not gathered.
    virtual bool wantsText() const { return true; }
    // The most bytes of an attribute's value the handler needs: past them
    // the value is read (and its faults found) but not kept, so that a
    // value of any length costs little memory.
    virtual std::size_t mostKept() const { return static_cast<std::size_t>(-1); }
    virtual void end(std::string_view name, Position at) = 0;
};

namespace detail {

// XML 1.0 (fifth edition), production [2]: the characters a document may hold.
constexpr bool isChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Productions [4] and [4a]: the characters that may begin a name, and the
// ones that may go on with it.
constexpr bool isNameStart(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0xEFFFF);
}
constexpr bool isNameChar(char32_t c) {
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace detail

class Reader {
public:
    explicit Reader(Handler& handler) : handler_(handler) {}

    // What the reference `ref`, from '&' to ';', stands for as this reader
    // reads one outside a DOCTYPE's entities: a character reference or one of
    // the five predefined entities, as UTF-8; empty where it reads none. The
    // one reading of a reference for every part of the check.
    static std::string referenced(std::string_view ref) {
        std::string out;
        if (ref.size() < 3 || ref.front() != '&' || ref.back() != ';') {
            return out;
        }
        Reader inner(ref.substr(1), nobody());
        if (!inner.reference(out) || inner.at_ != ref.size() - 1) {
            out.clear();
        }
        return out;
    }

    // More of the document, not yet read: `bytes`, then `more`.
    void add(std::string_view bytes, std::string_view more = {}) {
        buf_.append(bytes.data(), bytes.size());
        buf_.append(more.data(), more.size());
        doc_ = buf_;
    }
    // More of the document, read as far as it goes, with what was added.
    void feed(std::string_view bytes = {}, std::string_view more = {}) {
        add(bytes, more);
        // A construct cut short is read again once what has come after its
        // start has doubled, not at every piece: a comment of a gigabyte is
        // read a few times over, not once a piece.
        if (buf_.size() >= retryAt_) {
            pump();
        }
    }
    // How the reading ended, once done().
    const Result& result() const { return result_; }
    // The bytes fed so far.
    std::size_t fed() const { return consumed_ + buf_.size(); }
    // The document's end: what is left is read, and how the reading ended said.
    Result finish() {
        final_ = true;
        pump();
        return result_;
    }
    // Whether the reading has ended, read whole or stopped at a fault.
    bool done() const { return phase_ == Phase::done; }
    // The line the reading has come to: every construct before it is read.
    std::size_t line() const { return line_; }
    // Bytes that are not UTF-8 in character data read as U+FFFD each, as the
    // forms write them, rather than end the reading; illFormed() says whether
    // there were any.
    void replaceIllFormed() { replacing_ = true; }
    bool illFormed() const { return illFormed_; }
    // The code page the declaration names, as code_pages.h has it: null for
    // UTF-8, and before the declaration is read.
    const char16_t* codePage() const { return page_; }
    // `bytes` bytes more, of `lines` lines, ending in a line feed, that the
    // check has read elsewhere as whole elements the handler needs to hear
    // nothing of (its fast path): taken as read. Only where the reader stands
    // between the children of an element `depth` deep, with nothing added
    // unread but white space, which their text goes on from; false, with
    // nothing changed, elsewhere.
    bool passOver(std::size_t bytes, std::size_t lines, std::size_t depth) {
        // Where the DTD gives attributes defaults, a tag may mean more than
        // it shows: read, not passed over.
        if (phase_ != Phase::content || depth_ != depth || inComment_ || tag_.open || waiting_ ||
            final_ || !defaults_.empty()) {
            return false;
        }
        for (std::size_t i = at_; i < buf_.size(); ++i) {
            if (!detail::isSpace(buf_[i])) {
                return false;
            }
            line_ += buf_[i] == '\n';
        }
        consumed_ += buf_.size() + bytes;
        line_ += lines;
        lineStart_ = consumed_;
        buf_.clear();
        doc_ = buf_;
        at_ = 0;
        retryAt_ = 0;
        touched_ = false;
        return true;
    }

private:
    // A reader over a text given whole, for a reference in an entity's value.
    Reader(std::string_view text, Handler& handler) : handler_(handler), final_(true) {
        buf_ = std::string(text);
        doc_ = buf_;
    }

    // Where the reading stands: before the root element, inside it, after it.
    enum class Phase { prolog, content, epilog, done };
    struct Saved {
        std::size_t at, line, lineStart;
    };

    // Reads one construct at a time. One that met the end of what has come
    // (touched_) is undone, to be read again with more; none of those has
    // told the handler anything yet, since each tells it only once it is read.
    void pump() {
        while (phase_ != Phase::done) {
            const Saved saved{at_, line_, lineStart_};
            // A start tag read on from where an earlier piece ended: what is
            // read of it now is undone with the rest where this is cut short.
            const bool resumed = tag_.open;
            if (resumed) {
                savedTag_ = SavedTag{tag_.current.value.size(), tag_.current.cut, tag_.inValue,
                                     attributes_.size()};
            }
            checkpoint_.set = false;
            touched_ = false;
            bool ok = false;
            switch (phase_) {
                case Phase::prolog:
                    doctypeSeen_ = false;
                    bom_ = false;
                    page_ = nullptr;
                    entities_.clear();
                    defaults_.clear();
                    ok = prolog();
                    break;
                case Phase::content:
                    ok = step();
                    break;
                case Phase::epilog:
                    ok = misc(false);
                    break;
                case Phase::done:
                    break;
            }
            if (waiting_) {
                waiting_ = false;
                break;  // what was read is kept
            }
            if (cut()) {
                at_ = saved.at;
                line_ = saved.line;
                lineStart_ = saved.lineStart;
                if (checkpoint_.set) {
                    // A start tag's attributes read whole up to a point: kept.
                    at_ = checkpoint_.at;
                    line_ = checkpoint_.line;
                    lineStart_ = checkpoint_.lineStart;
                    attributes_.resize(checkpoint_.attributes);
                    tag_.open = true;
                    tag_.inValue = false;
                } else if (resumed) {
                    // Nothing but more of the value had been read.
                    tag_.current.value.resize(savedTag_.valueSize);
                    tag_.current.cut = savedTag_.cut;
                    tag_.inValue = savedTag_.inValue;
                    attributes_.resize(savedTag_.attributes);
                    tag_.open = true;
                } else {
                    tag_.open = false;
                    tag_.inValue = false;
                }
                // Nothing had stopped the reading before this construct.
                result_ = Result{};
                retryAt_ = at_ + 2 * (buf_.size() - at_);
                break;
            }
            if (!ok || phase_ == Phase::epilog) {
                phase_ = Phase::done;
            } else if (phase_ == Phase::prolog) {
                phase_ = Phase::content;
            } else if (depth_ == 0) {
                phase_ = Phase::epilog;
            }
        }
        // What has been read is let go, a block at a time.
        if (at_ >= compactAt) {
            buf_.erase(0, at_);
            consumed_ += at_;
            retryAt_ -= std::min(retryAt_, at_);
            at_ = 0;
            doc_ = buf_;
        }
    }
    static constexpr std::size_t compactAt = 1 << 16;

    // The document as UTF-8 with its line ends as LF: decoded a character at
    // a time, CR LF and a lone CR read as one LF. Every look at the end of
    // what has come marks the construct being read as cut short.
    bool atEnd() {
        if (at_ < doc_.size()) {
            return false;
        }
        touched_ = true;
        return true;
    }
    Position here() const { return {line_, consumed_ + at_ - lineStart_ + 1}; }

    // Whether the construct being read met the end of what has come, while
    // more may: nothing of it may be told then.
    bool cut() const { return touched_ && !final_; }
    // A bytes' difference in what has come decides it; only a prefix that
    // matches as far as it goes waits for more.
    bool startsWith(std::string_view s) {
        const std::size_t have = std::min(s.size(), doc_.size() - std::min(at_, doc_.size()));
        const char* p = doc_.data() + at_;
        for (std::size_t i = 0; i < have; ++i) {
            if (p[i] != s[i]) {
                return false;
            }
        }
        if (have < s.size()) {
            touched_ = true;
            return false;
        }
        return true;
    }

    // The character at `at_`, its length in bytes in `length`; 0 with the
    // reading failed where the bytes there are no UTF-8 or no XML character.
    char32_t peek(std::size_t& length) {
        if (atEnd()) {
            length = 0;
            return 0;
        }
        // Most of a data file is ASCII that XML allows as it is.
        const auto b = static_cast<unsigned char>(doc_[at_]);
        if ((b >= 0x20 && b < 0x80) || b == '\n' || b == '\t') {
            length = 1;
            return b;
        }
        if (page_ != nullptr && b >= 0x80) {
            // A byte of a code page is one character, or none where the page
            // leaves it undefined (as a byte that is no UTF-8 is in UTF-8).
            length = 1;
            if (const char32_t c = page_[b - 0x80]; c != 0) {
                return c;
            }
            if (replacing_ && inText_) {
                illFormed_ = true;
                return 0xFFFD;
            }
            unsupported("bait, millele koodilehel pole märki");
            length = 0;
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(doc_.data()) + at_;
        const auto* end = reinterpret_cast<const unsigned char*>(doc_.data()) + doc_.size();
        const utf8::Sequence sequence = utf8::next(p, end);
        if (!sequence.wellFormed && at_ + 4 > doc_.size()) {
            touched_ = true;  // the rest of the sequence may yet come
        }
        if (!sequence.wellFormed && replacing_ && inText_ && !cut()) {
            length = sequence.length;
            illFormed_ = true;
            return 0xFFFD;
        }
        if (!sequence.wellFormed) {
            unsupported("baidid, mis pole UTF-8");
            length = 0;
            return 0;
        }
        length = sequence.length;
        const char32_t c = utf8::codePoint(p, sequence.length);
        if (!detail::isChar(c)) {
            fail("märk, mida XML ei luba");
            length = 0;
            return 0;
        }
        if (c == '\r') {
            touched_ = touched_ || at_ + 1 == doc_.size();
            length = at_ + 1 < doc_.size() && doc_[at_ + 1] == '\n' ? 2 : 1;
            return '\n';
        }
        return c;
    }
    // Takes the character at `at_`; false where there is none to take.
    bool take(char32_t& c) {
        std::size_t length;
        c = peek(length);
        if (length == 0) {
            return false;
        }
        advance(length, c);
        return true;
    }
    // Lines are counted as the check counts them, at each LF byte: a lone CR
    // is a line end to XML, not to the report, whose lines the messages name.
    void advance(std::size_t length, char32_t c) {
        at_ += length;
        if (c == '\n' && doc_[at_ - 1] == '\n') {
            ++line_;
            lineStart_ = consumed_ + at_;
        }
    }
    void skipSpace() {
        while (!atEnd() && detail::isSpace(doc_[at_])) {
            std::size_t length;
            const char32_t c = peek(length);
            advance(length, c);
        }
    }
    bool expect(std::string_view s, const char* what) {
        if (!startsWith(s)) {
            return fail(what);
        }
        for (const char c : s) {
            advance(1, static_cast<char32_t>(c));
        }
        return true;
    }

    bool stop(Outcome outcome, std::string why) {
        if (result_.outcome == Outcome::read) {
            result_.outcome = outcome;
            result_.offset = consumed_ + at_;
            result_.line = line_;
            result_.column = consumed_ + at_ - lineStart_ + 1;
            result_.why = std::move(why);
        }
        return false;
    }
    bool fail(std::string why) { return stop(Outcome::notWellFormed, std::move(why)); }
    // The innermost element open, that does not end where it should: said
    // with the line where it began, after which the fault lies.
    bool unclosed(const std::string& what) {
        if (result_.outcome == Outcome::read) {
            fail("element <" + open_[depth_ - 1].name + "> (real " +
                 std::to_string(open_[depth_ - 1].line) + ") ei lõpe: </" + open_[depth_ - 1].name +
                 what);
            result_.opened = open_[depth_ - 1].line;
        }
        return false;
    }
    bool unsupported(std::string why) { return stop(Outcome::unsupported, std::move(why)); }
    bool stopped() const { return result_.outcome != Outcome::read; }

    static void append(std::string& out, char32_t c) { utf8::append(out, c); }

    // A name, as name() reads it, seen where it lies in the document where
    // it is ASCII (until the next construct is read), else in name_.
    bool nameAt(std::string_view& out) {
        if (asciiName(out)) {
            return true;
        }
        if (!name(name_)) {
            return false;
        }
        out = name_;
        return true;
    }
    bool asciiName(std::string_view& out) {
        std::size_t end = at_;
        while (end < doc_.size() && asciiNameChar(doc_[end], end == at_)) {
            ++end;
        }
        if (end > at_ && end < doc_.size() && static_cast<unsigned char>(doc_[end]) < 0x80) {
            out = doc_.substr(at_, end - at_);
            at_ = end;
            return true;
        }
        return false;
    }
    static bool asciiNameChar(char c, bool first) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' ||
               (!first && ((c >= '0' && c <= '9') || c == '-' || c == '.'));
    }

    // A name, production [5].
    bool name(std::string& out) {
        out.clear();
        // An ASCII name, as nearly every one is, taken whole where what
        // follows it is ASCII too (and so, surely, no character of a name).
        std::string_view ascii;
        if (asciiName(ascii)) {
            out.assign(ascii.data(), ascii.size());
            return true;
        }
        std::size_t length;
        char32_t c = peek(length);
        if (length == 0 || !detail::isNameStart(c)) {
            return stopped() ? false : fail("siin peaks olema nimi");
        }
        for (;;) {
            advance(length, c);
            append(out, c);
            c = peek(length);
            if (length == 0) {
                return !stopped();
            }
            if (!detail::isNameChar(c)) {
                return true;
            }
        }
    }

    // A reference after its '&', expanded into `out`: a character reference,
    // one of the five predefined entities, or an entity the internal subset
    // declared.
    bool reference(std::string& out) {
        const std::size_t start = at_ == 0 ? 0 : at_ - 1;
        if (startsWith("#")) {
            advance(1, '#');
            const bool hex = startsWith("x");
            if (hex) {
                advance(1, 'x');
            }
            std::uint32_t value = 0;
            std::size_t digits = 0;
            while (!atEnd() && doc_[at_] != ';') {
                const char d = doc_[at_];
                int v = d >= '0' && d <= '9'          ? d - '0'
                        : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                        : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                      : -1;
                if (v < 0) {
                    // Named whole, as far as it goes in printable ASCII:
                    // &#XFC; is what the person wrote, the X alone says little.
                    std::size_t past = at_;
                    while (past < doc_.size() && past - start < 40 && doc_[past] > ' ' &&
                           doc_[past] < 0x7F && doc_[past] != ';' && doc_[past] != '<' &&
                           doc_[past] != '&') {
                        ++past;
                    }
                    // Cut short by the piece's end, the name is told once
                    // the rest has come, as it would be read whole.
                    touched_ = touched_ || past == doc_.size();
                    past += past < doc_.size() && doc_[past] == ';' ? 1 : 0;
                    const std::string written(doc_.substr(start, past - start));
                    return fail("märgiviide „" + written + "“" +
                                (digits == 0 && d == 'X' ? " suure X-iga (XML-is kirjutatakse &#x)"
                                                         : ", milles on muu märk kui number"));
                }
                value =
                    value > 0x10FFFF ? value : value * (hex ? 16 : 10) + static_cast<unsigned>(v);
                ++digits;
                advance(1, static_cast<char32_t>(d));
            }
            if (digits == 0 || !expect(";", "märgiviide ilma semikoolonita")) {
                return stopped() ? false : fail("märgiviide ilma numbriteta");
            }
            if (!detail::isChar(value)) {
                return fail("märgiviide märgile, mida XML ei luba");
            }
            append(out, value);
            return true;
        }
        std::string entity;
        std::size_t length;
        const char32_t first = peek(length);
        if (length != 0 && !detail::isNameStart(first)) {
            return fail("märk & ei alusta viidet (XML-is kirjutatakse see &amp;)");
        }
        if (!name(entity) || !expect(";", "olemiviide ilma semikoolonita")) {
            return false;
        }
        static const std::pair<const char*, const char*> predefined[] = {
            {"lt", "<"}, {"gt", ">"}, {"amp", "&"}, {"apos", "'"}, {"quot", "\""}};
        for (const auto& p : predefined) {
            if (entity == p.first) {
                out += p.second;
                return true;
            }
        }
        const auto found = entities_.find(entity);
        if (found == entities_.end()) {
            at_ = start;  // said at its '&', on the line of the whole reference
            const bool failed = fail("viide olemile „" + entity + "“, mida pole kirjeldatud");
            result_.entity = entity;
            return failed;
        }
        out += found->second;
        return true;
    }

    // The prolog: a byte-order mark, the XML declaration, then comments,
    // processing instructions, white space and at most one DOCTYPE.
    bool prolog() {
        if (!final_ && doc_.size() < 8) {
            touched_ = true;  // too little yet to tell the encoding or the declaration
        }
        if (startsWith("\xEF\xBB\xBF")) {
            bom_ = true;
            at_ += 3;
            lineStart_ = consumed_ + at_;
        } else if (doc_.size() >= 2 && ((doc_[0] == '\xFE' && doc_[1] == '\xFF') ||
                                        (doc_[0] == '\xFF' && doc_[1] == '\xFE') ||
                                        doc_[0] == '\0' || doc_[1] == '\0')) {
            return unsupported("UTF-16 või UTF-32 kodeeringus fail");
        }
        if (startsWith("<?xml") && at_ + 5 < doc_.size() && detail::isSpace(doc_[at_ + 5])) {
            if (!declaration()) {
                return false;
            }
        }
        return misc(true);
    }

    // The XML declaration: its version, encoding and standalone.
    bool declaration() {
        at_ += 5;
        std::vector<Attribute> pseudo;
        if (!attributes(pseudo, "?>")) {
            return false;
        }
        if (!expect("?>", "an XML declaration without its \"?>\"")) {
            return false;
        }
        if (pseudo.empty() || pseudo[0].name != "version") {
            return fail("XML-deklaratsioon ilma versioonita");
        }
        if (pseudo[0].value != "1.0") {
            return unsupported("XML-i versioon " + pseudo[0].value);
        }
        // version, then encoding and standalone, each at most once, in order.
        std::size_t i = 1;
        if (i < pseudo.size() && pseudo[i].name == "encoding") {
            const codepage::Reading reading = codepage::declared(pseudo[i].value);
            if (!reading.known) {
                const bool stopped = unsupported("fail kodeeringus " + pseudo[i].value);
                result_.encoding = pseudo[i].value;
                return stopped;
            }
            if (reading.high != nullptr && bom_) {
                // Which of the two the file is in, only its writer knows.
                return unsupported("UTF-8 baidijärjestusmärgiga fail kodeeringus " +
                                   pseudo[i].value);
            }
            page_ = reading.high;
            ++i;
        }
        if (i < pseudo.size() && pseudo[i].name == "standalone") {
            if (pseudo[i].value != "yes" && pseudo[i].value != "no") {
                return fail("XML-deklaratsioon, mille standalone pole yes ega no");
            }
            ++i;
        }
        if (i < pseudo.size()) {
            return fail("XML-deklaratsioon, milles on „" + pseudo[i].name + "“");
        }
        return true;
    }

    // Comments, processing instructions and white space: before the root
    // (where a DOCTYPE may stand too) or after it.
    bool misc(bool beforeRoot) {
        for (;;) {
            skipSpace();
            if (atEnd()) {
                return beforeRoot ? fail("juurelement puudub") : true;
            }
            bool found;
            if (!commentOrInstruction(found)) {
                return false;
            }
            if (found) {
                continue;
            }
            if (beforeRoot && startsWith("<!DOCTYPE")) {
                if (doctypeSeen_) {
                    return fail("teine DOCTYPE");
                }
                doctypeSeen_ = true;
                if (!doctype()) {
                    return false;
                }
            } else if (beforeRoot && startsWith("<")) {
                return true;
            } else {
                return fail(beforeRoot        ? "tekst enne juurelementi"
                            : startsWith("<") ? "teine juurelement"
                                              : "tekst pärast juurelementi");
            }
        }
    }

    // A comment or a processing instruction at `at_`, read past; `found`
    // says whether one was there.
    bool commentOrInstruction(bool& found) {
        found = startsWith("<!--") || startsWith("<?");
        return !found || (startsWith("<!--") ? comment() : instruction());
    }

    bool comment() {
        at_ += 4;
        return commentBody(false);
    }

    // A comment's text and its end. Inside the root element (`resumable`) a
    // comment tells the handler nothing, so what is read of it is kept when
    // the piece ends: a comment over a gigabyte is held a piece at a time.
    bool commentBody(bool resumable) {
        inComment_ = resumable;
        for (;;) {
            if (resumable && !final_ &&
                (at_ + 3 > doc_.size() ||
                 (static_cast<unsigned char>(doc_[at_]) >= 0x80 && at_ + 4 > doc_.size()))) {
                waiting_ = true;  // the rest when more has come
                return true;
            }
            if (atEnd()) {
                return fail("kommentaar, mis ei lõpe");
            }
            if (startsWith("--")) {
                if (startsWith("-->")) {
                    at_ += 3;
                    inComment_ = false;
                    return true;
                }
                return fail("„--“ kommentaari sees");
            }
            char32_t c;
            if (!take(c)) {
                return false;
            }
        }
    }

    bool instruction() {
        at_ += 2;
        std::string target;
        if (!name(target)) {
            return false;
        }
        std::string lower;
        for (const char c : target) {
            lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (lower == "xml") {
            return fail("XML-deklaratsioon, mis pole faili alguses");
        }
        if (!startsWith("?>") && (atEnd() || !detail::isSpace(doc_[at_]))) {
            return fail("töötlemiskorralduse nimi ilma tühikuta selle järel");
        }
        for (;;) {
            if (atEnd()) {
                return fail("töötlemiskorraldus, mis ei lõpe");
            }
            if (startsWith("?>")) {
                at_ += 2;
                return true;
            }
            char32_t c;
            if (!take(c)) {
                return false;
            }
        }
    }

    // A quoted literal, returned as it is written (references unexpanded).
    bool literal(std::string& out) {
        if (atEnd() || (doc_[at_] != '"' && doc_[at_] != '\'')) {
            return fail("siin peaks olema jutumärkides väärtus");
        }
        const char quote = doc_[at_];
        advance(1, static_cast<char32_t>(quote));
        out.clear();
        for (;;) {
            if (atEnd()) {
                return fail("jutumärkides väärtus, mis ei lõpe");
            }
            if (doc_[at_] == quote) {
                advance(1, static_cast<char32_t>(quote));
                return true;
            }
            char32_t c;
            if (!take(c)) {
                return false;
            }
            append(out, c);
        }
    }

    // The DOCTYPE: its name, no external identifier (an external DTD could
    // declare anything), and its internal subset.
    bool doctype() {
        at_ += 9;
        if (atEnd() || !detail::isSpace(doc_[at_])) {
            return fail("DOCTYPE ilma tühikuta selle järel");
        }
        skipSpace();
        std::string root;
        if (!name(root)) {
            return false;
        }
        skipSpace();
        if (startsWith("SYSTEM") || startsWith("PUBLIC")) {
            return unsupported("DOCTYPE, mis viitab välisele DTD-le");
        }
        if (startsWith("[")) {
            ++at_;
            if (!internalSubset()) {
                return false;
            }
            skipSpace();
        }
        return expect(">", "DOCTYPE ilma lõpetava märgita >");
    }

    bool internalSubset() {
        for (;;) {
            skipSpace();
            if (atEnd()) {
                return fail("DOCTYPE, mille sisemine osa ei lõpe");
            }
            if (startsWith("]")) {
                ++at_;
                return true;
            }
            bool found;
            if (!commentOrInstruction(found)) {
                return false;
            }
            if (found) {
                continue;
            }
            if (startsWith("%")) {
                return unsupported("parameetriolemi viide");
            } else if (startsWith("<!ENTITY")) {
                if (!entityDeclaration()) {
                    return false;
                }
            } else if (startsWith("<!ELEMENT")) {
                if (!elementDeclaration()) {
                    return false;
                }
            } else if (startsWith("<!ATTLIST")) {
                if (!attlistDeclaration()) {
                    return false;
                }
            } else if (startsWith("<!NOTATION")) {
                if (!notationDeclaration()) {
                    return false;
                }
            } else {
                return fail("DOCTYPE'i sisemises osas on midagi, mis pole kirjeldus");
            }
        }
    }

    // A declaration's keyword at `at_`, the white space after it and its
    // name; a parameter entity's reference there is not read.
    bool declared(std::size_t keyword, const char* what, std::string& out) {
        at_ += keyword;
        if (atEnd() || !detail::isSpace(doc_[at_])) {
            return fail(what);
        }
        skipSpace();
        if (startsWith("%")) {
            return unsupported("parameetriolemi viide");
        }
        return name(out);
    }
    // White space, at least one character of it, where a declaration needs it.
    bool space(const char* what) {
        if (atEnd() || !detail::isSpace(doc_[at_])) {
            return stopped() ? false : fail(what);
        }
        skipSpace();
        if (startsWith("%")) {
            return unsupported("parameetriolemi viide");
        }
        return true;
    }
    // A name token (an enumerated value may begin with a digit).
    bool nameToken() {
        std::size_t length;
        char32_t c = peek(length);
        if (length == 0 || !detail::isNameChar(c)) {
            return stopped() ? false : fail("siin peaks olema nimi");
        }
        while (length != 0 && detail::isNameChar(c)) {
            advance(length, c);
            c = peek(length);
        }
        return !stopped();
    }
    // ( token | token ... ), the white space in it allowed.
    bool enumeration() {
        ++at_;
        for (;;) {
            skipSpace();
            if (!nameToken()) {
                return false;
            }
            skipSpace();
            if (startsWith(")")) {
                ++at_;
                return true;
            }
            if (!expect("|", "loetelu, mille väärtuste vahel pole märki |")) {
                return false;
            }
        }
    }

    // A content model's group at `at_` ('('), its particles separated all
    // by ',' or all by '|', each with its '?', '*' or '+'; #PCDATA first
    // only in the outermost, then only names by '|' and, after more than
    // it alone, a '*'. Nested deeper than any DTD is written, not read.
    bool contentModel(std::size_t depth) {
        if (depth == 64) {
            return unsupported("sügaval pesastatud sisu mudel");
        }
        ++at_;
        skipSpace();
        const bool mixed = depth == 0 && startsWith("#PCDATA");
        char separator = 0;
        std::size_t particles = 0;
        for (;;) {
            if (mixed && particles == 0) {
                at_ += 7;
            } else if (startsWith("(") && !mixed) {
                if (!contentModel(depth + 1)) {
                    return false;
                }
            } else {
                std::string particle;
                if (!name(particle)) {
                    return false;
                }
            }
            ++particles;
            if (!mixed && !atEnd() && (doc_[at_] == '?' || doc_[at_] == '*' || doc_[at_] == '+')) {
                ++at_;
            }
            skipSpace();
            if (atEnd()) {
                return fail("ELEMENT-kirjeldus, mis ei lõpe");
            }
            const char c = doc_[at_];
            if (c == ')') {
                ++at_;
                if (mixed) {
                    if (startsWith("*")) {
                        ++at_;
                    } else if (particles > 1) {
                        return fail("#PCDATA-ga sisu mudel ilma märgita * lõpus");
                    }
                } else if (!atEnd() && (doc_[at_] == '?' || doc_[at_] == '*' || doc_[at_] == '+')) {
                    ++at_;
                }
                return true;
            }
            if ((c != ',' && c != '|') || (separator != 0 && c != separator) ||
                (mixed && c != '|')) {
                return fail("sisu mudel, mille osade vahel on vale märk");
            }
            separator = c;
            ++at_;
            skipSpace();
            if (startsWith("%")) {
                return unsupported("parameetriolemi viide");
            }
        }
    }

    // <!ELEMENT name EMPTY|ANY|(model)>: what an element may hold, which a
    // reader that does not validate reads past, its grammar held to.
    bool elementDeclaration() {
        std::string element;
        if (!declared(9, "ELEMENT-kirjeldus ilma tühikuta selle järel", element) ||
            !space("elemendi nimi ilma tühikuta selle järel")) {
            return false;
        }
        if (startsWith("EMPTY") || startsWith("ANY")) {
            at_ += startsWith("ANY") ? 3 : 5;
        } else if (!startsWith("(")) {
            return fail("ELEMENT-kirjeldus, milles pole EMPTY, ANY ega sisu mudelit");
        } else if (!contentModel(0)) {
            return false;
        }
        skipSpace();
        return expect(">", "ELEMENT-kirjeldus ilma lõpetava märgita >");
    }

    // <!ATTLIST element (name type default)*>: the attributes' types are
    // read past; a default value is kept, and given to each start tag of
    // the element without that attribute, as XML gives it, so that a unit
    // declared so is read as one written in the tag.
    bool attlistDeclaration() {
        std::string element;
        if (!declared(9, "ATTLIST-kirjeldus ilma tühikuta selle järel", element)) {
            return false;
        }
        for (;;) {
            const std::size_t before = at_;
            skipSpace();
            if (startsWith(">")) {
                ++at_;
                return true;
            }
            if (atEnd()) {
                return fail("ATTLIST-kirjeldus, mis ei lõpe");
            }
            if (at_ == before) {
                return fail("ATTLIST-kirjeldus ilma tühikuta atribuutide vahel");
            }
            if (startsWith("%")) {
                return unsupported("parameetriolemi viide");
            }
            Attribute a;
            if (!name(a.name) || !space("atribuudi nimi ilma tühikuta selle järel")) {
                return false;
            }
            if (startsWith("(")) {
                if (!enumeration()) {
                    return false;
                }
            } else {
                static constexpr std::string_view types[] = {"CDATA",    "IDREFS",  "IDREF",
                                                             "ID",       "ENTITY",  "ENTITIES",
                                                             "NMTOKENS", "NMTOKEN", "NOTATION"};
                std::string type;
                if (!name(type)) {
                    return false;
                }
                if (std::find(std::begin(types), std::end(types), type) == std::end(types)) {
                    return fail("tundmatu atribuudi tüüp „" + type + "“");
                }
                if (type == "NOTATION" && (!space("NOTATION ilma tühikuta selle järel") ||
                                           !startsWith("(") || !enumeration())) {
                    return stopped() ? false : fail("NOTATION ilma loeteluta");
                }
            }
            if (!space("atribuudi tüüp ilma tühikuta selle järel")) {
                return false;
            }
            if (startsWith("#REQUIRED") || startsWith("#IMPLIED")) {
                at_ += startsWith("#REQUIRED") ? 9 : 8;
                continue;
            }
            if (startsWith("#FIXED")) {
                at_ += 6;
                if (!space("#FIXED ilma tühikuta selle järel")) {
                    return false;
                }
            }
            std::string raw;
            if (!literal(raw)) {
                return false;
            }
            if (raw.find('<') != std::string::npos) {
                return fail("märk < atribuudi vaikeväärtuses");
            }
            if (raw.find('&') != std::string::npos) {
                return unsupported("viide atribuudi vaikeväärtuses");
            }
            for (const char c : raw) {
                a.value += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
            }
            // The first declaration of an attribute binds it.
            std::vector<Attribute>& given = defaults_[element];
            if (std::none_of(given.begin(), given.end(),
                             [&](const Attribute& g) { return g.name == a.name; })) {
                given.push_back(std::move(a));
            }
        }
    }

    // The DTD's defaults for `element`'s attributes, each that its start tag
    // does not give, added to the tag's.
    void defaulted(std::string_view element) {
        const auto found = defaults_.find(element);
        if (found == defaults_.end()) {
            return;
        }
        for (const Attribute& d : found->second) {
            if (std::none_of(attributes_.begin(), attributes_.end(),
                             [&](const Attribute& a) { return a.name == d.name; })) {
                attributes_.push_back(d);
            }
        }
    }

    // <!NOTATION name SYSTEM "id"> or PUBLIC "id" ["id"]: a name for a
    // format, which means nothing to the values.
    bool notationDeclaration() {
        std::string notation;
        if (!declared(10, "NOTATION-kirjeldus ilma tühikuta selle järel", notation) ||
            !space("NOTATION-i nimi ilma tühikuta selle järel")) {
            return false;
        }
        const bool system = startsWith("SYSTEM");
        if (!system && !startsWith("PUBLIC")) {
            return fail("NOTATION-kirjeldus ilma SYSTEM- või PUBLIC-tunnuseta");
        }
        at_ += 6;
        std::string id;
        if (!space("SYSTEM või PUBLIC ilma tühikuta selle järel") || !literal(id)) {
            return false;
        }
        skipSpace();
        if (!system && !startsWith(">") && !literal(id)) {
            return false;
        }
        skipSpace();
        return expect(">", "NOTATION-kirjeldus ilma lõpetava märgita >");
    }

    // <!ENTITY name "value">: a general entity whose value is text. Its
    // character references are expanded as it is declared; an entity
    // reference, a parameter one or markup in it is not read.
    bool entityDeclaration() {
        at_ += 8;
        if (atEnd() || !detail::isSpace(doc_[at_])) {
            return fail("ENTITY-kirjeldus ilma tühikuta selle järel");
        }
        skipSpace();
        if (startsWith("%")) {
            return unsupported("parameetriolem");
        }
        std::string entity;
        if (!name(entity)) {
            return false;
        }
        if (atEnd() || !detail::isSpace(doc_[at_])) {
            return fail("olemi nimi ilma tühikuta selle järel");
        }
        skipSpace();
        if (startsWith("SYSTEM") || startsWith("PUBLIC")) {
            return unsupported("välisolem");
        }
        const std::size_t valueAt = at_;
        std::string raw;
        if (!literal(raw)) {
            return false;
        }
        std::string value;
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '%') {
                return unsupported("parameetriolemi viide olemi väärtuses");
            }
            if (raw[i] == '<') {
                return unsupported("olem, mille väärtuses on märgistus");
            }
            if (raw[i] == '&') {
                if (i + 1 < raw.size() && raw[i + 1] == '#') {
                    // Expanded now, with a reader of its own over the reference.
                    const std::size_t semicolon = raw.find(';', i);
                    if (semicolon == std::string::npos) {
                        at_ = valueAt;
                        return fail("märgiviide ilma semikoolonita");
                    }
                    Reader inner(std::string_view(raw).substr(i + 1, semicolon - i), nobody());
                    std::string expanded;
                    if (!inner.reference(expanded)) {
                        at_ = valueAt;
                        return fail("vigane märgiviide olemi väärtuses");
                    }
                    if (expanded.find('<') != std::string::npos ||
                        expanded.find('&') != std::string::npos) {
                        return unsupported("olem, mille väärtuses on märgistus");
                    }
                    value += expanded;
                    i = semicolon;
                    continue;
                }
                return unsupported("olem, mille väärtus viitab teisele olemile");
            }
            value += raw[i];
        }
        skipSpace();
        if (startsWith("NDATA")) {
            return unsupported("parsimata olem");
        }
        if (!expect(">", "ENTITY-kirjeldus ilma lõpetava märgita >")) {
            return false;
        }
        // In text, ]]> is no character data: where such a value is used
        // there, the document is not XML, elsewhere it is; not told apart.
        if (value.find("]]>") != std::string::npos) {
            return unsupported("olem, mille väärtuses on ]]>");
        }
        // The first declaration of a name binds it.
        entities_.emplace(std::move(entity), std::move(value));
        return true;
    }

    // Attributes up to `close` ('>', "/>" or "?>"), their values' references
    // expanded and their white space normalised, as a non-validating reader
    // does for an attribute of no declared type. Where `resumable` (a start
    // tag in the root element), a value that goes on past what has come is
    // kept as far as it is read, in tag_, and read on once more has come: a
    // value of a gigabyte is held a piece at a time, not whole.
    bool attributes(std::vector<Attribute>& out, std::string_view close, bool resumable = false) {
        for (;;) {
            // Read in tag_ where the tag may be read on later, so that
            // what is read of the value stays there.
            Attribute fresh;
            Attribute& a = resumable ? tag_.current : fresh;
            char quote;
            if (resumable && tag_.inValue) {
                quote = tag_.quote;
            } else {
                a.name.clear();
                a.value.clear();
                a.cut = false;
                const std::size_t before = at_;
                skipSpace();
                if (atEnd()) {
                    return fail("märgend, mis ei lõpe");
                }
                if (startsWith(close) || (close == ">" && startsWith("/>"))) {
                    return true;
                }
                if (at_ == before) {
                    return fail("atribuudid ilma tühikuta nende vahel");
                }
                if (!name(a.name)) {
                    return false;
                }
                skipSpace();
                if (!expect("=", "atribuut ilma võrdusmärgita")) {
                    return false;
                }
                skipSpace();
                if (atEnd() || (doc_[at_] != '"' && doc_[at_] != '\'')) {
                    return fail("atribuudi väärtus ilma jutumärkideta");
                }
                quote = doc_[at_];
                ++at_;
            }
            if (resumable) {
                tag_.quote = quote;
                tag_.inValue = true;
            }
            if (!attributeValue(a, quote, resumable)) {
                return false;
            }
            if (waiting_) {
                return true;
            }
            for (const Attribute& other : out) {
                if (other.name == a.name) {
                    return fail("atribuut „" + a.name + "“ kaks korda ühes märgendis");
                }
            }
            if (!resumable) {
                out.push_back(std::move(a));
                continue;
            }
            out.push_back(a);
            // What is cut short after here is read again from here.
            tag_.inValue = false;
            checkpoint_ = Checkpoint{true, at_, line_, lineStart_, out.size()};
        }
    }

    // An attribute's value after its opening quote, up to and past the
    // closing one; where `resumable` and what has come ends first, read as
    // far as every character in it can be told (waiting_).
    bool attributeValue(Attribute& a, char quote, bool resumable) {
        // The declaration's own are read whole: they say how to read the rest.
        const std::size_t most = resumable ? handler_.mostKept() : static_cast<std::size_t>(-1);
        for (;;) {
            if (resumable && !final_ && !touched_) {
                // A character of UTF-8 or a CR LF needs four bytes at most to
                // be told; a reference, its ';' where it is short.
                const std::size_t left = doc_.size() - at_;
                if (left < 4 || (doc_[at_] == '&' && left < 64 &&
                                 doc_.find(';', at_) == std::string_view::npos)) {
                    waiting_ = true;
                    return true;
                }
            }
            if (atEnd()) {
                return fail("atribuudi väärtus, mis ei lõpe");
            }
            const char c = doc_[at_];
            if (c == quote) {
                ++at_;
                return true;
            }
            if (c == '<') {
                return fail("märk < atribuudi väärtuses");
            }
            if (c == '&') {
                ++at_;
                std::string expanded;
                if (!reference(expanded)) {
                    return false;
                }
                // A declared entity's text holds no '<' (one that would is
                // not read), and a predefined one's is a character.
                if (a.value.size() < most) {
                    a.value += expanded;
                } else {
                    a.cut = true;
                }
                continue;
            }
            char32_t ch;
            if (!take(ch)) {
                return false;
            }
            if (a.value.size() < most) {
                append(a.value, ch == '\t' || ch == '\n' ? ' ' : ch);
            } else {
                a.cut = true;
            }
        }
    }

    // One construct of the root element, from the root's own start tag to its
    // end tag: a tag, a comment, a CDATA section, an instruction or a run of
    // text. The elements open are in open_.
    bool step() {
        if (inComment_) {
            return commentBody(true);
        }
        if (tag_.open) {
            return startTag(tag_.element, tag_.at, true);
        }
        if (atEnd()) {
            return depth_ == 0 ? fail("juurelement puudub") : unclosed("> puudub");
        }
        const Position line = here();
        if (doc_[at_] != '<') {
            if (depth_ == 0) {
                return fail("tekst seal, kus peaks algama juurelement");
            }
            return text();
        }
        if (at_ + 1 == doc_.size()) {
            touched_ = true;
            if (final_) {
                return fail("märgend, mis ei lõpe");
            }
            return true;
        }
        const char second = doc_[at_ + 1];
        if (second == '/') {
            const std::size_t at = at_;
            at_ += 2;
            std::string_view closing;
            if (!nameAt(closing)) {
                return false;
            }
            if (at_ < doc_.size() && doc_[at_] == '>') {
                ++at_;  // as nearly every end tag is
            } else {
                skipSpace();
                if (!expect(">", "lõpumärgend ilma lõpetava märgita >")) {
                    return false;
                }
            }
            if (depth_ == 0) {
                at_ = at;
                return fail("lõpumärgend, millel pole lõpetatavat elementi");
            }
            if (closing != open_[depth_ - 1].name) {
                at_ = at;
                return unclosed("> lõpumärgendi asemel on </" + std::string(closing) + ">");
            }
            if (cut()) {
                return true;  // read again, whole, once more has come
            }
            handler_.end(closing, line);
            --depth_;
            return true;
        }
        if (second == '!' && startsWith("<!--")) {
            if (depth_ == 0) {
                return fail("kommentaar seal, kus peaks algama juurelement");
            }
            at_ += 4;
            return commentBody(true);
        }
        if (second == '!' && startsWith("<![CDATA[")) {
            if (depth_ == 0) {
                return fail("CDATA-lõik juurelemendist väljas");
            }
            at_ += 9;
            std::string text;
            for (;;) {
                if (atEnd()) {
                    return fail("CDATA-lõik, mis ei lõpe");
                }
                if (startsWith("]]>")) {
                    at_ += 3;
                    break;
                }
                char32_t c;
                if (!take(c)) {
                    return false;
                }
                append(text, c);
            }
            if (cut()) {
                return true;  // read again, whole, once more has come
            }
            handler_.text(text, line);
            return true;
        }
        if (second == '?') {
            return instruction();
        }
        if (second == '!') {
            return cut() ? true : fail("märgistus, mis pole element, kommentaar ega CDATA-lõik");
        }
        ++at_;
        std::string_view element;
        if (!nameAt(element)) {
            return false;
        }
        attributes_.clear();
        return startTag(element, line, false);
    }

    // A start tag after its name: its attributes, read on where `resumed`
    // from where what had come ended inside one of them.
    bool startTag(std::string_view element, Position line, bool resumed) {
        // A tag without attributes, as nearly every one is, ends at once.
        const bool bare = !resumed && at_ < doc_.size() && doc_[at_] == '>';
        if (!bare) {
            if (!resumed) {
                tag_.element.assign(element.data(), element.size());
                tag_.at = line;
                tag_.inValue = false;
                element = tag_.element;
            }
            tag_.open = true;
            if (!attributes(attributes_, ">", true)) {
                tag_.open = false;
                return false;
            }
            if (waiting_) {
                return true;  // the rest of the value when more has come
            }
            tag_.open = false;
        }
        const bool empty = startsWith("/>");
        at_ += empty ? 2 : 1;
        if (cut()) {
            return true;  // read again, whole, once more has come
        }
        if (!defaults_.empty()) {
            defaulted(element);
        }
        handler_.start(element, attributes_, line);
        if (empty) {
            handler_.end(element, line);
        } else {
            // The names' buffers are kept from element to element.
            if (depth_ == open_.size()) {
                open_.emplace_back();
            }
            open_[depth_].name.assign(element.data(), element.size());
            open_[depth_].line = line.line;
            ++depth_;
        }
        return true;
    }

    // Character data up to the next '<', its references expanded.
    bool text() {
        const Position line = here();
        const bool wanted = handler_.wantsText();
        const std::size_t start = at_;
        std::string out;
        for (;;) {
            // A long run of text that goes on past what has come is handed
            // on as far as every character in it can be told, and read on
            // once more has come: text of a gigabyte is held a piece at a
            // time, not whole (the handler hears it in runs).
            if (!final_ && !touched_ && doc_.size() - at_ < 64 && at_ - start >= textPiece) {
                if (wanted && !out.empty()) {
                    handler_.text(out, line);
                }
                waiting_ = true;
                return true;
            }
            if (atEnd() || doc_[at_] == '<') {
                break;
            }
            // A run of ASCII that XML takes as it is, its line feeds counted.
            std::size_t run = at_;
            while (run < doc_.size()) {
                const auto b = static_cast<unsigned char>(doc_[run]);
                if (b == '<' || b == '&' || b == ']' || b >= 0x80 ||
                    (b < 0x20 && b != '\n' && b != '\t')) {
                    break;
                }
                if (b == '\n') {
                    ++line_;
                    lineStart_ = consumed_ + run + 1;
                }
                ++run;
            }
            if (run > at_) {
                if (wanted) {
                    out.append(doc_.data() + at_, run - at_);
                }
                at_ = run;
                continue;
            }
            if (doc_[at_] == '&') {
                ++at_;
                if (!reference(out)) {
                    return false;
                }
                continue;
            }
            if (startsWith("]]>")) {
                return fail("„]]>“ tekstis");
            }
            char32_t c;
            inText_ = true;
            const bool taken = take(c);
            inText_ = false;
            if (!taken) {
                return false;
            }
            append(out, c);
        }
        if (cut()) {
            return true;  // read again, whole, once more has come
        }
        if (wanted) {
            handler_.text(out, line);
        }
        return true;
    }

    static constexpr std::size_t textPiece = 1 << 12;

    // A handler for a reader that only expands a reference.
    static Handler& nobody() {
        struct Nobody : Handler {
            void start(std::string_view, const std::vector<Attribute>&, Position) override {}
            void text(std::string_view, Position) override {}
            void end(std::string_view, Position) override {}
        };
        static Nobody none;
        return none;
    }

    Handler& handler_;
    std::string buf_;           // what has come and is not yet let go
    std::string_view doc_;      // buf_, as the reading looks at it
    std::size_t consumed_ = 0;  // the bytes let go before buf_
    bool final_ = false;        // nothing more will come
    std::size_t retryAt_ = 0;   // the size of buf_ at which a construct cut short is read again
    bool replacing_ = false;
    bool inText_ = false;     // reading character data, where replacing_ holds
    bool inComment_ = false;  // inside a comment in the root element, read up to at_
    bool waiting_ = false;    // a construct read as far as what has come, kept
    bool illFormed_ = false;
    bool touched_ = false;  // the construct being read met the end of what has come
    Phase phase_ = Phase::prolog;
    struct Open {
        std::string name;
        std::size_t line;  // where its start tag is
    };
    std::vector<Open> open_;  // the elements open: the first depth_ of them
    std::size_t depth_ = 0;
    std::vector<Attribute> attributes_;  // the start tag's, kept for its buffer
    // A start tag whose attributes go on past what has come: its name and
    // place, and the value being read, where it is inside one.
    struct OpenTag {
        bool open = false;
        std::string element;
        Position at{0, 0};
        bool inValue = false;
        char quote = '"';
        Attribute current;
    };
    OpenTag tag_;
    // tag_ as the construct being read found it: since then, only its value
    // has grown, up to the first checkpoint.
    struct SavedTag {
        std::size_t valueSize;
        bool cut;
        bool inValue;
        std::size_t attributes;
    };
    SavedTag savedTag_{0, false, false, 0};
    // The end of the last attribute the construct being read has read
    // whole, which a cut short goes back to, not to the tag's start.
    struct Checkpoint {
        bool set;
        std::size_t at, line, lineStart, attributes;
    };
    Checkpoint checkpoint_{false, 0, 0, 0, 0};
    std::string name_;  // a name that is not ASCII
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::size_t lineStart_ = 0;  // from the document's start
    bool doctypeSeen_ = false;
    bool bom_ = false;                // the file begins with UTF-8's byte-order mark
    const char16_t* page_ = nullptr;  // the declared code page; null for UTF-8
    std::map<std::string, std::string> entities_;
    // The attributes' defaults the DTD gives, by the element's name.
    std::map<std::string, std::vector<Attribute>, std::less<>> defaults_;
    Result result_;
};

// Reads `document` to its end, telling `handler` what it holds, and says how
// the reading ended.
inline Result read(std::string_view document, Handler& handler) {
    Reader reader(handler);
    reader.feed(document);
    return reader.finish();
}

}  // namespace xml

#endif
