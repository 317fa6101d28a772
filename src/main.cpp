// tihedus: the population density of the countries in ../../EuroopaRiigid.xml
// (or in the file named on the command line), their average density and each
// country's deviation from it.
//
// The data file is line oriented: a header line, then five lines per country
// (opening line, name, population, area, closing line), then a line whose second
// character is '/'. Only line positions and the characters '>', '<' and ','
// matter; nothing else of XML is read.

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "general6.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>

#include "utf16.h"
#else
#include <poll.h>
#include <unistd.h>
#endif

struct Riik {
    std::string nimi;
    float rahvaarv = 0;
    std::int32_t pindala = 0;
    float tihedus = 0;
    float erinevus = 0;
};

std::vector<Riik> riigid;

// The value between a line's tags: after the first '>', up to the next '<'.
// A line without '>' is taken from its start, a value without '<' to its end.
std::string_view parse(std::string_view line) {
    // find() answers npos when there is no '>', and npos + 1 wraps to 0.
    line = line.substr(line.find('>') + 1);
    return line.substr(0, line.find('<'));
}

namespace {

// Windows hands a program its arguments as UTF-16; their narrow form is in the
// ANSI code page, which cannot spell every file name. So they are taken wide
// there (wmain), and a file is opened by its wide name.
#ifdef _WIN32
using Arg = wchar_t;
#define ANDMEFAIL "..\\..\\EuroopaRiigid.xml"
const Arg* const andmefail = L"" ANDMEFAIL;
#else
using Arg = char;
#define ANDMEFAIL "../../EuroopaRiigid.xml"
const Arg* const andmefail = ANDMEFAIL;
#endif

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The one seam between the program and the operating system: the data file and
// the two output streams as file descriptors, read and written with the OS's
// own calls. Streams and stdio add a locale, buffers and a flush per line that
// a program writing whole lines has no use for. On Windows the C runtime's
// calls stand in; standard output stays a text stream there, so each LF still
// goes out as CR LF, and a console is written as UTF-16 (below).
namespace os {

#ifdef _WIN32
constexpr int standardOutput = 1;
constexpr int standardError = 2;
constexpr int standardInput = 0;

int openForReading(const wchar_t* path) { return _wopen(path, _O_RDONLY | _O_BINARY); }
// The data file's line rules are the program's own, so standard input is read
// as bytes too, not through the C runtime's text mode.
int standardInputForReading() {
    _setmode(standardInput, _O_BINARY);
    return standardInput;
}
bool isDirectory(int fd) {
    struct _stat64 st;
    return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR;
}
long readSome(int fd, char* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
long writeSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
bool closeFile(int fd) { return _close(fd) == 0; }
// The C runtime's descriptors never answer EAGAIN.
bool waitUntilWritable(int) { return false; }

// A console shows bytes in its own code page (437, 850, 775, ...), which is
// not the UTF-8 the data files and the program's own messages are written in;
// it takes UTF-16 whatever its code page. The console's handle, or nullptr
// when the descriptor is a file or a pipe, which keep their bytes.
HANDLE consoleOf(int fd) {
    static HANDLE console[3];
    static bool known[3];
    if (fd < 0 || fd > 2) {
        return nullptr;
    }
    if (!known[fd]) {
        known[fd] = true;
        const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
        DWORD mode;
        if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
            console[fd] = handle;
        }
    }
    return console[fd];
}

// Valid UTF-8 as UTF-16, each LF as CR LF as the text stream would have it, in
// pieces of 8 KiB, which any console takes in one call.
bool writeConsole(HANDLE console, const char* data, std::size_t size) {
    wchar_t piece[4096];
    const char* const end = data + size;
    while (data < end) {
        std::size_t n = utf16::convert(data, end, piece, sizeof piece / sizeof piece[0]);
        const wchar_t* p = piece;
        while (n > 0) {
            DWORD written = 0;
            if (!WriteConsoleW(console, p, static_cast<DWORD>(n), &written, nullptr) ||
                written == 0) {
                return false;
            }
            p += written;
            n -= std::min<std::size_t>(written, n);
        }
    }
    return true;
}
#else
constexpr int standardOutput = STDOUT_FILENO;
constexpr int standardError = STDERR_FILENO;

int openForReading(const char* path) { return open(path, O_RDONLY | O_CLOEXEC); }
int standardInputForReading() { return STDIN_FILENO; }
bool isDirectory(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}
long readSome(int fd, char* buffer, std::size_t size) { return read(fd, buffer, size); }
long writeSome(int fd, const char* data, std::size_t size) { return write(fd, data, size); }
bool closeFile(int fd) { return close(fd) == 0; }

// A parent may leave the descriptor non-blocking, and a full pipe then answers
// EAGAIN: that is a reader not keeping up, not a failure, so wait for room.
bool waitUntilWritable(int fd) {
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
        const int ready = poll(&p, 1, -1);
        if (ready > 0) {
            return true;  // or an error, which the next write reports
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}
#endif

// All of `size` bytes, or false. A write cut short by a signal or by a pipe's
// room goes on where it stopped. A zero-byte answer to a write of more is a
// failure too: retrying it could spin for ever.
bool writeAll(int fd, const char* data, std::size_t size) {
#ifdef _WIN32
    if (const HANDLE console = consoleOf(fd); console != nullptr && utf16::valid(data, size)) {
        return writeConsole(console, data, size);
    }
#endif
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

}  // namespace os

// The data file, read in large blocks and handed out a line at a time by
// readLine(). The file is read as bytes and the line rules the data files were
// written for are applied here, the same on every host: a carriage return that
// ends a line (CR LF) goes with the line feed, and a Ctrl-Z byte ends the
// input.
constexpr std::size_t blockSize = 1 << 16;

// Called for every line: a call per line costs 5 % of a run of the sample,
// and a compiler weighing a long main() may not inline it of its own accord.
#if defined(__GNUC__) || defined(__clang__)
#define TIHEDUS_HOT_PATH inline __attribute__((always_inline))
#else
#define TIHEDUS_HOT_PATH inline
#endif

struct Input {
    // Left unfilled: only what a read has put there, [0, end), is ever looked at.
    char block[blockSize];
    int file = -1;
    std::size_t pos = 0;
    std::size_t end = 0;
    std::string carry;    // a line that runs past the end of a block
    bool good = true;     // no read has met the end of the input or failed
    bool ended = false;   // a Ctrl-Z or the end of the file was met
    bool failed = false;  // a read failed: the input did not end, it broke off
};

// Takes what the file has ready, waiting only when it has nothing, so that a
// country is reported as soon as its lines exist (the file may be a pipe).
bool refill(Input& in) {
    in.pos = 0;
    in.end = 0;
    if (in.ended) {
        return false;
    }
    long n;
    do {
        n = os::readSome(in.file, in.block, blockSize);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        in.failed = n < 0;
        in.ended = true;
        return false;
    }
    assert(static_cast<std::size_t>(n) <= blockSize);
    in.end = static_cast<std::size_t>(n);
    if (const void* z = std::memchr(in.block, '\x1A', in.end)) {
        in.end = static_cast<std::size_t>(static_cast<const char*>(z) - in.block);
        in.ended = true;
    }
    return in.end > 0;
}

// The rest of a line whose line feed is not in the block: a line that runs
// on into the next blocks, or the input's last line, which has none.
bool readRestOfLine(Input& in, std::string_view& line) {
    in.carry.assign(in.block + in.pos, in.end - in.pos);
    for (;;) {
        if (!refill(in)) {
            in.good = false;
            line = in.carry;
            return !line.empty();
        }
        const char* start = in.block;
        if (const auto* lf = static_cast<const char*>(std::memchr(start, '\n', in.end))) {
            const auto length = static_cast<std::size_t>(lf - start);
            in.pos = length + 1;
            line = in.carry.append(start, length);
            return true;
        }
        in.carry.append(start, in.end);
    }
}

// The line reader: while the input is good, `line` becomes the text up to the
// next line feed or the end of the input; once it is not, `line` is left as it
// was. False when nothing at all was left to read. `line` stays valid until the
// next read.
TIHEDUS_HOT_PATH bool readLine(Input& in, std::string_view& line) {
    if (!in.good) {
        return false;
    }
    const char* start = in.block + in.pos;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', in.end - in.pos));
    if (lf == nullptr) {
        if (!readRestOfLine(in, line)) {
            return false;
        }
    } else {
        line = {start, static_cast<std::size_t>(lf - start)};
        in.pos += line.size() + 1;
    }
    if (in.good && !line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    return true;
}

// The C library's atoi, as the program's first host has it: leading white
// space, an optional sign, digits; saturated at the 32-bit limits rather than
// wrapped, however many digits follow.
std::int32_t leadingInt(std::string_view s) {
    std::size_t i = 0;
    // The C locale's white space: space, \t, \n, \v, \f and \r.
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) {
        ++i;
    }
    bool minus = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        minus = s[i] == '-';
        ++i;
    }
    constexpr std::int64_t cap = std::int64_t{1} << 31;
    std::int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = std::min(cap, value * 10 + (s[i] - '0'));
    }
    if (minus) {
        return static_cast<std::int32_t>(-value);
    }
    return static_cast<std::int32_t>(std::min(value, cap - 1));
}

// Totals are 64-bit so that no real list can overflow them; a crafted one
// stops at the limit instead of wrapping.
void addSaturated(std::int64_t& total, std::int64_t value) {
    if (value > 0 && total > int64Max - value) {
        total = int64Max;
    } else if (value < 0 && total < int64Min - value) {
        total = int64Min;
    } else {
        total += value;
    }
}

// The number of bits `v` takes, 0 for 0.
int bitWidth(std::uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    return v == 0 ? 0 : 64 - __builtin_clzll(v);
#else
    int width = 0;
    for (; v != 0; v >>= 1) {
        ++width;
    }
    return width;
#endif
}

// n / d rounded once to single precision. Dividing in float or double rounds
// twice and goes wrong for large areas, and long double is not wide enough on
// every host, so the quotient is found in integers: scaled until it has at
// least 26 significant bits, with a sticky bit for any remainder, and rounded
// by the one conversion to float.
float quotient(std::int64_t n, std::int32_t d) {
    if (d == 0) {
        return n == 0 ? notANumber : (n > 0 ? infinity : -infinity);
    }
    if (n == 0) {
        return d > 0 ? 0.0f : -0.0f;
    }
    std::uint64_t a = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::uint64_t b = d < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(d))
                            : static_cast<std::uint64_t>(d);
    // A population is below 2^42 (1000 and 100 times two 32-bit values), an
    // area at most 2^31 in magnitude.
    const int wa = bitWidth(a);
    const int wb = bitWidth(b);
    assert(wa >= 1 && wa <= 42 && wb >= 1 && wb <= 32);
    // a / b >= 2^(wa - wb - 1), so a * 2^shift / b >= 2^25: 26 bits at least.
    const int shift = std::max(0, 26 - (wa - wb));
    // So a * 2^shift < 2^(wa + shift) <= 2^58: it stays in 64 bits.
    assert(shift <= 57 && wa + shift <= 58);
    a <<= shift;
    std::uint64_t q = a / b;
    assert(q >= std::uint64_t{1} << 25 && q < std::uint64_t{1} << 58);
    if (a % b != 0) {
        q |= 1;
    }
    // Dividing by a power of two that a float holds is exact.
    const float scale = static_cast<float>(std::uint64_t{1} << shift);
    const float magnitude = static_cast<float>(static_cast<std::int64_t>(q)) / scale;
    return (n < 0) != (d < 0) ? -magnitude : magnitude;
}

