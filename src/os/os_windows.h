// The operating system's calls on Windows, included by os.h alone.
// The C runtime's descriptors, wide file names and environment, and the
// console, which takes UTF-16.
#ifndef TIHEDUS_OS_WINDOWS_H
#define TIHEDUS_OS_WINDOWS_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
// Vista's calls at the least (GetFinalPathNameByHandleW, GetTickCount64),
// which an older MinGW-w64 leaves out unless asked.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0600
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#endif
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>

#include "text/utf16.h"

namespace os {

// Windows hands a program its arguments as UTF-16; their narrow form is in the
// ANSI code page, which cannot spell every file name. So they are taken wide
// (wmain), and a file is opened by its wide name.
using Arg = wchar_t;
#define TIHEDUS_DATA_FILE "..\\..\\EuroopaRiigid.xml"
constexpr const Arg* defaultDataFile = L"" TIHEDUS_DATA_FILE;

// The help text's end: how Windows users ask for help, and where more is.
// Windows has no man, and the zip carries the text beside the program.
constexpr const char* helpEnd =
    "  /?, -?         sama mis --help\n"
    "\n"
    "Täpsem teave on failis README.txt programmi kaustas.\n";
// "/?" is how Windows asks a program for help, and a file name cannot hold '?'.
constexpr bool slashQuestionIsHelp = true;
// What a line that must end with CR LF (a CSV record) is given: LF alone,
// since standard output is a text stream that writes each LF as CR LF.
constexpr const char* crLf = "\n";

constexpr int standardOutput = 1;
constexpr int standardError = 2;
constexpr int standardInput = 0;

inline int openForReading(const Arg* path) { return _wopen(path, _O_RDONLY | _O_BINARY); }

// The data file's line rules are the program's own, so standard input is read
// as bytes too, not through the C runtime's text mode. -1 when the program was
// started without a standard input: the C runtime then has no handle for it,
// or one that names nothing, whose type cannot be told.
inline int standardInputForReading() {
    const std::intptr_t handle = _get_osfhandle(standardInput);
    if (handle == -1 || handle == -2) {
        return -1;
    }
    SetLastError(NO_ERROR);
    if (GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_UNKNOWN &&
        GetLastError() != NO_ERROR) {
        return -1;
    }
    _setmode(standardInput, _O_BINARY);
    return standardInput;
}

// A file whose lines must end with LF alone (the data file --fix writes):
// written as bytes, not through the C runtime's text mode.
inline void writeAsBytes(int fd) { _setmode(fd, _O_BINARY); }

inline bool isDirectory(int fd) {
    struct _stat64 st;
    return _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFDIR;
}

// Standard output stays a text stream, so each LF goes out as CR LF.
[[nodiscard]] inline long readSome(int fd, char* buffer, std::size_t size) {
    return _read(fd, buffer, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
[[nodiscard]] inline long writeSome(int fd, const char* data, std::size_t size) {
    return _write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
[[nodiscard]] inline bool closeFile(int fd) { return _close(fd) == 0; }

// The C runtime's descriptors never answer EAGAIN.
inline bool waitUntilWritable(int) { return false; }
inline bool waitUntilReadable(int) { return false; }

// A console shows bytes in its own code page (437, 850, 775, ...), which is
// not the UTF-8 the data files and the program's own messages are written in;
// it takes UTF-16 whatever its code page. The console's handle, or nullptr
// when the descriptor is a file or a pipe, which keep their bytes. Asking is a
// round trip to the console host, and it is asked before every line a console
// is written, so the answer is kept: a descriptor does not change its kind.
inline HANDLE consoleOf(int fd) {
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

inline bool isConsole(int fd) { return consoleOf(fd) != nullptr; }
// A person reads a console as it comes, so it gets each line as it is made.
inline bool isInteractive(int fd) { return isConsole(fd); }

// Valid UTF-8 as UTF-16, each LF as CR LF as the text stream would have it, in
// pieces of 8 KiB, which any console takes in one call.
inline bool writeConsole(int fd, const char* data, std::size_t size) {
    const HANDLE console = consoleOf(fd);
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

// Memory for data that grows large (the country list), in blocks of a
// multiple of hugePage bytes: from the heap, as any other.
constexpr std::size_t hugePage = std::size_t{1} << 21;

struct LargeBlock {
    char* data;
};

inline LargeBlock allocateLarge(std::size_t size) { return {new char[size]}; }
inline void freeLarge(LargeBlock block, std::size_t) { delete[] block.data; }

// The first unit of an environment variable's value, or -1 when it is not set.
// Windows' narrow environment is the wide one converted to the ANSI code page
// with best-fit substitution (a fullwidth two becomes '2'), so it is read wide.
inline int firstCharOfEnvironment(const char* name) {
    std::wstring wide(name, name + std::char_traits<char>::length(name));
    const wchar_t* value = _wgetenv(wide.c_str());
    return value == nullptr ? -1 : static_cast<int>(value[0]);
}

// An argument as UTF-8, the text a message names it by.
inline std::string argumentText(const Arg* arg) {
    std::string utf8;
    const int size = WideCharToMultiByte(CP_UTF8, 0, arg, -1, nullptr, 0, nullptr, nullptr);
    if (size > 1) {
        utf8.resize(static_cast<std::size_t>(size));
        WideCharToMultiByte(CP_UTF8, 0, arg, -1, &utf8[0], size, nullptr, nullptr);
        utf8.pop_back();  // the terminating NUL
    }
    return utf8;
}

// -o's file, written whole or not at all, as an editor saves one: a new file
// in the target's folder, so that the move that puts it in the target's place
// stays on one volume and replaces the target at once. A target that is no
// file on a disk (NUL, a console, a named pipe) is written as it is.
struct Replacement {
    int fd = -1;
    std::wstring temporary;  // empty when the target is written directly
    std::wstring target;
};

// The temporary file's name, for the console's Ctrl-C and Ctrl-Break handler,
// which runs on a thread of its own while the program writes: written once,
// before the flag says that the file exists, and never freed, so that the
// handler cannot read it while the program lets it go.
inline wchar_t temporaryName[32768];
inline std::atomic<bool> temporaryToRemove{false};

// The temporary file removed; then the next handler, the default one, ends
// the run as it would have. The file is open, but shared for deletion: it
// goes when the program's handle to it closes, as the program ends.
inline BOOL WINAPI removeTemporaryOnBreak(DWORD) {
    if (temporaryToRemove.load()) {
        (void)DeleteFileW(temporaryName);
    }
    return FALSE;
}

// A handle as a descriptor of the C runtime's, a text stream as standard
// output is; -1 (and the handle closed) when it cannot be one.
inline int descriptorOf(HANDLE handle) {
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_WRONLY | _O_TEXT);
    if (fd < 0) {
        CloseHandle(handle);
    }
    return fd;
}

// The path of the file that `handle` has open, every link on the way to it
// followed, in the long form (\\?\C:\...) that takes any length; `path`
// where the system cannot say.
inline std::wstring finalPathOf(HANDLE handle, const std::wstring& path) {
    std::wstring name(MAX_PATH, L'\0');
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, &name[0], static_cast<DWORD>(name.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) {
            return path;
        }
        if (length < name.size()) {
            name.resize(length);
            return name;
        }
        name.assign(length, L'\0');  // too short: `length` counts the NUL too
    }
    return path;
}

// -o's file opened: FILE itself where it is no file on a disk, else a new file
// beside it, in a name of fixed length (".tihedus-" and six hexadecimal
// digits), so that any name FILE may have leaves room for it. FILE is opened
// for writing first, and left alone where it cannot be (read-only, a folder,
// held by another program), as > would leave it. False when there is nothing
// to write to, or the folder takes no new file.
inline bool openOutputFile(const Arg* path, Replacement& r) {
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE existing = CreateFileW(path, GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (existing == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_FILE_NOT_FOUND) {
            return false;
        }
    } else if (GetFileType(existing) != FILE_TYPE_DISK) {
        r.fd = descriptorOf(existing);
        return r.fd >= 0;
    }
    r.target = path;
    if (existing != INVALID_HANDLE_VALUE) {
        // CreateFileW followed any symbolic link or junction on the way; the
        // file it reached is the one replaced, in its own folder, so that a
        // link stays a link and points at the new text.
        r.target = finalPathOf(existing, r.target);
        CloseHandle(existing);
    }
    const std::size_t slash = r.target.find_last_of(L"\\/");
    const std::wstring folder = r.target.substr(0, slash == std::wstring::npos ? 0 : slash + 1);
    static constexpr wchar_t hex[] = L"0123456789abcdef";
    unsigned long long seed =
        GetTickCount64() ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        std::wstring name = folder + L".tihedus-";
        for (int i = 0; i < 6; ++i) {
            name += hex[(seed >> (60 - 4 * i)) & 15];
        }
        const HANDLE created = CreateFileW(name.c_str(), GENERIC_WRITE, share, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (created == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) {
                continue;
            }
            return false;
        }
        r.temporary = name;
        if (!temporaryToRemove.load() && name.size() < std::size(temporaryName)) {
            std::copy(name.begin(), name.end(), temporaryName);
            temporaryName[name.size()] = L'\0';
            temporaryToRemove.store(true);
            (void)SetConsoleCtrlHandler(removeTemporaryOnBreak, TRUE);
        }
        r.fd = descriptorOf(created);
        if (r.fd < 0) {
            temporaryToRemove.store(false);
            (void)DeleteFileW(r.temporary.c_str());
            r.temporary.clear();
            return false;
        }
        return true;
    }
    return false;
}

[[nodiscard]] inline bool syncFile(int fd) { return _commit(fd) == 0; }

[[nodiscard]] inline bool commitReplacement(const Replacement& r) {
    if (!MoveFileExW(r.temporary.c_str(), r.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return false;
    }
    temporaryToRemove.store(false);
    return true;
}

inline void abandonReplacement(Replacement& r) {
    if (r.fd >= 0) {
        (void)_close(r.fd);
    }
    temporaryToRemove.store(false);
    (void)_wunlink(r.temporary.c_str());
}

// Whether `path` names the file that `fd` has open: the same volume and index.
inline bool sameFile(int fd, const Arg* path) {
    BY_HANDLE_FILE_INFORMATION a, b;
    const auto open = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (open == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(open, &a)) {
        return false;
    }
    const HANDLE named =
        CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (named == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool got = GetFileInformationByHandle(named, &b) != 0;
    CloseHandle(named);
    return got && a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
           a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace os

#endif
