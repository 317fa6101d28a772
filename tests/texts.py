#!/usr/bin/env python3
"""The texts a reader meets, as text: the Estonian words every text uses
(against the words four reviews flagged) and the README's width."""

import os
import re
import sys

import blackbox
from blackbox import case, record


# Words a native speaker flagged in the Estonian texts, and what the texts say
# instead (doc/glossary-et.md). The third review's E2-E6 and E19 (the check's
# messages) and the page's numbers are not among them yet.
FLAGGED = ["trüki", "kasutusjuhis", "lõpetamise olek", "kokkuvõte", "avarida", "sulgemisrida",
           "standardveas", "erinevus", "Täpsemalt:", "liiga palju faile",
           # the second review
           "C funktsioon", "täisarvuks miljoniteks", "ilma komata", "Või üks järgmistest",
           "ees võivad olla tühikud", "Iga aruande arv", "asemel selle vead", "iga viga eraldi",
           "sest punkt pole koma", "koma ees olevale", "on taandega", "on ilma märgenditeta",
           "on ilma lõpumärgendita", "selle riigi tihedus", ".SH HOIATUSED", "Selleks loo",
           "sisemises neist", "KiB kaupa", "loetakse alates 1", "öeldakse", "alguse tühimärgid",
           "eiratakse, kirjutamine", "koosta näidisfaili", "nii et alla 500", "seega on selle",
           "mis tahes alguseni", "koha kohta", "täpitähtedega", "Igal real on",
           # the third review
           "vahetuses", "loeb need read vastupidi", "ekraaniveerge, milles", "selle kõrval riigid",
           "Sama loetelu", "lehena", "võti, mis väärtust ei võta, või", "piirväärtusega (2147483647)",
           "Arv, mis on pärast ümardamist", "ei käi kokku", "tihedamat riiki", "enam ridu",
           "(aruanne; vaikimisi)", "õpitakse", "teise arvu riike", "tähendab piiranguta",
           "ilma lõpunullide", "ega eksitada ega", "84 700 tuhandeks", "kui seda eraldi öelda",
           "nii et PowerShellist salvesta", "prindib hästi", "kui talle seda öelda", "kõik teated näitab",
           "ega loe XML-i", "ei loe seda riiki", "täisarvuks miljonites", "nagu Clangi võti",
           "märgendi atribuudis on märk", "loetelu ilma lõpureata", "nagu ilmselt mõeldud",
           "selle riigi viimased read",
           # the fourth review
           "ükskõik, milline", "vea liigi", "baidijärjestuse märgi", "baidijärjemärgi", "tema oma märgend",
           "ilma rahvaarvu reata", "\\(em midagi", "ei tööta väärtusega null", "Ta loeb faili",
           "et nende baidid jääksid", "kooditabel"]


# The calque "aruanne loeb N" of the second review, where a number follows
# with no „väärtuseks“.
FLAGGED_PATTERNS = [r"aruanne loeb -?[0-9]",
                    # the third review: the slash for the backslash, and a line read as a value
                    r"(?<!kura)kaldkriips", r"loeb selle rea (nimeks|rahvaarvuks|pindalaks)"]


def estonian_texts(host):
    """Every Estonian text of the program, by where a reader meets it, as text."""
    texts = {}
    # A list with one slip of each kind the check tells, for its messages.
    slips = (b"<riigid>\n" + record(b"A", b"8.5", b"abc") + record(b"B", b"1,25", b"-4") + record(b"C", b"12", b"0")
             + record(b"D", b"1,3 mln", b"45 km") + b"  <riik>\n    <nimi>E</nimi>\n    <pindala>1</pindala>\n"
             + b"\n" + record(b"F", b"", b"") + b"  </riigid>\n" + record(b"G", b"1,0", b"1") + b"  <riik>\n")
    with blackbox.laid_out(host, slips) as (scratch, workdir, environment):
        for args in (["--help"], ["--bogus"], ["--help=x"], ["a", "b"], ["--check"]):
            result = blackbox.run_there(host, workdir, environment, args, timeout=60)
            texts["tihedus " + " ".join(args)] = (result.stdout + result.stderr).decode()
    with open(os.path.join(blackbox.HERE, "..", "doc", "tihedus.et.1"), encoding="utf-8") as f:
        page = f.read()
    # The forms' field names are the data file's words, erinevus among them
    # (in the CSV's header, a field's entry, the idioms' code),
    # and stand in the page as names, not as text.
    texts["doc/tihedus.et.1"] = re.sub(r'^\.B erinevus$|nimi,rahvaarv,pindala,tihedus,erinevus|"erinevus"|'
                                       r'erinevus REAL', "", page,
                                       flags=re.M)
    with open(os.path.join(blackbox.HERE, "..", "doc", "README.txt.in"), encoding="utf-8") as f:
        readme = f.read()
    texts["doc/README.txt.in, in Estonian"] = readme[readme.index("Windowsile\n"):]
    return texts