// The stream's default float form (%g, six significant digits), spelt as the
// report has always been spelt whatever the host's C library does: the
// exponent with a sign and at least `exponentDigits` digits, nan unsigned.
std::size_t format(float value, int exponentDigits, char* out) {
    if (std::isnan(value)) {
        std::memcpy(out, "nan", 3);
        return 3;
    }
    char* end = general6(out, value);
    // Every float's decimal exponent has two digits (e-45 to e+38) in this form.
    if (exponentDigits > 2 && end - out >= 4 && end[-4] == 'e') {
        std::memmove(end - 1, end - 2, 2);
        end[-2] = '0';
        ++end;
    }
    return static_cast<std::size_t>(end - out);
}

// The writers answer false once standard output has failed. Each line goes
// out in one write as soon as it is made and nothing is left waiting for a
// flush: a reader of the report sees each country as soon as it has been read.
bool writeLine(std::string_view text) {
    return os::writeAll(os::standardOutput, text.data(), text.size());
}

// `longLine` is where a line with a long name is put together, kept from one
// such line to the next.
bool writeListing(std::string& longLine, float value, std::string_view nimi, int exponentDigits) {
    // The number takes at most 24 characters; a long name is put together on the heap.
    char text[256];
    char* line = text;
    if (nimi.size() > sizeof text - 32) {
        longLine.resize(32 + nimi.size());
        line = &longLine[0];
    }
    std::size_t n = format(value, exponentDigits, line);
    line[n++] = '\t';
    std::memcpy(line + n, nimi.data(), nimi.size());
    n += nimi.size();
    line[n++] = '\n';
    return writeLine({line, n});
}

