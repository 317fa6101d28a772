// The line reader: the data file read in blocks and handed out line by line.
// The line rules are the ones the data files were written for.
#ifndef TIHEDUS_INPUT_H
#define TIHEDUS_INPUT_H

#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "os/os.h"
#include "report/attributes.h"
#include "report/output.h"
#include "report/scan.h"

// The file is read as bytes and its lines are cut here, the same on every
// host: a carriage return that ends a line (CR LF) goes with the line feed,
// and a Ctrl-Z byte ends the input, as in the text mode of the host the data
// files come from. Every line handed out is scan::Padded: it lies in the block
// or in the carried line, each with scan::slack bytes behind its end.
struct Input {
    // `block` holds `capacity` bytes and scan::slack more behind them.
    Input(int fd, char* block, std::size_t capacity, Output& output)
        : file(fd), block(block), capacity(capacity), output(output) {}

    int file;
    // Left unfilled: only what a read has put there, up to `end`, is ever looked at.
    char* block;
    std::size_t capacity;
    // Written out before every read, so that a reader of the report never waits
    // for a country whose lines have come in while the program waits for more.
    Output& output;
    const char* next = block;  // the next line's start
    const char* end = block;   // the end of what the block holds
    std::string carry;         // a line that runs past the end of a block, then the slack
    bool linesLeft = true;     // a read may still give a line: no read has met the end or failed
    bool sourceDone = false;   // the file has nothing more to give: its end, a Ctrl-Z or a failure
    bool failed = false;       // a read failed: the input did not end, it broke off
    std::size_t lineNumber = 0;       // the lines handed out so far: the last one's number, from 1
    const char* ctrlZ = nullptr;      // the Ctrl-Z byte that ended the input, in the block
    const char* ctrlZRead = nullptr;  // the end of the read that held it
};

// Takes what the file has ready, waiting only when it has nothing, so that a
// country is reported as soon as its lines exist (the file may be a pipe).
inline bool refill(Input& in) {
    in.next = in.block;
    in.end = in.block;
    if (in.sourceDone) {
        return false;
    }
    // Output that has failed ends the reading too: the report cannot go on,
    // and its writer says why.
    if (!in.output.flush()) {
        in.sourceDone = true;
        return false;
    }
    const long n = os::readAvailable(in.file, in.block, in.capacity);
    if (n <= 0) {
        in.failed = n < 0;
        in.sourceDone = true;
        return false;
    }
    assert(static_cast<std::size_t>(n) <= in.capacity);
    in.end = in.block + n;
    if (const void* z = std::memchr(in.block, '\x1A', static_cast<std::size_t>(n))) {
        in.end = static_cast<const char*>(z);
        in.sourceDone = true;
        in.ctrlZ = in.end;
        in.ctrlZRead = in.block + n;
    }
    return in.end > in.block;
}

// What the block holds from `p` on: the block has its slack behind its end.
inline scan::Padded inBlock(const Input& in, const char* p) {
    return scan::Padded::inBuffer(p, static_cast<std::size_t>(in.end - p));
}

// Memory run out: the new handler says so and ends the run, as for any other
// exhaustion; without one, what new would throw.
[[noreturn]] inline void exhausted() {
    if (const std::new_handler handler = std::get_new_handler()) {
        handler();
    }
    throw std::bad_alloc();
}

// [from, to) added to the line being gathered. A line longer than a string
// can hold (on a 32-bit host, a gigabyte) has run out of memory too, not
// into a length error that nothing handles.
inline void carryOn(std::string& carry, const char* from, const char* to) {
    const auto more = static_cast<std::size_t>(to - from);
    if (more > carry.max_size() - scan::slack - carry.size()) {
        exhausted();
    }
    carry.append(from, more);
}

// The line gathered in `carry`, with the slack put behind it; past that the
// string's buffer is hidden from the sanitizer, which would not know it
// otherwise.
inline scan::Padded carried(std::string& carry) {
    const std::size_t length = carry.size();
    carry.append(scan::slack, '\0');
    scan::hideSpare(carry);
    return scan::Padded::inBuffer(carry.data(), length);
}

// The rest of a line whose line feed is not in the block: a line that runs
// on into the next blocks, or the input's last line, which has none (and may
// be empty). A line that lies whole in the next block is given from there as
// it lies; only one that spans blocks is gathered in `carry`. So the first
// read, and a short file, need no string at all. The line is given back,
// rather than put through a reference, so that the caller's line can stay in
// registers.
inline scan::Padded readRestOfLine(Input& in) {
    scan::showSpare(in.carry);
    in.carry.clear();
    carryOn(in.carry, in.next, in.end);
    for (;;) {
        if (!refill(in)) {
            in.linesLeft = false;
            return carried(in.carry);
        }
        const char* const start = in.next;
        if (const char* lf = scan::find(inBlock(in, start), '\n'); lf != in.end) {
            in.next = lf + 1;
            if (in.carry.empty()) {
                return inBlock(in, start).upTo(lf);
            }
            carryOn(in.carry, start, lf);
            return carried(in.carry);
        }
        carryOn(in.carry, start, in.end);
    }
}

// Called for every line, so kept short and inlined: the common line, one that
// ends inside the block, costs a search and two stores.
// While lines are left, `line` becomes the text up to the next line feed or
// the end of the input; once they are not, `line` is left as it was. False
// when nothing at all was left to read. `line` stays valid until the next read,
// and in.lineNumber is its number.
TIHEDUS_HOT_PATH bool readLine(Input& in, scan::Padded& line) {
    if (!in.linesLeft) {
        return false;
    }
    const scan::Padded rest = inBlock(in, in.next);
    const char* const lf = scan::find(rest, '\n');
    if (lf != in.end) {
        in.next = lf + 1;
        line = rest.upTo(lf);
    } else {
        line = readRestOfLine(in);
        if (!in.linesLeft) {  // the last line, which no line feed ends
            in.lineNumber += line.empty() ? 0 : 1;
            return !line.empty();
        }
    }
    ++in.lineNumber;
    if (!line.empty() && line.back() == '\r') {
        line.removeSuffix(1);
    }
    return true;
}

// Whether anything but white space (the C locale's) follows the Ctrl-Z byte
// that ended the input: the rest of its block, then whatever the file still
// gives. The report never asks; the check does, at the end, since text after
// the byte is text the report never reads.
inline bool textAfterCtrlZ(Input& in) {
    const auto text = [](const char* p, const char* end) {
        for (; p < end; ++p) {
            if (*p != ' ' && (*p < '\t' || *p > '\r')) {
                return true;
            }
        }
        return false;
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

#endif
