// The operating system's calls on a POSIX host, included by os.h alone.
// File descriptors, read, write, poll, isatty and the environment as they are.
#ifndef TIHEDUS_OS_POSIX_H
#define TIHEDUS_OS_POSIX_H

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A file whose lines must end with LF alone: every descriptor here writes bytes.
inline void writeAsBytes(int) {}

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

// -o's file, written whole or not at all, as an editor saves one: a new file
// in the target's folder, so that the rename that puts it in the target's
// place stays on one file system and replaces the target at once. A target
// that is no regular file (a FIFO, a device, a terminal) is no file to
// replace: it is opened and written as it is, as the shell's > would.
struct Replacement {
    int fd = -1;
    std::string temporary;  // empty when the target is written directly
    std::string target;     // the file the temporary one is renamed to
};

// The temporary file's name, for the signal handler, which can call nothing
// that allocates: set while the file exists, and a lock-free atomic, which a
// handler may read.
inline std::atomic<const char*> temporaryToRemove{nullptr};

// The signals that end a run by default and that a user, a terminal or the
// system send to stop it (SIGPIPE and SIGXFSZ: its own output refused).
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ};

// The temporary file removed, then the run ended by the same signal, with its
// default action, so that the status says what ended it. Only
// async-signal-safe calls: the signal, blocked while its handler runs, is
// raised and then let through.
inline void removeTemporaryAndEnd(int sig) {
    const char* name = temporaryToRemove.load();
    if (name != nullptr) {
        (void)unlink(name);
    }
    (void)signal(sig, SIG_DFL);
    (void)raise(sig);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    (void)sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The handler for each ending signal whose action is the default one; a
// signal that the parent had ignored stays ignored (nohup, a SIGPIPE that
// the caller wants as a failed write), and its write fails as without -o.
inline void removeOnEndingSignals() {
    struct sigaction action {};
    action.sa_handler = removeTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int sig : endingSignals) {
        sigaddset(&action.sa_mask, sig);
    }
    for (const int sig : endingSignals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && (old.sa_flags & SA_SIGINFO) == 0 &&
            old.sa_handler == SIG_DFL) {
            (void)sigaction(sig, &action, nullptr);
        }
    }
}

// The ending signals held back for a scope, while the temporary file's name
// changes hands between the program and the handler.
class EndingSignalsHeld {
public:
    EndingSignalsHeld() {
        sigset_t ending;
        sigemptyset(&ending);
        for (const int sig : endingSignals) {
            sigaddset(&ending, sig);
        }
        (void)sigprocmask(SIG_BLOCK, &ending, &before_);
    }
    ~EndingSignalsHeld() { (void)sigprocmask(SIG_SETMASK, &before_, nullptr); }
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Whether the link `file` lies in /proc, where a link such as /dev/stdout's
// (/proc/self/fd/1) stands for a descriptor the program already has, open
// on a pipe, a terminal or a file that a shell may have opened to append
// to: no file to replace.
inline bool inProc(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : file.substr(0, slash);
    char* real = realpath(folder.c_str(), nullptr);
    const bool proc = real != nullptr && std::strncmp(real, "/proc/", 6) == 0;
    std::free(real);
    return proc;
}

// The file that `path` names once its chain of symbolic links is followed,
// each link's text read from the link's own folder; `descriptor` when a link
// of the chain lies in /proc. False for a chain that does not end (ELOOP)
// or a link that cannot be read.
inline bool followLinks(const Arg* path, std::string& file, bool& descriptor) {
    file = path;
    descriptor = false;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return true;
        }
        if (inProc(file)) {
            descriptor = true;
            return true;
        }
        std::string text(PATH_MAX, '\0');
        const ssize_t n = readlink(file.c_str(), &text[0], text.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= text.size()) {
            return false;
        }
        text.resize(static_cast<std::size_t>(n));
        const std::size_t slash = file.rfind('/');
        file =
            text[0] == '/' || slash == std::string::npos ? text : file.substr(0, slash + 1) + text;
    }
    return false;
}

// The descriptor of the program's own that a link in /proc names
// (/dev/stdout, /dev/fd/1: /proc/self/fd/1), or -1 for any other.
inline int ownDescriptor(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos || slash + 1 == file.size() ||
        file.find_first_not_of("0123456789", slash + 1) != std::string::npos ||
        file.size() - slash > 10) {
        return -1;
    }
    char* real = realpath(file.substr(0, slash).c_str(), nullptr);
    const bool own =
        real != nullptr && std::string(real) == "/proc/" + std::to_string(getpid()) + "/fd";
    std::free(real);
    return own ? std::atoi(file.c_str() + slash + 1) : -1;
}