void writeError(std::string_view message) {
    os::writeAll(os::standardError, message.data(), message.size());
}

int outputFailed() {
    writeError("V\xC3\xA4ljundit ei saa kirjutada!\n");
    return 1;
}

// The end of every run that got as far as writing: standard output is closed
// here, since a file system may report a failed write only when it is closed.
int finish(int status) {
    if (!os::closeFile(os::standardOutput)) {
        return outputFailed();
    }
    return status;
}

// The data file's failures are reported on standard output, as the report is.
int inputFailed(std::string_view message) {
    if (!writeLine(message)) {
        return outputFailed();
    }
    return finish(1);
}

// Memory runs out only on a crafted file (a line with no end, millions of
// countries on a small machine); what was written stays written.
void outOfMemory() {
    writeError("M\xC3\xA4lu ei j\xC3\xA4tku!\n");
    std::_Exit(1);
}

const char usageLine[] = "Kasutamine: tihedus [V\xC3\x95TI]... [FAIL]\n";

const char helpText[] =
    "Tr\xC3\xBCkib FAILis loetletud riikide rahvastikutiheduse, k\xC3\xB5igi riikide keskmise\n"
    "tiheduse ja iga riigi erinevuse sellest keskmisest.\n"
    "\n"
    "Ilma FAILita loeb tihedus faili " ANDMEFAIL
    ", mis on kaks kausta\n"
    "t\xC3\xB6\xC3\xB6kaustast \xC3\xBClalpool. Kui FAIL on -, loeb ta standardsisendit.\n"
    "\n"
    "  -h, --help     n\xC3\xA4itab seda abi ja l\xC3\xB5petab\n"
    "  -V, --version  n\xC3\xA4itab versiooni ja l\xC3\xB5petab\n"
    "  --             l\xC3\xB5petab v\xC3\xB5tmed: j\xC3\xA4rgmine argument on FAIL, ka kui see\n"
    "                 algab m\xC3\xA4rgiga -\n"
    "\n"
    "T\xC3\xA4psemalt: man tihedus\n";

