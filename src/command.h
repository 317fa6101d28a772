// The command line: what it asks for, and the texts that say how to ask.
#ifndef TIHEDUS_COMMAND_H
#define TIHEDUS_COMMAND_H

#include <string>
#include <string_view>
#include <utility>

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
    "  -c, --check    kontrollib andmefaili ja väljastab aruande asemel leitud vead\n"
    "  -f, --format=VORMING\n"
    "                 aruande vorming: text (vaikimisi), csv, json või html\n"
    "  --max-errors=N kontroll ei näita pärast N viga enam ridu (vaikimisi 50;\n"
    "                 0: piiranguta); viimane rida loeb kõik kokku\n"
    "  -h, --help     näitab seda abiteksti ja lõpetab töö\n"
    "  -V, --version  näitab programmi versiooni ja lõpetab töö\n"
    "  --             lõpetab võtmete loetelu: järgmine argument on FAIL\n"
    "                 ka siis, kui see algab märgiga -\n";

// The report's forms: the text a person reads, and those other programs read.
enum class Form { text, csv, json, html };

struct Command {
    // What is done: the first two with the file, the others without it.
    enum Action { report, check, help, version, usageError } action = report;
    Form form = Form::text;
    // With --check, the errors listed before no more lines are (0: no
    // limit), as Clang's -ferror-limit; the sum counts them all.
    std::size_t maxErrors = 50;
    const os::Arg* file = os::defaultDataFile;  // nullptr: standard input
    std::string error;                          // for usageError, without the program's name
};

constexpr const char* formNames[] = {"text", "csv", "json", "html"};
constexpr const char* formName(Form form) { return formNames[static_cast<int>(form)]; }