// The target written as it is: a FIFO, a device, a terminal, a descriptor's
// name. A descriptor of the program's own is written through a copy of it,
// so that a file the shell opened to append to (-o /dev/stdout >> log) is
// appended to, not written again from its start. One that turns out to be
// a regular file otherwise (another process's descriptor, opened anew) is
// emptied first, as > empties it.
inline bool openDirectly(const Arg* path, const std::string& link, Replacement& r) {
    const int own = ownDescriptor(link);
    const int fd =
        own >= 0 ? fcntl(own, F_DUPFD_CLOEXEC, 0) : open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) {
        return false;
    }
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) ||
        (own < 0 && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0)) {
        (void)close(fd);
        return false;
    }
    r.fd = fd;
    return true;
}

// -o's file opened: FILE itself where it is no regular file, else a new file
// beside the file FILE's links lead to, in a name of fixed length
// (".tihedus-" and six letters and digits), so that any name FILE may have
// leaves room for it. The new file gets FILE's mode, and its owner and group
// as far as the user may give them (root: always), or else the mode a new
// file gets (0666 less the umask), rather than mkstemp's 0600. A FILE that
// the user could not open for writing (its mode, another user's file, a
// read-only file system) is left alone, as > would leave it. False when
// there is nothing to write to, or the folder takes no new file.
inline bool openOutputFile(const Arg* path, Replacement& r) {
    bool descriptor = false;
    if (!followLinks(path, r.target, descriptor)) {
        return false;
    }
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (!exists && errno != ENOENT) {
        return false;
    }
    if (descriptor || (exists && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
        const std::string link = descriptor ? r.target : std::string();
        r.target.clear();
        return openDirectly(path, link, r);
    }
    if (exists && (S_ISDIR(st.st_mode) || faccessat(AT_FDCWD, path, W_OK, AT_EACCESS) != 0)) {
        return false;
    }
    const std::size_t slash = r.target.rfind('/');
    r.temporary =
        r.target.substr(0, slash == std::string::npos ? 0 : slash + 1) + ".tihedus-XXXXXX";
    // No signal between the file's making and its handler's knowing the name.
    int fd;
    {
        const EndingSignalsHeld held;
        fd = mkstemp(&r.temporary[0]);
        if (fd >= 0) {
            temporaryToRemove.store(r.temporary.c_str());
            removeOnEndingSignals();
        }
    }
    if (fd < 0) {
        r.temporary.clear();
        return false;
    }
    mode_t mode;
    if (exists) {
        // The owner and the group, or the group alone, or neither: a plain
        // user may give a file only a group of their own. Before the mode,
        // which a change of owner would take the set-id bits from.
        if (fchown(fd, st.st_uid, st.st_gid) != 0 &&
            fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
            // Neither: the new file has the user's own owner and group.
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    (void)fchmod(fd, mode);
    (void)fcntl(fd, F_SETFD, FD_CLOEXEC);
    r.fd = fd;
    return true;
}

// What was written is on the disk before the rename makes it the target, so
// that a crash leaves the old file or the new one, never an empty one.
[[nodiscard]] inline bool syncFile(int fd) { return fsync(fd) == 0; }

// The new file, written and closed, in the target's place. Only then is its
// name no longer the handler's: a signal before the rename removes it.
[[nodiscard]] inline bool commitReplacement(const Replacement& r) {
    // The name is the handler's until the rename, and no longer this run's
    // once it is done: no ending signal in between.
    const EndingSignalsHeld held;
    if (rename(r.temporary.c_str(), r.target.c_str()) != 0) {
        return false;
    }
    temporaryToRemove.store(nullptr);
    return true;
}

// The new file removed, its descriptor closed where it is still open; the
// target is as it was.
inline void abandonReplacement(Replacement& r) {
    if (r.fd >= 0) {
        (void)close(r.fd);
    }
    // Not the handler's once removed, when another run may make a file of
    // the name: no ending signal in between.
    const EndingSignalsHeld held;
    (void)unlink(r.temporary.c_str());
    temporaryToRemove.store(nullptr);
}

// Whether `path` names the file that `fd` has open.
inline bool sameFile(int fd, const Arg* path) {
    struct stat a, b;
    return fstat(fd, &a) == 0 && stat(path, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

}  // namespace os

#endif
