// The operating system's calls on a POSIX host, included by os.h alone.
// File descriptors, read, write, poll, isatty and the environment as they are.
#ifndef TIHEDUS_OS_POSIX_H
#define TIHEDUS_OS_POSIX_H

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace os {

// The arguments and the environment are bytes, as file names are.
using Arg = char;
#define TIHEDUS_DATA_FILE "../../EuroopaRiigid.xml"
constexpr const Arg* defaultDataFile = TIHEDUS_DATA_FILE;

// The help text's end: where the whole account is.
// The Estonian page needs a UTF-8 locale to keep its letters, which a fresh
// system's POSIX one is not; C.UTF-8 is on every glibc system.
constexpr const char* helpEnd =
    "\n"
    "Täielik juhend: „man tihedus“ (inglise keeles) või\n"
    "„LC_ALL=C.UTF-8 man -L et tihedus“ (eesti keeles).\n";
// A POSIX file name may hold '?', so "/?" is a file here and "-?" an unknown
// option, never a request for help.
constexpr bool slashQuestionIsHelp = false;
// What a line that must end with CR LF (a CSV record) is given: the bytes
// themselves here, where standard output writes what it is handed.
constexpr const char* crLf = "\r\n";

constexpr int standardOutput = STDOUT_FILENO;
constexpr int standardError = STDERR_FILENO;

inline int openForReading(const Arg* path) { return open(path, O_RDONLY | O_CLOEXEC); }

// Standard input as the data file, or -1 when the program was started with it
// closed: there is nothing to open then, and nothing to read either.
inline int standardInputForReading() {
    return fcntl(STDIN_FILENO, F_GETFD) == -1 && errno == EBADF ? -1 : STDIN_FILENO;
}

inline bool isDirectory(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

[[nodiscard]] inline long readSome(int fd, char* buffer, std::size_t size) {
    return read(fd, buffer, size);
}
[[nodiscard]] inline long writeSome(int fd, const char* data, std::size_t size) {
    return write(fd, data, size);
}
[[nodiscard]] inline bool closeFile(int fd) { return close(fd) == 0; }

// A person reads a terminal as it comes, so it gets each line as it is made.
inline bool isInteractive(int fd) { return isatty(fd) == 1; }
// A terminal takes the report's bytes as they are; only Windows has a console
// that wants text of its own.
constexpr bool isConsole(int) { return false; }
inline bool writeConsole(int, const char*, std::size_t) { return false; }

// A descriptor that a parent left non-blocking answers EAGAIN: for output that
// is a reader not keeping up, for input a writer not done yet, and neither is a
// failure, so wait until the descriptor is ready. False when waiting failed;
// a descriptor that is ready with an error tells its error at the next call.
inline bool waitUntilReady(int fd, short events) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int ready = poll(&p, 1, -1);
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}
inline bool waitUntilWritable(int fd) { return waitUntilReady(fd, POLLOUT); }
inline bool waitUntilReadable(int fd) { return waitUntilReady(fd, POLLIN); }

// Memory for data that grows large (the country list), in blocks of a
// multiple of hugePage bytes. A page fault costs microseconds on a virtual
// machine, and a list of 300 000 countries would fault in some 1 400 pages one
// by one; so on Linux the block asks for huge pages, each one fault for 512
// small ones. Where the kernel has none to give, small pages serve as before.
constexpr std::size_t hugePage = std::size_t{1} << 21;

struct LargeBlock {
    char* data;
    bool mapped;  // by mmap, rather than new
};

// Under the sanitizers every block comes from new, whose bounds they know;
// they cannot see into a mapping.
inline LargeBlock allocateLarge(std::size_t size) {
#if defined(MADV_HUGEPAGE) && !defined(TIHEDUS_SANITIZE)
    if (size % hugePage == 0) {
        // Mapped a huge page larger, so that a whole number of them lies inside.
        const std::size_t mapped = size + hugePage;
        void* p = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED) {
            const auto start = reinterpret_cast<std::uintptr_t>(p);
            const std::uintptr_t aligned = (start + hugePage - 1) & ~std::uintptr_t{hugePage - 1};
            const std::size_t head = aligned - start;
            if (head > 0) {
                munmap(p, head);
            }
            if (mapped - head > size) {
                munmap(reinterpret_cast<void*>(aligned + size), mapped - head - size);
            }
            // Only advice: a kernel that takes none still gives the memory.
            madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
            return {reinterpret_cast<char*>(aligned), true};
        }
    }
#endif
    return {new char[size], false};
}

inline void freeLarge(LargeBlock block, std::size_t size) {
    if (block.mapped) {
        munmap(block.data, size);
    } else {
        delete[] block.data;
    }
}

// The first byte of an environment variable's value, or -1 when it is not set.
inline int firstCharOfEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? -1 : static_cast<unsigned char>(value[0]);
}

// An argument as the text a message names it by.
inline std::string argumentText(const Arg* arg) { return arg; }

// A file written whole or not at all, as an editor saves one: a new file in
// the target's folder, so that the rename that puts it in the target's place
// stays on one file system and replaces the target at once.
struct Replacement {
    int fd = -1;
    std::string temporary;
    std::string target;
};

// The new file, beside `path` and named after it; with the mode that `path`
// has, or else the one a new file gets (0666 less the umask), rather than
// mkstemp's 0600. False when the folder cannot take a new file.
inline bool createReplacement(const Arg* path, Replacement& r) {
    r.target = path;
    const std::size_t slash = r.target.rfind('/');
    const std::size_t base = slash == std::string::npos ? 0 : slash + 1;
    r.temporary = r.target.substr(0, base) + "." + r.target.substr(base) + ".XXXXXX";
    const int fd = mkstemp(&r.temporary[0]);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    mode_t mode;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    (void)fchmod(fd, mode);  // only the mode: the file is the user's either way
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
    r.fd = fd;
    return true;
}

// What was written is on the disk before the rename makes it the target, so
// that a crash leaves the old file or the new one, never an empty one.
[[nodiscard]] inline bool syncFile(int fd) { return fsync(fd) == 0; }

// The new file, written and closed, in the target's place.
[[nodiscard]] inline bool commitReplacement(const Replacement& r) {
    return rename(r.temporary.c_str(), r.target.c_str()) == 0;
}

// The new file removed, its descriptor closed where it is still open; the
// target is as it was.
inline void abandonReplacement(Replacement& r) {
    if (r.fd >= 0) {
        (void)close(r.fd);
    }
    (void)unlink(r.temporary.c_str());
}

// Whether `path` names the file that `fd` has open.
inline bool sameFile(int fd, const Arg* path) {
    struct stat a, b;
    return fstat(fd, &a) == 0 && stat(path, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace os

#endif
