#!/usr/bin/env python3
"""The command line as getopt_long reads it: options, files, usage errors,
the help text and its ways of being asked for, and a file named in any
alphabet."""

import os
import shutil
import sys

import blackbox
import model
from blackbox import case, record


USAGE = blackbox.USAGE_LINE.encode()

# The help text, word for word (FIXED: the data file's fixed path), and its
# end on each host: a changed line fails command.command-line, in the quick
# loop, as the texts' examples hold the words they show.
HELP = """Väljastab FAILis loetletud riikide rahvastikutiheduse, kõigi riikide keskmise
tiheduse ja iga riigi tiheduse kõrvalekalde sellest keskmisest.

Kui FAILi pole antud, loeb programm andmefaili FIXED,
mis asub töökaustast kaks taset kõrgemal. Kui FAIL on -, loeb programm
standardsisendit.

  -c, --check    kontrollib andmefaili ja väljastab aruande asemel vead,
                 hoiatused ja märkused
  -f, --format=VORMING
                 aruande vorming: text (vaikimisi), csv, json, jsonl või html
  --fix          kirjutab FAILi riigid andmefaili paigutuses, nii et aruanne
                 loeb neid nii, nagu mõeldud; ümardused ja vead väljastab
                 kontrolli kujul standardveaväljundisse
  --max-errors=N kontroll ja parandus ei näita pärast N viga enam teateid
                 (vaikimisi 50; 0: piiranguta); viimane rida loeb kõik kokku
  -o, --output=VÄLJUNDFAIL
                 kirjutab väljundi standardväljundi asemel faili VÄLJUNDFAIL,
                 tervikuna või üldse mitte
  -h, --help     näitab seda abiteksti ja lõpetab töö
  -V, --version  näitab programmi versiooni ja lõpetab töö
  --             lõpetab võtmete loetelu: järgmine argument on FAIL
                 ka siis, kui see algab märgiga -
"""
HELP_END_POSIX = """
Täielik juhend: „man tihedus“ (inglise keeles) või
„LC_ALL=C.UTF-8 man -L et tihedus“ (eesti keeles).
"""
HELP_END_WINDOWS = """  /?, -?         sama mis --help

Täpsem teave on failis README.txt programmi kaustas.
"""


def usage_error(message):
    return blackbox.usage_error(message).encode()


