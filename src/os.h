// The seam to the operating system, through which every call to it goes.
// Each host's calls live in a file of their own, included here.
#ifndef TIHEDUS_OS_H
#define TIHEDUS_OS_H

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <string>

#include "utf16.h"

#ifdef _WIN32
#include "os_windows.h"
#else
#include "os_posix.h"
#endif

namespace os {

// All of `size` bytes, or false. A write cut short by a signal or by a pipe's
// room goes on where it stopped. A zero-byte answer to a write of more is a
// failure too: retrying it could spin for ever. A console takes text rather
// than bytes, so a piece of valid UTF-8 goes to it as such; anything else goes
// out as the bytes it is.
inline bool writeAll(int fd, const char* data, std::size_t size) {
    if (isConsole(fd) && utf16::valid(data, size)) {
        return writeConsole(fd, data, size);
    }
    while (size > 0) {
        const long n = writeSome(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilWritable(fd)) {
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
// read failed. A descriptor left non-blocking answers EAGAIN while a pipe or a
// terminal has nothing yet: that is input still to come, so it is waited for.
inline long readAvailable(int fd, char* buffer, std::size_t size) {
    for (;;) {
        const long n = readSome(fd, buffer, size);
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitUntilReadable(fd)) {
            continue;
        }
        return -1;
    }
}

}  // namespace os

#endif