// The form a --format value names, or false with `error` saying so.
inline bool formNamed(const std::string& name, Form& form, std::string& error) {
    for (int i = 0; i < 4; ++i) {
        if (name == formNames[i]) {
            form = static_cast<Form>(i);
            return true;
        }
    }
    error = "tundmatu vorming " + shown::quoted(name) + "; vormingud on text, csv, json ja html";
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

// What one short option, the character `c`, asks for; 'f' takes a value.
inline Command::Action shortOption(os::Arg c) {
    if (c == 'c' || c == 'f') {
        return Command::check;  // chooses how the file is read, and goes on
    }
    if (c == 'h' || (os::slashQuestionIsHelp && c == '?')) {
        return Command::help;
    }
    if (c == 'V') {
        return Command::version;
    }
    return Command::usageError;
}

// The long options. Only --format takes a value.
struct LongOption {
    const char* name;
    Command::Action action;
    bool takesValue;
};
constexpr LongOption longOptions[] = {{"check", Command::check, false},
                                      {"format", Command::report, true},
                                      {"help", Command::help, false},
                                      {"max-errors", Command::report, true},
                                      {"version", Command::version, false}};

// A --max-errors value: a whole number, 0 or more; false with `error` saying so.
inline bool countNamed(const std::string& text, std::size_t& count, std::string& error) {
    std::size_t n = 0;
    bool ok = !text.empty() && text.size() <= 9;
    for (const char c : text) {
        ok = ok && c >= '0' && c <= '9';
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (!ok) {
        error = "võtme --max-errors väärtus " + shown::quoted(text) + " pole täisarv";
        return false;
    }
    count = n;
    return true;
}

// The long option `arg` names, with its "--": its name may be any start of an
// option's name, as getopt_long takes it, so long as it names one option
// alone. Null, with `error` saying why, where it names none or several.
inline const LongOption* longOption(const os::Arg* arg, std::string& error) {
    const os::Arg* const name = arg + 2;
    const LongOption* found = nullptr;
    int named = 0;
    for (const LongOption& option : longOptions) {
        if (matches(name, option.name, true, '=')) {
            found = &option;
            ++named;
        }
    }
    if (named != 1) {
        error = "tundmatu võti: " + shown::name(os::argumentText(arg));
        return nullptr;
    }
    return found;
}

// The text after the first '=' in `arg`, which has one.
inline std::string valueAfterEquals(const os::Arg* arg) {
    const std::string text = os::argumentText(arg);
    return text.substr(text.find('=') + 1);
}

// tihedus [-c | --check] [-f FORM | --format=FORM] [-h | --help | -V |
// --version] [--] [FILE], as getopt_long reads it: options are taken in order
// wherever they stand, until "--"; short ones may be grouped (-cV), a short
// option's value may follow it in the same argument (-fcsv) or be the next
// one, a long one's after '=' or as the next argument; and the first option
// that ends the program (an unknown one, --help, --version, a value missing
// or wrong) decides. --check and --format only choose what is done with the
// file, and the two cannot go together. On Windows /? and -? ask for help too.
inline Command parseCommand(int argc, os::Arg** argv) {
    Command command;
    bool options = true;
    bool check = false;
    int files = 0;
    const auto fail = [&command](std::string error) {
        command.action = Command::usageError;
        command.error = std::move(error);
        return command;
    };
    // The value of an option that takes one: the rest of its argument, or
    // else the next argument, whatever it is.
    const auto valueFor = [&](const std::string* inArg, int& i, const std::string& option) {
        std::string value;
        if (inArg != nullptr) {
            value = *inArg;
        } else if (i + 1 < argc) {
            value = os::argumentText(argv[++i]);
        } else {
            command.error = "võti " + option + " vajab väärtust";
            return false;
        }
        return option == "--max-errors" ? countNamed(value, command.maxErrors, command.error)
                                        : formNamed(value, command.form, command.error);
    };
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
                const LongOption* option = longOption(arg, command.error);
                if (option == nullptr) {
                    return fail(command.error);
                }
                const bool hasValue = !matches(arg + 2, option->name, true);  // the name, then '='
                if (hasValue && !option->takesValue) {
                    return fail(std::string("võti --") + option->name + " ei võta väärtust");
                }
                if (option->takesValue) {
                    const std::string value = hasValue ? valueAfterEquals(arg) : std::string();
                    if (!valueFor(hasValue ? &value : nullptr, i,
                                  std::string("--") + option->name)) {
                        return fail(command.error);
                    }
                    continue;
                }
                if (option->action != Command::check) {
                    command.action = option->action;
                    return command;
                }
                check = true;
                continue;
            }
            for (const os::Arg* c = arg + 1; *c != 0; ++c) {
                const Command::Action action = shortOption(*c);
                if (action == Command::usageError) {
                    const os::Arg option[] = {'-', *c, 0};
                    return fail("tundmatu võti: " + shown::name(os::argumentText(option)));
                }
                if (action != Command::check) {
                    command.action = action;
                    return command;
                }
                if (*c == 'f') {
                    const std::string rest = c[1] != 0 ? os::argumentText(c + 1) : std::string();
                    if (!valueFor(c[1] != 0 ? &rest : nullptr, i, "-f")) {
                        return fail(command.error);
                    }
                    break;
                }
                check = true;
            }
            continue;
        }
        if (++files == 2) {
            command.error = "üleliigne fail: " + shown::name(os::argumentText(arg));
        }
        command.file = matches(arg, "-") ? nullptr : arg;
    }
    if (files > 1) {
        command.action = Command::usageError;
        return command;
    }
    if (check && command.form != Form::text) {
        return fail("võtmed --check ja --format=" + std::string(formName(command.form)) +
                    " ei käi kokku");
    }
    command.action = check ? Command::check : Command::report;
    return command;
}

// How many exponent digits at least: two when PRINTF_EXPONENT_DIGITS begins with
// 0, 1 or 2, as the C runtime the report was first made with reads it, else three.
inline int exponentDigitsSetting() {
    const int first = os::firstCharOfEnvironment("PRINTF_EXPONENT_DIGITS");
    return first >= '0' && first <= '2' ? 2 : 3;
}

#endif