@case
def command_line(host):
    """A FILE named on the command line is reported instead of the fixed path,
    byte for byte as that path would give it; "-" is standard input; --help and
    --version answer on standard output; anything else the program does not
    know is a usage error (status 2) on standard error that reads no file. A
    decoy data file lies at the fixed path wherever a FILE is named, so that
    reading the wrong one shows."""
    data = b"<riigid>\n" + record(b"Saksamaa", b"82,1", b"357") + record(b"Eesti", b"1,3", b"45") + b"</riigid>\n"
    decoy = b"<riigid>\n" + record(b"Vale", b"1,0", b"1") + b"</riigid>\n"
    report, _ = model.report(data)
    not_opened = "Faili ei saa avada!\n".encode()
    version = ("tihedus %s\n" % host.version).encode()
    fixed = "..\\..\\EuroopaRiigid.xml" if host.windows else "../../EuroopaRiigid.xml"
    # name: (arguments, decoy at the fixed path, how standard input is fed, stdout, stderr, status);
    # "{abs}" stands for the scratch folder's absolute path. `help` is checked for its parts below.
    rows = {
        "relative FILE": (["../../data/minu riigid.xml"], True, None, report, b"", 0),
        "absolute FILE, nothing at the fixed path": (["{abs}/data/minu riigid.xml"], False, None, report, b"", 0),
        "- from a file": (["-"], True, "file", report, b"", 0),
        "- from a pipe": (["-"], True, "pipe", report, b"", 0),
        "-- before a name that starts with -": (["--", "-riigid.xml"], True, None, report, b"", 0),
        "missing FILE": (["puudub.xml"], True, None, not_opened, b"", 1),
        "FILE a directory": (["../../data"], True, None, not_opened, b"", 1),
        "two FILEs": (["../../data/minu riigid.xml", "puudub.xml"], True, None, b"",
                      usage_error("üleliigne fail: puudub.xml"), 2),
        "--max-errors at its largest": (["--max-errors=999999999", "../../data/minu riigid.xml"], True, None,
                                        report, b"", 0),
    }
    # A --max-errors that is not a count of at most nine digits without a sign;
    # the message gives the range and quotes the value as it was given.
    for value in ["-1", "+5", "1234567890", "1x", "x"]:
        rows["--max-errors=" + value] = (["--max-errors=" + value, "../../data/minu riigid.xml"], True, None, b"",
                                         usage_error("võtme --max-errors väärtus peab olema täisarv 0 kuni "
                                                     "999999999 (märgita), mitte „%s“" % value), 2)
    # Options as getopt_long takes them: grouped short ones, of which the first
    # decides; any start of a long one's name; "/?" and "-?" for help on Windows,
    # where a file name cannot hold '?', and elsewhere a file and an unknown option.
    for args, answer in [(["--help"], "help"), (["-h"], "help"), (["--hel"], "help"), (["--h"], "help"),
                         (["-hV"], "help"), (["-hx"], "help"), (["-Vh"], "version"), (["--vers"], "version"),
                         (["--v"], "version"), (["-V"], "version"), (["--version"], "version"),
                         (["../../data/minu riigid.xml", "--version"], "version"),
                         (["--bogus"], "--bogus"), (["--helpx"], "--helpx"), (["--bogus=1"], "--bogus=1"),
                         (["--help=1"], "=help"), (["--hel="], "=help"), (["--vers=x"], "=version"),
                         (["--=x"], "--=x"),
                         (["---help"], "---help"), (["-x", "../../data/minu riigid.xml"], "-x"),
                         (["-xh"], "-x"),
                         (["/?"], "help" if host.windows else "not opened"),
                         (["-?"], "help" if host.windows else "-?")]:
        if answer == "help":
            rows[" ".join(args)] = (args, True, None, "help", b"", 0)
        elif answer == "version":
            rows[" ".join(args)] = (args, True, None, version, b"", 0)
        elif answer == "not opened":
            rows[" ".join(args)] = (args, True, None, not_opened, b"", 1)
        elif answer.startswith("="):
            rows[" ".join(args)] = (args, True, None, b"",
                                    usage_error("võti --%s ei võta väärtust" % answer[1:]), 2)
        else:
            rows[" ".join(args)] = (args, True, None, b"", usage_error("tundmatu võti: " + answer), 2)
    helps = []
    for what, (args, with_decoy, stdin, stdout, stderr, status) in rows.items():
        with blackbox.laid_out(host, decoy if with_decoy else None) as (scratch, workdir, environment):
            os.mkdir(os.path.join(scratch, "data"))
            for name in ["minu riigid.xml", "-riigid.xml"]:
                with open(os.path.join(scratch, "data", name), "wb") as f:
                    f.write(data)
            shutil.copy(os.path.join(scratch, "data", "-riigid.xml"), workdir)
            result = blackbox.run_there(
                host, workdir, environment, [a.replace("{abs}", scratch) for a in args],
                stdin_path=os.path.join(scratch, "data", "minu riigid.xml") if stdin == "file" else None,
                feed=data if stdin == "pipe" else None, timeout=60)
        if stdout == "help":
            helps.append(result.stdout)
            shown = result.stdout.replace(b"\r\n", b"\n") if host.windows else result.stdout
            help_text = (USAGE.decode() + HELP.replace("FIXED", fixed)
                         + (HELP_END_WINDOWS if host.windows else HELP_END_POSIX)).encode()
            # Phrases that read wrongly to an Estonian reader.
            stumbles = [p for p in ["loeb tihedus", "kaks kausta", "seda abi ja", "ka kui"] if p.encode() in shown]
            # An 80-column terminal shows each line whole, with room to spare.
            wide = [line for line in shown.decode().split("\n") if len(line) > 77]
            if shown != help_text or stumbles or wide or result.status != 0 or result.stderr:
                return "%s: status %d, stderr %r, has %r, lines over 77 columns %r, help:\n%s" % (
                    what, result.status, result.stderr, stumbles, wide,
                    blackbox.describe_difference("the help", help_text, shown))
            continue
        problems = blackbox.check(result, host.text(stdout), status, host.text(stderr))
        if problems:
            return "%s, %r:\n%s" % (what, args, problems)
    if any(h != helps[0] for h in helps):
        return "the ways of asking for help do not all give the same text"
    return ""


@case
def closed_standard_input(host):
    """"-" with standard input closed is a file that cannot be opened:
    Faili ei saa avada!, status 1, and the decoy at the fixed path unread."""
    if host.emulator:
        # Wine opens files of its own as it starts, and the first takes the free
        # descriptor 0: the program is handed that file as its standard input.
        print("skipped under an emulator, which takes the closed descriptor for itself")
        return None
    decoy = b"<riigid>\n" + record(b"Vale", b"1,0", b"1") + b"</riigid>\n"
    with blackbox.laid_out(host, decoy) as (scratch, workdir, environment):
        result = blackbox.run_there(host, workdir, environment, ["-"], preexec_fn=lambda: os.close(0), timeout=60)
    return blackbox.check(result, host.text("Faili ei saa avada!\n".encode()), 1)


@case
def wide_file_name(host):
    """A FILE whose name lies outside Windows' ANSI code page (Greek here) is
    read by its own name: on Windows the program takes its arguments as UTF-16."""
    name = "Ελλάδα.xml"
    data = b"<riigid>\n" + record("Kreeka".encode(), b"10,4", b"132") + b"</riigid>\n"
    expected, status = model.report(data)
    with blackbox.laid_out(host, None, env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}) as (scratch, workdir, env):
        try:
            with open(os.path.join(workdir, name), "wb") as f:
                f.write(data)
        except (OSError, UnicodeEncodeError) as e:
            print("skipped: this file system cannot hold the name %r (%s)" % (name, e))
            return None
        result = blackbox.run_there(host, workdir, env, [name], timeout=60)
    return blackbox.check(result, host.text(expected), status)


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
