#!/usr/bin/env python3
"""The texts a reader meets, as text: the Estonian words every text uses
(against the words four reviews flagged) and the README's width."""

import ast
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
    # (in the CSV's header, a field's entry, --fix's list of the keys, the
    # idioms' code), and stand in the page as names, not as text.
    texts["doc/tihedus.et.1"] = re.sub(r'^\.BR? erinevus( [^\s\w]+)?$|nimi,rahvaarv,pindala,tihedus,erinevus|"erinevus"|'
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


# Codes that no behaviour test gives yet, each with what would give it. The
# case fails when one of them gains a test, so that it leaves this list.
NOT_YET_GIVEN = {}


def codes_expected(path, codes):
    """The codes a behaviour test in the Python source at `path` expects the
    check to give: the last item of a tuple that holds a level word, as a
    diagnostic's (line, column, "viga", "rida-puudu"), or of one whose two items
    before it are a line and a column, or the end of a string
    that ends as a message line does, " [rida-puudu]". A code named anywhere
    else (a filter of what may also be said, an encoding's name) is no
    expected output."""
    with open(path, encoding="utf-8") as f:
        tree = ast.parse(f.read(), path)
    levels = {"viga", "hoiatus", "märkus"}
    found = set()
    for node in ast.walk(tree):
        if isinstance(node, ast.Tuple) and node.elts:
            items = [e.value for e in node.elts if isinstance(e, ast.Constant)]
            last = node.elts[-1]
            # Or a place before it, (..., 3, 11, "nimi-kirjutamatu"): a line and
            # a column, where a table's rows share one level.
            placed = len(node.elts) >= 3 and all(
                isinstance(e, ast.Constant) and type(e.value) is int for e in node.elts[-3:-1])
            if ((levels & set(items) or placed) and isinstance(last, ast.Constant) and
                    last.value in codes):
                found.add(last.value)
        elif isinstance(node, ast.Constant) and isinstance(node.value, str):
            line_end = re.search(r" \[([a-z0-9-]+)\]$", node.value)
            if line_end and line_end.group(1) in codes:
                found.add(line_end.group(1))
    return found


@case
def check_codes_documented(host):
    """The check's table of codes (src/check/codes.h) is what the manual
    pages list: every code in both, in order, with the table's level as the
    first word of its entry, and none else; every code is of ASCII letters,
    passed by the sources by its name there, and given by a behaviour test
    in tests/check.py (or, for --fix's own, tests/fix.py), in what a row
    expects the program to print."""
    root = os.path.join(blackbox.HERE, "..")
    with open(os.path.join(root, "src", "check", "codes.h"), encoding="utf-8") as f:
        table = re.findall(r'^\s*X\((\w+), "([^"]+)", (error|warning|note)\)', f.read(), re.M)
    words = {"error": "viga", "warning": "hoiatus", "note": "märkus"}
    levels = {code: words[level] for _, code, level in table}
    source = ""
    # Every source of the check's and the fix's but the table itself.
    for part in ["check", "fix"]:
        folder = os.path.join(root, "src", part)
        for name in sorted(os.listdir(folder)):
            if name.endswith((".cpp", ".h")) and name != "codes.h":
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    source += f.read()
    expected = set()
    for name in ["check.py", "fix.py"]:
        expected |= codes_expected(os.path.join(root, "tests", name), set(levels))
    problems = []
    for name, code, _ in table:
        if not re.search(r"\bcode::%s\b" % name, source):
            problems.append("the table's %s (code::%s) is passed by no source" % (code, name))
        if code in NOT_YET_GIVEN:
            if code in expected:
                problems.append("a behaviour test now gives %s: take it off NOT_YET_GIVEN" % code)
            else:
                print("not yet given by a behaviour test: %s (%s)" % (code, NOT_YET_GIVEN[code]))
        elif code not in expected:
            problems.append("no behaviour test in tests/check.py or tests/fix.py expects %s in its output" % code)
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
    if set(NOT_YET_GIVEN) - set(levels):
        problems.append("NOT_YET_GIVEN names codes the check does not give: %s" % ", ".join(
            sorted(set(NOT_YET_GIVEN) - set(levels))))
    return "\n".join(problems)

if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
