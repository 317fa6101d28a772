// The report's way out: standard output in blocks, or a line at a time.
// A terminal gets each line as it is made, and nothing is held back while the
// program waits for input.
#ifndef TIHEDUS_OUTPUT_H
#define TIHEDUS_OUTPUT_H

#include <cassert>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "os/os.h"

// A system call per line costs more than everything else the program does for
// the line, so lines are gathered in a block and written together: when the
// block is full, at the end, and whenever the program is about to wait (before
// each read of the data file, which may be a pipe that another program fills,
// and before anything goes to standard error). A terminal or a console is
// written each line as it is made, as stdio writes a terminal.
//
// A failed write is final: every later call answers false at once and writes
// nothing, and the caller ends the run saying so.
//
// The block holds `capacity` bytes and scan::slack more behind them, which a
// line being put together at end() may write over (see scan.h); only what
// lineDone() takes is ever written out.
class Output {
public:
    constexpr Output(int fd, char* block, std::size_t capacity)
        : fd_(fd), block_(block), capacity_(capacity) {}

    // Where the output goes, before anything has been written.
    void setFile(int fd) { fd_ = fd; }

    // Whether each line goes out as soon as it is finished (see lineDone).
    void setLineAtATime(bool on) { lineAtATime_ = on; }

    std::size_t capacity() const { return capacity_; }

    // Makes room for `size` more bytes at end(), writing the block out first
    // if they do not fit; `size` must fit in an empty block. False once
    // output has failed.
    [[nodiscard]] bool makeRoom(std::size_t size) {
        assert(size <= capacity_);
        if (capacity_ - used_ < size) {
            return flush();
        }
        return !failed_;
    }

    // Where the next bytes go, with makeRoom()'s room behind it.
    char* end() { return block_ + used_; }

    // Takes `size` bytes put at end(), which end a line.
    [[nodiscard]] bool lineDone(std::size_t size) {
        assert(size <= capacity_ - used_);
        used_ += size;
        return lineAtATime_ ? flush() : !failed_;
    }

    // Any text, gathered like a line; text longer than a block goes straight
    // out after what the block holds.
    [[nodiscard]] bool write(std::string_view text) {
        if (text.size() > capacity_) {
            return flush() && writeOut(text.data(), text.size());
        }
        if (!makeRoom(text.size())) {
            return false;
        }
        std::memcpy(end(), text.data(), text.size());
        return lineDone(text.size());
    }

    // Writes out what the block holds.
    [[nodiscard]] bool flush() {
        if (failed_) {
            return false;
        }
        const std::size_t size = used_;
        used_ = 0;
        return size == 0 || writeOut(block_, size);
    }

    // Ends the output: what the block holds, then the descriptor's close,
    // since a file system may report a failed write only then.
    [[nodiscard]] bool close() { return flush() && os::closeFile(fd_); }

    // The same, with what was written on the disk first: for a file that is
    // to replace another.
    [[nodiscard]] bool closeSynced() { return flush() && os::syncFile(fd_) && os::closeFile(fd_); }

private:
    [[nodiscard]] bool writeOut(const char* data, std::size_t size) {
        if (!os::writeAll(fd_, data, size)) {
            failed_ = true;
        }
        return !failed_;
    }

    int fd_;
    char* block_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    bool lineAtATime_ = false;
    bool failed_ = false;
};

#endif
