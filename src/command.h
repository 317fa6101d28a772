// The command line: what it asks for, and the texts that say how to ask.
#ifndef TIHEDUS_COMMAND_H
#define TIHEDUS_COMMAND_H

#include <string>

#include "os.h"

const char usageLine[] = "Kasutamine: tihedus [V\xC3\x95TI]... [FAIL]\n";

const char helpText[] =
    "Tr\xC3\xBCkib FAILis loetletud riikide rahvastikutiheduse, k\xC3\xB5igi riikide keskmise\n"
    "tiheduse ja iga riigi erinevuse sellest keskmisest.\n"
    "\n"
    "Ilma FAILita loeb tihedus faili " TIHEDUS_DATA_FILE
    ", mis on kaks kausta\n"
    "t\xC3\xB6\xC3\xB6kaustast \xC3\xBClalpool. Kui FAIL on -, loeb ta standardsisendit.\n"
    "\n"
    "  -h, --help     n\xC3\xA4itab seda abi ja l\xC3\xB5petab\n"
    "  -V, --version  n\xC3\xA4itab versiooni ja l\xC3\xB5petab\n"
    "  --             l\xC3\xB5petab v\xC3\xB5tmed: j\xC3\xA4rgmine argument on FAIL, ka kui see\n"
    "                 algab m\xC3\xA4rgiga -\n"
    "\n"
    "T\xC3\xA4psemalt: man tihedus\n";

struct Command {
    enum Action { report, help, version, usageError } action = report;
    const os::Arg* file = os::defaultDataFile;  // nullptr: standard input
    std::string error;                          // for usageError, without the program's name
};

inline bool is(const os::Arg* arg, const char* ascii) {
    for (; *ascii != '\0'; ++arg, ++ascii) {
        if (*arg != static_cast<os::Arg>(*ascii)) {
            return false;
        }
    }
    return *arg == 0;
}

// tihedus [-h | --help | -V | --version] [--] [FILE]. Options are taken in
// order wherever they stand, until "--"; the first that ends the program (an
// unknown one, --help, --version) decides.
inline Command parseCommand(int argc, os::Arg** argv) {
    Command command;
    bool options = true;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const os::Arg* arg = argv[i];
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
                command.error = "tundmatu v\xC3\xB5ti: " + os::argumentText(arg);
                return command;
            }
            continue;
        }
        if (++files == 2) {
            command.error = "liiga palju faile: " + os::argumentText(arg);
        }
        command.file = is(arg, "-") ? nullptr : arg;
    }
    if (files > 1) {
        command.action = Command::usageError;
    }
    return command;
}

// How many exponent digits at least: two when PRINTF_EXPONENT_DIGITS begins with
// 0, 1 or 2, as the C runtime the report was first made with reads it, else three.
inline int exponentDigitsSetting() {
    const int first = os::firstCharOfEnvironment("PRINTF_EXPONENT_DIGITS");
    return first >= '0' && first <= '2' ? 2 : 3;
}

#endif
