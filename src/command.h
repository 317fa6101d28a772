// The command line: what it asks for, and the texts that say how to ask.
#ifndef TIHEDUS_COMMAND_H
#define TIHEDUS_COMMAND_H

#include <string>

#include "os.h"

const char usageLine[] = "Kasutamine: tihedus [VÕTI]... [FAIL]\n";

// After a usage error: where to read how the program is used.
const char usageHint[] = "Lisateavet annab käsk „tihedus --help“.\n";

const char helpText[] =
    "Väljastab FAILis loetletud riikide rahvastikutiheduse, kõigi riikide keskmise\n"
    "tiheduse ja iga riigi tiheduse kõrvalekalde sellest keskmisest.\n"
    "\n"
    "Kui FAILi pole antud, loeb programm andmefaili " TIHEDUS_DATA_FILE
    ",\n"
    "mis asub töökaustast kaks taset kõrgemal. Kui FAIL on -, loeb programm\n"
    "standardsisendit.\n"
    "\n"
    "  -c, --check    kontrollib andmefaili ja väljastab aruande asemel leitud vead\n"
    "  -h, --help     näitab seda abiteksti ja lõpetab töö\n"
    "  -V, --version  näitab programmi versiooni ja lõpetab töö\n"
    "  --             lõpetab võtmete loetelu: järgmine argument on FAIL\n"
    "                 ka siis, kui see algab märgiga -\n";

struct Command {
    // What is done: the first two with the file, the others without it.
    enum Action { report, check, help, version, usageError } action = report;
    const os::Arg* file = os::defaultDataFile;  // nullptr: standard input
    std::string error;                          // for usageError, without the program's name
};

// Whether `arg`, up to its end or to `stop`, is the ASCII text `ascii`, or
// with `prefix`, begins it.
inline bool matches(const os::Arg* arg, const char* ascii, bool prefix = false, os::Arg stop = 0) {
    for (; *arg != 0 && *arg != stop; ++arg, ++ascii) {
        if (*ascii == '\0' || *arg != static_cast<os::Arg>(*ascii)) {
            return false;
        }
    }
    return prefix || *ascii == '\0';
}

// What one short option, the character `c`, asks for.
inline Command::Action shortOption(os::Arg c) {
    if (c == 'c') {
        return Command::check;
    }
    if (c == 'h' || (os::slashQuestionIsHelp && c == '?')) {
        return Command::help;
    }
    if (c == 'V') {
        return Command::version;
    }
    return Command::usageError;
}

// What a long option asks for: `arg` with its "--", and a value after '=' if
// it has one. Its name may be any start of an option's name, as getopt_long
// takes it, so long as it names one option alone; none of them takes a value.
// For a usage error, `error` says which.
inline Command::Action longOption(const os::Arg* arg, std::string& error) {
    struct Long {
        const char* name;
        Command::Action action;
    };
    static constexpr Long options[] = {
        {"check", Command::check}, {"help", Command::help}, {"version", Command::version}};
    const os::Arg* const name = arg + 2;
    const Long* found = nullptr;
    int named = 0;
    for (const Long& option : options) {
        if (matches(name, option.name, true, '=')) {
            found = &option;
            ++named;
        }
    }
    if (named != 1) {
        error = "tundmatu võti: " + os::argumentText(arg);
        return Command::usageError;
    }
    if (!matches(name, found->name, true)) {  // the name, then '='
        error = std::string("võti --") + found->name + " ei võta väärtust";
        return Command::usageError;
    }
    return found->action;
}

// tihedus [-c | --check] [-h | --help | -V | --version] [--] [FILE], as
// getopt_long reads it: options are taken in order wherever they stand,
// until "--"; short ones may be grouped (-cV), and the first option that ends
// the program (an unknown one, --help, --version) decides. --check only
// chooses what is done with the file. On Windows /? and -? ask for help too.
inline Command parseCommand(int argc, os::Arg** argv) {
    Command command;
    bool options = true;
    int files = 0;
    for (int i = 1; i < argc; ++i) {
        const os::Arg* arg = argv[i];
        if (options && os::slashQuestionIsHelp && matches(arg, "/?")) {
            command.action = Command::help;
            return command;
        }
        if (options && arg[0] == '-' && arg[1] != 0) {
            if (matches(arg, "--")) {
                options = false;
                continue;
            }
            if (arg[1] == '-') {
                const Command::Action action = longOption(arg, command.error);
                if (action != Command::check) {
                    command.action = action;
                    return command;
                }
                command.action = action;
                continue;
            }
            for (const os::Arg* c = arg + 1; *c != 0; ++c) {
                const Command::Action action = shortOption(*c);
                if (action != Command::check) {
                    command.action = action;
                    if (action == Command::usageError) {
                        const os::Arg option[] = {'-', *c, 0};
                        command.error = "tundmatu võti: " + os::argumentText(option);
                    }
                    return command;
                }
                command.action = action;
            }
            continue;
        }
        if (++files == 2) {
            command.error = "üleliigne fail: " + os::argumentText(arg);
        }
        command.file = matches(arg, "-") ? nullptr : arg;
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