@case
def estonian_words(host):
    """No Estonian text uses a word the glossary replaced: each text against
    each flagged word, ignoring case."""
    found = ["%s: %r" % (where, word) for where, text in estonian_texts(host).items()
             for word in FLAGGED if word.lower() in text.lower()]
    found += ["%s: %r" % (where, m.group(0)) for where, text in estonian_texts(host).items()
              for pattern in FLAGGED_PATTERNS for m in re.finditer(pattern, text)]
    return "flagged words:\n" + "\n".join(found) if found else ""


@case
def readme_width(host):
    """README.md reads on a narrow screen: no line wider than 100 columns."""
    with open(os.path.join(blackbox.HERE, "..", "README.md"), encoding="utf-8") as f:
        wide = ["%d: %d columns" % (n, len(line)) for n, line in enumerate(f.read().split("\n"), 1)
                if len(line) > 100]
    return "README.md has lines over 100 columns:\n" + "\n".join(wide) if wide else ""


@case
def check_codes_documented(host):
    """The check's table of codes (src/check/codes.h) is what the manual
    pages list: every code in both, in order, with the table's level as the
    first word of its entry, and none else; every code is of ASCII letters,
    passed by the sources by its name there, and given by a behaviour test
    in tests/check.py (or, for --fix's own, tests/fix.py)."""
    root = os.path.join(blackbox.HERE, "..")
    with open(os.path.join(root, "src", "check", "codes.h"), encoding="utf-8") as f:
        table = re.findall(r'^\s*X\((\w+), "([^"]+)", (error|warning|note)\)', f.read(), re.M)
    words = {"error": "viga", "warning": "hoiatus", "note": "märkus"}
    levels = {code: words[level] for _, code, level in table}
    source = ""
    for name in ["check/check.cpp", "check/comparison.h", "check/value_rules.h", "fix/fix.cpp",
                 "fix/judge.h", "fix/forms_source.h"]:
        with open(os.path.join(root, "src", name), encoding="utf-8") as f:
            source += f.read()
    tests = ""
    for name in ["check.py", "fix.py"]:
        with open(os.path.join(root, "tests", name), encoding="utf-8") as f:
            tests += f.read()
    problems = []
    for name, code, _ in table:
        if not re.search(r"\bcode::%s\b" % name, source):
            problems.append("the table's %s (code::%s) is passed by no source" % (code, name))
        if '"%s"' % code not in tests and "[%s]" % code not in tests:
            problems.append("no behaviour test in tests/check.py gives %s" % code)
        # A code survives any locale, terminal and search: ASCII alone.
        if not re.fullmatch(r"[a-z0-9]+(-[a-z0-9]+)*", code):
            problems.append("the code %r is not ASCII letters, digits and hyphens" % code)
    for page in ["doc/tihedus.1", "doc/tihedus.et.1"]:
        with open(os.path.join(root, page), encoding="utf-8") as f:
            text = f.read()
        listed = {}
        order = []
        for code, level in re.findall(r"^\.B \[(.+)\]\n(\S+):\s", text, re.M):
            code = code.replace("\\-", "-")
            listed[code] = level.replace("\\(:a", "ä")
            order.append(code)
        # Looked up by its place: the list in the codes' own order.
        if order != sorted(order):
            problems.append("%s lists the codes out of order: %s" % (
                page, ", ".join(a for a, b in zip(order, sorted(order)) if a != b)[:200]))
        if set(levels) - set(listed):
            problems.append("%s lacks %s" % (page, ", ".join(sorted(set(levels) - set(listed)))))
        if set(listed) - set(levels):
            problems.append("%s lists codes the check does not give: %s" % (page, ", ".join(sorted(set(listed) - set(levels)))))
        for code in sorted(set(listed) & set(levels)):
            if listed[code] != levels[code]:
                problems.append("%s gives %s as %s, the table as %s" % (page, code, listed[code], levels[code]))
    if len(table) < 40:
        problems.append("only %d codes found in the table: the search has lost its way" % len(table))
    return "\n".join(problems)

if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
