// The check's XML reader on each file named, its events written one a line so that
// tests/xml_reader.py can hold them against Python's expat: "S name" for a
// start, "A name value" for each of its attributes in name order, "T text"
// for a stretch of text (its runs joined), "E name" for an end, then "OK",
// "ERROR" or "UNSUPPORTED". Names, values and texts are written in hex, so
// that any byte survives the trip. The file is read whole, then fed a byte at
// a time and in pieces of seven and of a hundred: where a reading in pieces
// tells other events or ends otherwise, the last line is "PIECES n" instead;
// where a reading in pieces of seven that keeps at most five bytes of a value
// (Handler::mostKept) keeps other than each value's beginning, "PIECES kept".
// A line "END" follows each file's lines: one run reads them all, as a start
// under an emulator (Wine, qemu) costs far more than a document.
//
//   xml_events FILE...

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "check/xml.h"

namespace {

std::string hex(std::string_view s) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const char c : s) {
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 15];
    }
    return out.empty() ? "-" : out;
}

class Events : public xml::Handler {
public:
    void start(std::string_view name, const std::vector<xml::Attribute>& attributes,
               xml::Position) override {
        flush();
        values.insert(values.end(), attributes.begin(), attributes.end());
        out += "S " + hex(name) + "\n";
        std::vector<xml::Attribute> sorted = attributes;
        std::sort(sorted.begin(), sorted.end(),
                  [](const xml::Attribute& a, const xml::Attribute& b) { return a.name < b.name; });
        for (const xml::Attribute& a : sorted) {
            out += "A " + hex(a.name) + " " + hex(a.value) + "\n";
        }
    }
    void text(std::string_view text, xml::Position) override { pending += text; }
    void end(std::string_view name, xml::Position) override {
        flush();
        out += "E " + hex(name) + "\n";
    }
    void flush() {
        if (!pending.empty()) {
            out += "T " + hex(pending) + "\n";
            pending.clear();
        }
    }
    std::size_t mostKept() const override { return most; }
    std::string out;
    std::string pending;
    std::vector<xml::Attribute> values;  // every attribute, in the document's order
    std::size_t most = static_cast<std::size_t>(-1);
};

// Whether `kept` holds each of `whole`'s values as a reading that keeps at
// most `most` bytes of one must: its beginning, at least `most` bytes of it
// (a character's bytes are kept whole), cut where the rest is not kept.
bool keptAsBegun(const std::vector<xml::Attribute>& whole, const std::vector<xml::Attribute>& kept,
                 std::size_t most) {
    if (whole.size() != kept.size()) {
        return false;
    }
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const std::string& all = whole[i].value;
        const std::string& begun = kept[i].value;
        if (kept[i].name != whole[i].name || all.compare(0, begun.size(), begun) != 0 ||
            (begun.size() < most && begun != all) || begun.size() > most + 3 ||
            kept[i].cut != (begun.size() < all.size()) || whole[i].cut) {
            return false;
        }
    }
    return true;
}

int readDocument(const char* name) {
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "xml_events: cannot open %s\n", name);
        return 2;
    }
    const std::string document((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    const auto readIn = [&document](std::size_t piece, Events& events) {
        xml::Reader reader(events);
        for (std::size_t at = 0; at < document.size(); at += piece) {
            reader.feed(std::string_view(document).substr(at, piece));
        }
        const xml::Result result = reader.finish();
        // A stretch of text the reading stopped in is no event: read in
        // pieces, its runs before the fault reach the handler as they come,
        // read whole, fewer of them.
        if (result.outcome == xml::Outcome::read) {
            events.flush();
        } else {
            events.pending.clear();
        }
        return result;
    };
    Events events;
    const xml::Result result = readIn(document.size() + 1, events);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{100}}) {
        Events again;
        const xml::Result other = readIn(piece, again);
        if (again.out != events.out || other.outcome != result.outcome ||
            other.line != result.line || other.column != result.column || other.why != result.why) {
            std::fputs(events.out.c_str(), stdout);
            std::printf("PIECES %lu\n", static_cast<unsigned long>(piece));
            return 0;
        }
    }
    Events kept;
    kept.most = 5;
    const xml::Result keptResult = readIn(7, kept);
    if (keptResult.outcome != result.outcome || keptResult.line != result.line ||
        keptResult.column != result.column ||
        (result.outcome == xml::Outcome::read && !keptAsBegun(events.values, kept.values, 5))) {
        std::fputs(events.out.c_str(), stdout);
        std::puts("PIECES kept");
        return 0;
    }
    const char* outcome = result.outcome == xml::Outcome::read            ? "OK"
                          : result.outcome == xml::Outcome::notWellFormed ? "ERROR"
                                                                          : "UNSUPPORTED";
    std::fputs(events.out.c_str(), stdout);
    std::printf("%s %lu:%lu %s\n", outcome, static_cast<unsigned long>(result.line),
                static_cast<unsigned long>(result.column), result.why.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: xml_events FILE...\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        if (readDocument(argv[i]) != 0) {
            return 2;
        }
        std::puts("END");
    }
    return 0;
}
