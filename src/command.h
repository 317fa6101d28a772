// The command line: what it asks for, and the texts that say how to ask.
#ifndef TIHEDUS_COMMAND_H
#define TIHEDUS_COMMAND_H

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "forms/form.h"
#include "os/os.h"
#include "text/shown.h"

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
    "  -c, --check    kontrollib andmefaili ja väljastab aruande asemel vead,\n"
    "                 hoiatused ja märkused\n"
    "  -f, --format=VORMING\n"
    "                 aruande vorming: text (vaikimisi), csv, json, jsonl või html\n"
    "  --fix          kirjutab FAILi riigid andmefaili paigutuses, nii et aruanne\n"
    "                 loeb neid nii, nagu mõeldud; ümardused ja vead väljastab\n"
    "                 kontrolli kujul standardveaväljundisse\n"
    "  --max-errors=N kontroll ja parandus ei näita pärast N viga enam teateid\n"
    "                 (vaikimisi 50; 0: piiranguta); viimane rida loeb kõik kokku\n"
    "  -o, --output=VÄLJUNDFAIL\n"
    "                 kirjutab väljundi standardväljundi asemel faili VÄLJUNDFAIL,\n"
    "                 tervikuna või üldse mitte\n"
    "  -h, --help     näitab seda abiteksti ja lõpetab töö\n"
    "  -V, --version  näitab programmi versiooni ja lõpetab töö\n"
    "  --             lõpetab võtmete loetelu: järgmine argument on FAIL\n"
    "                 ka siis, kui see algab märgiga -\n";

struct Command {
    // What is done: the first two with the file, the others without it.
    enum Action { report, check, fix, help, version, usageError } action = report;
    Form form = Form::text;
    // With --check, the errors listed before no more lines are (0: no
    // limit), as Clang's -ferror-limit; the sum counts them all.
    std::size_t maxErrors = 50;
    const os::Arg* file = os::defaultDataFile;  // nullptr: standard input
    // With -o, where the output goes, written whole or not at all; nullptr
    // (and "-"): standard output.
    const os::Arg* output = nullptr;
    std::string error;  // for usageError, without the program's name
    // What was asked, whatever the last of them made `action`: --fix goes
    // with neither --check nor --format.
    bool checkGiven = false;
    bool fixGiven = false;
    bool formGiven = false;
};

// Whether `text` is the lower-case ASCII `name` in any case: "CSV" is csv.
inline bool namesIgnoringCase(const std::string& text, const char* name) {
    std::size_t i = 0;
    for (; i < text.size() && name[i] != '\0'; ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != name[i]) {
            return false;
        }
    }
    return i == text.size() && name[i] == '\0';
}

// The form a --format value names, in any case, or false with `error` saying
// so and naming every form ("text, csv, json, jsonl ja html").
inline bool formNamed(const std::string& name, Form& form, std::string& error) {
    for (std::size_t i = 0; i < formCount; ++i) {
        if (namesIgnoringCase(name, formNames[i])) {
            form = static_cast<Form>(i);
            return true;
        }
    }
    error = "tundmatu vorming " + shown::quoted(name) + "; võimalikud vormingud on ";
    for (std::size_t i = 0; i < formCount; ++i) {
        error += formNames[i];
        error += i + 2 < formCount ? ", " : i + 2 == formCount ? " ja " : "";
    }
    return false;
}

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

// A --max-errors value: a whole number of at most nine digits, no sign; false
// with `error` saying what it must be.
inline bool countNamed(const std::string& text, std::size_t& count, std::string& error) {
    std::size_t n = 0;
    bool ok = !text.empty() && text.size() <= 9;
    for (const char c : text) {
        ok = ok && c >= '0' && c <= '9';
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!ok) {
        // The range says why -1 and 1234567890 are refused, and "märgita" why +5 is.
        error = "võtme --max-errors väärtus peab olema täisarv 0 kuni 999999999 (märgita), mitte " +
                shown::quoted(text);
        return false;
    }
    count = n;
    return true;
}