// What the command line asks for.
struct Command {
    enum Action { report, help, version, usageError } action = report;
    const Arg* file = andmefail;  // nullptr: standard input
    std::string error;            // for usageError, without the program's name
};

bool is(const Arg* arg, const char* ascii) {
    for (; *ascii != '\0'; ++arg, ++ascii) {
        if (*arg != static_cast<Arg>(*ascii)) {
            return false;
        }
    }
    return *arg == 0;
}

// An argument as UTF-8, to be named in a message.
std::string text(const Arg* arg) {
#ifdef _WIN32
    std::string utf8;
    const int size = WideCharToMultiByte(CP_UTF8, 0, arg, -1, nullptr, 0, nullptr, nullptr);
    if (size > 1) {
        utf8.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, arg, -1, &utf8[0], size, nullptr, nullptr);
        utf8.pop_back();  // the terminating NUL
    }
    return utf8;
#else
    return arg;
#endif
}

// tihedus [-h | --help | -V | --version] [--] [FILE]. Options are taken in
// order wherever they stand, until "--"; the first that ends the program (an
// unknown one, --help, --version) decides.
Command parseCommand(int argc, Arg** argv) {
    Command command;
    bool options = true;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const Arg* arg = argv[i];
        if (options && arg[0] == '-' && arg[1] != 0) {
            if (is(arg, "--")) {
                options = false;
            } else if (is(arg, "-h") || is(arg, "--help")) {
                command.action = Command::help;
                return command;
            } else if (is(arg, "-V") || is(arg, "--version")) {
                command.action = Command::version;
                return command;
            } else {
                command.action = Command::usageError;
                command.error = "tundmatu v\xC3\xB5ti: " + text(arg);
                return command;
            }
            continue;
        }
        if (++files == 2) {
            command.error = "liiga palju faile: " + text(arg);
        }
        command.file = is(arg, "-") ? nullptr : arg;
    }
    if (files > 1) {
        command.action = Command::usageError;
    }
    return command;
}

