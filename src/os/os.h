// The seam to the operating system, through which every call to it goes.
// Each host's calls live in a file of their own, included here.
#ifndef TIHEDUS_OS_H
#define TIHEDUS_OS_H

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

#include "text/utf16.h"

#ifdef _WIN32
#include "os/os_windows.h"
#else
#include "os/os_posix.h"
#endif

namespace os {

// Whether a call that failed should be made again: a signal cut it short, or a
// descriptor that a parent left non-blocking was not ready (a reader not keeping
// up, a writer not done yet), which is no failure, and `wait` has seen it ready.
template <typename Wait>
bool worthRetrying(int fd, Wait wait) {
    return errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && wait(fd));
}

// All of `size` bytes, or false. A write cut short by a signal or by a pipe's
// room goes on where it stopped. A zero-byte answer to a write of more is a
// failure too: retrying it could spin for ever. A console takes text rather
// than bytes, so a piece of valid UTF-8 goes to it as such; anything else goes
// out as the bytes it is.
[[nodiscard]] inline bool writeAll(int fd, const char* data, std::size_t size) {
    if (isConsole(fd) && utf8::valid(data, size)) {
        return writeConsole(fd, data, size);
    }
    while (size > 0) {
        const long n = writeSome(fd, data, size);
        if (n < 0) {
            if (worthRetrying(fd, waitUntilWritable)) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return false;
        }
        // A text stream may count the CRs it added.
        const auto written = std::min(static_cast<std::size_t>(n), size);
        data += written;
        size -= written;
    }
    return true;
}

// Up to `size` bytes, as many as the file has ready; 0 at its end, -1 when the
// read failed. A non-blocking pipe or terminal with nothing yet is waited on.
[[nodiscard]] inline long readAvailable(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const long n = readSome(fd, buffer, size);
        if (n >= 0) {
            return n;
        }
        if (!worthRetrying(fd, waitUntilReadable)) {
            return -1;
        }
    }
}

}  // namespace os

#endif