// A usage error ends the reading of the command line, `command.error` saying
// what it is: false, for "do not go on".
inline bool refused(Command& command) {
    command.action = Command::usageError;
    return false;
}
inline bool refused(Command& command, std::string error) {
    command.error = std::move(error);
    return refused(command);
}

// What an option does, given its value as text (empty for one that takes
// none) and as the argument holds it (a file's name, which on Windows only
// the wide form spells whole): true to go on reading the command line; false
// where the option ends it (help, version) or its value is refused,
// `command.action` then saying which.
using OptionEffect = bool (*)(Command& command, const std::string& value, const os::Arg* raw);

// Every option, as getopt_long's table has them: a long name, a short letter
// (0: none), whether it takes a value, and what it does. An option is one row.
struct Option {
    const char* name;
    char letter;
    bool takesValue;
    OptionEffect effect;
};
inline constexpr Option optionTable[] = {
    {"check", 'c', false,
     [](Command& command, const std::string&, const os::Arg*) {
         command.action = Command::check;
         command.checkGiven = true;
         return true;
     }},
    {"fix", 0, false,
     [](Command& command, const std::string&, const os::Arg*) {
         command.action = Command::fix;
         command.fixGiven = true;
         return true;
     }},
    {"format", 'f', true,
     [](Command& command, const std::string& value, const os::Arg*) {
         command.formGiven = true;
         return formNamed(value, command.form, command.error) || refused(command);
     }},
    {"help", 'h', false,
     [](Command& command, const std::string&, const os::Arg*) {
         command.action = Command::help;
         return false;
     }},
    {"max-errors", 0, true,
     [](Command& command, const std::string& value, const os::Arg*) {
         return countNamed(value, command.maxErrors, command.error) || refused(command);
     }},
    {"output", 'o', true,
     [](Command& command, const std::string&, const os::Arg* raw) {
         command.output = raw;
         return true;
     }},
    {"version", 'V', false,
     [](Command& command, const std::string&, const os::Arg*) {
         command.action = Command::version;
         return false;
     }},
};

// The option whose short letter is `c`, or null; on Windows '?' is help's too.
inline const Option* shortOption(os::Arg c) {
    if (os::slashQuestionIsHelp && c == '?') {
        c = 'h';
    }
    for (const Option& option : optionTable) {
        if (option.letter != 0 && c == static_cast<os::Arg>(option.letter)) {
            return &option;
        }
    }
    return nullptr;
}

// The long option `arg` names, with its "--": its name may be any start of an
// option's name, as getopt_long takes it, so long as it names one option
// alone. Null where it names none or several.
inline const Option* longOption(const os::Arg* arg) {
    const Option* found = nullptr;
    int named = 0;
    for (const Option& option : optionTable) {
        if (matches(arg + 2, option.name, true, '=')) {
            found = &option;
            ++named;
        }
    }
    return named == 1 ? found : nullptr;
}

// The options a long option's start names where it names more than one, as
// getopt_long says it ("--fix või --format"); empty where it names one or
// none.
inline std::string ambiguity(const os::Arg* arg) {
    std::string said;
    if (arg[2] == 0 || arg[2] == '=') {
        return said;  // no name at all is none of them
    }
    int named = 0;
    for (const Option& option : optionTable) {
        if (matches(arg + 2, option.name, true, '=')) {
            said += (named++ == 0 ? "--" : " või --");
            said += option.name;
        }
    }
    return named < 2 ? std::string() : said;
}

// What follows the first '=' in `arg`, which has one.
inline const os::Arg* afterEquals(const os::Arg* arg) {
    while (*arg != '=') {
        ++arg;
    }
    return arg + 1;
}

// The arguments being read, and the one at hand.
struct Arguments {
    int count;
    os::Arg** values;
    int at;
};

// An option's effect with its value: `inArg`, the value written in its own
// argument, or else the next argument, whatever it is. An empty value is no
// value: `spelt` names the option in the message that says one is needed.
inline bool take(const Option& option, const os::Arg* inArg, Arguments& args,
                 const std::string& spelt, Command& command) {
    if (!option.takesValue) {
        return option.effect(command, std::string(), nullptr);
    }
    const os::Arg* raw = inArg;
    if (raw == nullptr && args.at + 1 < args.count) {
        raw = args.values[++args.at];
    }
    if (raw == nullptr || *raw == 0) {
        return refused(command, "võti " + spelt + " vajab väärtust");
    }
    return option.effect(command, os::argumentText(raw), raw);
}