// Whether PRINTF_EXPONENT_DIGITS asks for two exponent digits. Windows' narrow
// environment is the wide one converted to the ANSI code page with best-fit
// substitution (a fullwidth two becomes '2'), so it is read wide there.
bool twoExponentDigits() {
#ifdef _WIN32
    const wchar_t* setting = _wgetenv(L"PRINTF_EXPONENT_DIGITS");
    return setting != nullptr && setting[0] >= L'0' && setting[0] <= L'2';
#else
    const char* setting = std::getenv("PRINTF_EXPONENT_DIGITS");
    return setting != nullptr && setting[0] >= '0' && setting[0] <= '2';
#endif
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    std::set_new_handler(outOfMemory);
    const Command command = parseCommand(argc, argv);
    switch (command.action) {
        case Command::report:
            break;
        case Command::help:
            if (!writeLine(usageLine) || !writeLine(helpText)) {
                return outputFailed();
            }
            return finish(0);
        case Command::version:
            if (!writeLine("tihedus " TIHEDUS_VERSION "\n")) {
                return outputFailed();
            }
            return finish(0);
        case Command::usageError:
            writeError("tihedus: " + command.error + "\n" + usageLine);
            return 2;
    }
    const int exponentDigits = twoExponentDigits() ? 2 : 3;

    Input in;
    in.file =
        command.file == nullptr ? os::standardInputForReading() : os::openForReading(command.file);
    // A directory opens like a file on some hosts, but it is no data file.
    if (in.file >= 0 && os::isDirectory(in.file)) {
        os::closeFile(in.file);
        in.file = -1;
    }
    if (in.file < 0) {
        return inputFailed("Faili ei saa avada!\n");
    }

    std::int64_t inimesi = 0;
    std::int64_t pind = 0;
    std::string_view line;
    std::string longLine;
    readLine(in, line);

    while (in.good) {
        // A file that has ended where a record would open ends the list too.
        if (!readLine(in, line) || (line.size() > 1 && line[1] == '/')) {
            break;
        }
        readLine(in, line);
        Riik uus{std::string(parse(line))};

        readLine(in, line);
        std::string_view r = parse(line);
        std::size_t k = r.find(',');
        std::int32_t x = leadingInt(r.substr(0, k));
        // Without a comma the value is a whole number of millions.
        std::int32_t y = k == std::string_view::npos ? 0 : leadingInt(r.substr(k + 1));
        uus.rahvaarv = static_cast<float>(1000 * std::int64_t{x} + 100 * std::int64_t{y});

        readLine(in, line);
        std::string_view p = parse(line);
        uus.pindala = leadingInt(p);

        if (in.failed) {
            break;
        }
        // rahvaarv is a whole number below 2^42, so the conversion is exact.
        uus.tihedus = quotient(static_cast<std::int64_t>(uus.rahvaarv), uus.pindala);
        if (!writeListing(longLine, uus.tihedus, uus.nimi, exponentDigits)) {
            return outputFailed();
        }
        addSaturated(inimesi, static_cast<std::int64_t>(uus.rahvaarv));
        addSaturated(pind, uus.pindala);

        readLine(in, line);
        riigid.push_back(std::move(uus));
    }
    // Nothing was written to the file, and all of it that the report needs has
    // been read: a failed close cannot take anything from the report.
    os::closeFile(in.file);
    if (in.failed) {
        return inputFailed("Faili ei saa lugeda!\n");
    }

    float keskmine = notANumber;
    if (pind != 0) {
        // The one 64-bit quotient that does not fit in 64 bits is 2^63.
        keskmine = inimesi == int64Min && pind == -1 ? -static_cast<float>(int64Min)
                                                     : static_cast<float>(inimesi / pind);
    }
    static constexpr char heading[] = "\nKeskmine tihedus ";
    char summary[64];
    std::size_t n = sizeof heading - 1;
    std::memcpy(summary, heading, n);
    n += format(keskmine, exponentDigits, summary + n);
    summary[n++] = '\n';
    if (!writeLine({summary, n})) {
        return outputFailed();
    }

    for (std::size_t k = 0; k < riigid.size(); ++k) {
        float delta = riigid[k].tihedus - keskmine;
        if (delta < 0) {
            delta = -delta;
        }
        riigid[k].erinevus = delta;
        if (!writeListing(longLine, delta, riigid[k].nimi, exponentDigits)) {
            return outputFailed();
        }
    }
    return finish(0);
}