// A long option, "--name" or "--name=value".
inline bool readLong(const os::Arg* arg, Arguments& args, Command& command) {
    const Option* option = longOption(arg);
    if (const std::string several = ambiguity(arg); option == nullptr && !several.empty()) {
        return refused(command, "võti " + shown::name(os::argumentText(arg)) +
                                    " on mitmetähenduslik: " + several);
    }
    if (option == nullptr) {
        return refused(command, "tundmatu võti: " + shown::name(os::argumentText(arg)));
    }
    const std::string spelt = std::string("--") + option->name;
    const bool hasValue = !matches(arg + 2, option->name, true);  // the name, then '='
    if (hasValue && !option->takesValue) {
        return refused(command, "võti " + spelt + " ei võta väärtust");
    }
    return take(*option, hasValue ? afterEquals(arg) : nullptr, args, spelt, command);
}

// One or more short options in one argument ("-c", "-cV", "-fcsv"): one that
// takes a value takes the rest of the argument, if any.
inline bool readShort(const os::Arg* arg, Arguments& args, Command& command) {
    for (const os::Arg* c = arg + 1; *c != 0; ++c) {
        const Option* option = shortOption(*c);
        if (option == nullptr) {
            const os::Arg letter[] = {'-', *c, 0};
            return refused(command, "tundmatu võti: " + shown::name(os::argumentText(letter)));
        }
        const bool hasValue = option->takesValue && c[1] != 0;
        if (!take(*option, hasValue ? c + 1 : nullptr, args, std::string("-") + option->letter,
                  command)) {
            return false;
        }
        if (option->takesValue) {
            break;
        }
    }
    return true;
}

// tihedus [-c | --check | --fix] [-f FORM | --format=FORM] [--max-errors=N]
// [-o OUT | --output=OUT] [-h | --help | -V | --version] [--] [FILE], as
// getopt_long reads it: options are taken in order wherever they stand,
// until "--"; short ones may be grouped (-cV), a short option's value may
// follow it in the same argument (-fcsv) or be the next one, a long one's
// after '=' or as the next argument; and the first option that ends the
// program (an unknown one, --help, --version, a value missing or wrong)
// decides. --check, --fix and --format only choose what is done with the
// file: --check goes with no form but text, --fix with neither. On Windows /? and -? ask for help
// too.
inline Command parseCommand(int argc, os::Arg** argv) {
    Command command;
    Arguments args{argc, argv, 1};
    bool options = true;
    int files = 0;
    for (; args.at < argc; ++args.at) {
        const os::Arg* arg = argv[args.at];
        if (options && os::slashQuestionIsHelp && matches(arg, "/?")) {
            command.action = Command::help;
            return command;
        }
        const bool option = options && arg[0] == '-' && arg[1] != 0;
        if (option && matches(arg, "--")) {
            options = false;
        } else if (option) {
            const bool goOn =
                arg[1] == '-' ? readLong(arg, args, command) : readShort(arg, args, command);
            if (!goOn) {
                return command;
            }
        } else {
            // A second FILE is an error, but an option after it may still end
            // the program first.
            if (++files == 2) {
                command.error = "üleliigne fail: " + shown::name(os::argumentText(arg));
            }
            command.file = matches(arg, "-") ? nullptr : arg;
        }
    }
    if (files > 1) {
        refused(command);
    } else if (command.fixGiven && (command.checkGiven || command.formGiven)) {
        refused(command, std::string("võtmeid --fix ja ") +
                             (command.checkGiven ? "--check" : "--format") +
                             " ei saa koos kasutada");
    } else if (command.action == Command::check && command.form != Form::text) {
        refused(command, "võtmeid --check ja --format=" + std::string(formName(command.form)) +
                             " ei saa koos kasutada");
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
