#!/usr/bin/env python3
"""tihedus --check, run as a user runs it: a data file two folders above a
scratch working folder, or named, or on standard input; its faults compared
with what the layout says of each slip, worked out here from where the slip
stands in the file."""

import os
import random
import re
import sys

import blackbox
from blackbox import case, record, sample, usage_error
from meaning import declared_page, meant_report, promise_file, promise_person_file, PROMISE_SHAPES, with_references_read


FIXED = "../../EuroopaRiigid.xml"
DIAGNOSTIC = re.compile(r"^(.*?):(\d+):(\d+): (viga|hoiatus|märkus): (.*) \[([^] ]+)\]$")


def run_check(host, data, args=("--check",), **run):
    """The check of `data` laid out at the fixed path: its status, its lines
    (line ends as this host's text streams write them, taken off) and its
    error stream."""
    with blackbox.laid_out(host, data) as (scratch, workdir, environment):
        result = blackbox.run_there(host, workdir, environment, list(args), timeout=120, **run)
    text = result.stdout.decode("utf-8")
    if host.windows:
        text = text.replace("\r\n", "\n").replace("..\\..\\EuroopaRiigid.xml", FIXED)
    return result.status, text.split("\n")[:-1] if text.endswith("\n") else text.split("\n"), result.stderr


def diagnostics(lines):
    """(line, column, level, message, code) of each diagnostic line."""
    found = []
    for line in lines:
        m = DIAGNOSTIC.match(line)
        if m:
            found.append((int(m.group(2)), int(m.group(3)), m.group(4), m.group(5), m.group(6)))
    return found


def summary(countries, errors, warnings, notes, name=FIXED):
    def counted(n, one, many):
        return "%d %s" % (n, one if n == 1 else many)
    return "%s: %s, %s, %s, %s" % (name, counted(countries, "riik", "riiki"), counted(errors, "viga", "viga"),
                                   counted(warnings, "hoiatus", "hoiatust"),
                                   counted(notes, "märkus", "märkust"))


SAMPLE = sample().split(b"\n")
# Where Iirimaa's lines stand in the sample, from 1: the slips are made there,
# in the middle of the list, after the notes of the small countries before it.
NAME = SAMPLE.index(b"    <nimi>Iirimaa</nimi>") + 1
POPULATION, AREA = NAME + 1, NAME + 2
assert SAMPLE[POPULATION - 1] == b"    <rahvaarv>5,3</rahvaarv>" and SAMPLE[AREA - 1] == b"    <pindala>70</pindala>"
VALUE = len(b"    <rahvaarv>") + 1  # the population's column
AREA_VALUE = len(b"    <pindala>") + 1
CLOSE = len(SAMPLE) - 1  # "</riigid>", then the final line feed's empty piece
assert SAMPLE[CLOSE - 1] == b"</riigid>" and SAMPLE[-1] == b""
ZERO_AREAS = sample().count(b"<pindala>0</pindala>")


def slipped(change):
    """The sample with `change` made to its list of lines (0-based)."""
    lines = list(SAMPLE)
    change(lines)
    return b"\n".join(lines)


def setting(index, text):
    def change(lines):
        lines[index] = text
    return change


def value(index, old, new):
    def change(lines):
        assert old in lines[index]
        lines[index] = lines[index].replace(old, new)
    return change


def inserting(index, text):
    return lambda lines: lines.insert(index, text)


def deleting(index):
    return lambda lines: lines.pop(index)


# The slips a user makes, one at a time, and where the check's first fault
# that is no note must stand: (line, column, level, the code of its kind). The population is x,y read as 1000x + 100y, with x and y atoi's
# readings; a number past 32 bits stops at the limit.
SLIPS = {
    "population line deleted": (deleting(POPULATION - 1), (POPULATION, 5, "viga", "rida-puudu")),
    # atoi("8.5") is 8 and there is no comma: 1000 * 8 = 8000.
    "population with a point": (value(POPULATION - 1, b"5,3", b"8.5"),
                                (POPULATION, VALUE, "viga", "arv-punkt")),
    # 1000 * 1 + 100 * 25 = 3500, where 1.25 million is 1250 thousand.
    "population with two decimals": (value(POPULATION - 1, b"5,3", b"1,25"),
                                     (POPULATION, VALUE, "viga", "kumnendkohad")),
    "population empty": (value(POPULATION - 1, b"5,3", b""), (POPULATION, VALUE, "viga", "tuhi-vaartus")),
    "population not a number": (value(POPULATION - 1, b"5,3", b"abc"),
                                (POPULATION, VALUE, "viga", "pole-arv")),
    # 2147483647 * 1000 + 300.
    "population past 32 bits": (value(POPULATION - 1, b"5,3", b"99999999999,3"),
                                (POPULATION, VALUE, "viga", "liiga-suur-arv")),
    # The sign is the whole part's alone: -5000 + 300.
    "population negative": (value(POPULATION - 1, b"5,3", b"-5,3"),
                            (POPULATION, VALUE, "viga", "negatiivne")),
    "population without a comma": (value(POPULATION - 1, b"5,3", b"5"),
                                   (POPULATION, VALUE, "hoiatus", "komata")),
    # The text after the number starts where "mln" does.
    "population with text after it": (value(POPULATION - 1, b"5,3", b"5,3 mln"),
                                      (POPULATION, VALUE + 4, "hoiatus", "uhik")),
    "area not a number": (value(AREA - 1, b"70", b"abc"), (AREA, AREA_VALUE, "viga", "pole-arv")),
    "area empty": (value(AREA - 1, b"70", b""), (AREA, AREA_VALUE, "viga", "tuhi-vaartus")),
    "area negative": (value(AREA - 1, b"70", b"-70"), (AREA, AREA_VALUE, "viga", "negatiivne")),
    "area past 32 bits": (value(AREA - 1, b"70", b"99999999999"),
                          (AREA, AREA_VALUE, "viga", "liiga-suur-arv")),
    "area with a fraction": (value(AREA - 1, b"70", b"7.5"), (AREA, AREA_VALUE, "viga", "pole-taisarv")),
    # km² alone: the value may be in square kilometres, not thousands.
    "area with a unit": (value(AREA - 1, b"70", "70 km²".encode()),
                         (AREA, AREA_VALUE + 3, "viga", "tekst-arvu-jarel")),
    "area with its unit": (value(AREA - 1, b"70", "70 tuh km²".encode()),
                           (AREA, AREA_VALUE + 3, "hoiatus", "uhik")),
    "a scale word after a population": (value(POPULATION - 1, b"5,3", b"5,3 mld"),
                                        (POPULATION, VALUE + 4, "viga", "tekst-arvu-jarel")),
    "people counted where millions are": (value(POPULATION - 1, b"5,3", b"5300000"),
                                          (POPULATION, VALUE, "viga", "rahvaarv-liiga-suur")),
    "an area in square kilometres": (value(AREA - 1, b"70", b"70273000"),
                                     (AREA, AREA_VALUE, "viga", "pindala-liiga-suur")),
    "a whole area with a decimal": (value(AREA - 1, b"70", b"70.0"),
                                    (AREA, AREA_VALUE, "hoiatus", "taisarv-komaga")),
    # The file cut off inside its last area: "7" of "70", and the end.
    "the file cut inside an area": (lambda lines: lines.__delitem__(slice(AREA, None)) or
                                    lines.__setitem__(AREA - 1, b"    <pindala>7"),
                                    (AREA, len(b"    <pindala>7") + 1, "viga",
                                     "fail-katkeb")),
    "an empty area element": (value(AREA - 1, b"<pindala>70</pindala>", b"<pindala/>"),
                              (AREA, 5, "viga", "tuhi-vaartus")),
    "name without its tags": (setting(NAME - 1, b"Iirimaa"), (NAME, 1, "viga", "margendid-puudu")),
    # The value runs to the line's end, so the closing tag would stand after it.
    "name without its closing tag": (setting(NAME - 1, b"    <nimi>Iirimaa"),
                                     (NAME, len(b"    <nimi>Iirimaa") + 1, "viga", "lopumargend-puudu")),
    "name line deleted": (deleting(NAME - 1), (NAME, 5, "viga", "rida-puudu")),
    "an extra line": (inserting(POPULATION - 1, b"    <pealinn>Dublin</pealinn>"),
                      (POPULATION, 5, "viga", "rida-liiast")),
    "a blank line before a country": (inserting(NAME - 2, b""), (NAME - 1, 1, "viga", "tuhi-rida")),
    "closing tag line deleted": (deleting(AREA), (AREA + 1, 3, "viga", "rida-puudu")),
    "a country's last two lines deleted": (lambda lines: lines.__delitem__(slice(AREA - 1, AREA + 1)),
                                           (AREA, 3, "viga", "rida-puudu")),
    "opening tag line deleted": (deleting(NAME - 2), (NAME - 1, 5, "viga", "rida-puudu")),
    "the list's closing line indented": (setting(CLOSE - 1, b"  </riigid>"), (CLOSE, 1, "viga", "lopurida-taandatud")),
    "the list's closing line deleted": (deleting(CLOSE - 1), (CLOSE - 1, 1, "viga", "loetelu-lopp-puudu")),
    # The file cut after Iirimaa's population line, which ends with a line feed.
    "the file ending inside a country": (lambda lines: lines.__delitem__(slice(AREA - 1, None)) or lines.append(b""),
                                         (POPULATION, 1, "viga", "fail-lopeb-riigis")),
    "a Ctrl-Z before a country": (lambda lines: lines.__setitem__(NAME - 2, b"\x1a" + lines[NAME - 2]),
                                  (NAME - 1, 1, "viga", "ctrl-z")),
    # What an XML tool writes that the report reads otherwise: a reference
    # printed as written (at the '&'), markup inside a value, where the
    # value's reading stops, and an attribute whose value holds '>', after
    # which the report's value begins.
    "a name with an entity reference": (value(NAME - 1, b"Iirimaa", b"Iiri &amp; maa"),
                                        (NAME, 11 + 5, "hoiatus", "viide-nimes")),
    "a name with a character reference": (value(NAME - 1, b"Iirimaa", b"Iiri&#252;maa"),
                                          (NAME, 11 + 4, "hoiatus", "viide-nimes")),
    # A reference to a line end: a name no line of the listing holds, of a
    # code of its own; a tab's is any reference's warning.
    "a line feed by reference in a name": (value(NAME - 1, b"Iirimaa", b"Iirimaa&#10;"),
                                           (NAME, 11 + 7, "viga", "juhtmark-viitena")),
    "a CR by reference in a name": (value(NAME - 1, b"Iirimaa", b"Iiri&#13;maa"),
                                    (NAME, 11 + 4, "viga", "juhtmark-viitena")),
    "a tab by reference in a name": (value(NAME - 1, b"Iirimaa", b"Iiri&#9;maa"),
                                     (NAME, 11 + 4, "hoiatus", "viide-nimes")),
    "a CDATA name": (setting(NAME - 1, b"    <nimi><![CDATA[Iirimaa]]></nimi>"),
                     (NAME, 11, "viga", "margistus-vaartuses")),
    "a comment inside a population": (value(POPULATION - 1, b"5,3", b"5<!--x-->,3"),
                                      (POPULATION, VALUE + 1, "viga", "margistus-vaartuses")),
    "an attribute holding >": (setting(NAME - 1, b'    <nimi title="a>b">Iirimaa</nimi>'),
                               (NAME, 19, "viga", "atribuudis-gt")),
    # atoi stops at the space: 5 million, 300 after the comma is read as 3.
    "a population's digits grouped": (value(POPULATION - 1, b"5,3", b"5 300,0"),
                                      (POPULATION, VALUE, "viga", "numbriruhm")),
    "an area's digits grouped by a no-break space": (value(AREA - 1, b"70", b"70\xc2\xa0273"),
                                                     (AREA, AREA_VALUE, "viga", "numbriruhm")),
    "the population and the area swapped": (lambda lines: lines.__setitem__(slice(POPULATION - 1, AREA),
                                                                           [lines[AREA - 1], lines[POPULATION - 1]]),
                                            (POPULATION, 5, "viga", "vahetatud")),
    "the name and the population swapped": (lambda lines: lines.__setitem__(slice(NAME - 1, POPULATION),
                                                                           [lines[POPULATION - 1], lines[NAME - 1]]),
                                            (NAME, 5, "viga", "vahetatud")),
    "a name's tag on the area line": (setting(AREA - 1, b"    <nimi>70</nimi>"),
                                      (AREA, 5, "viga", "vale-margend")),
    "an XML declaration before the list": (inserting(0, b'<?xml version="1.0" encoding="UTF-8"?>'),
                                           (2, 1, "viga", "pais-liiast")),
    "a second opening tag before the list": (inserting(0, b"<andmed>"),
                                             (2, 1, "viga", "pais-liiast")),
    "the first country's opening line deleted": (deleting(1), (2, 5, "viga", "rida-puudu")),
    # ,5 is 0 * 1000 + 100 * 5: as meant, but outside the layout.
    "a population without its whole part": (value(POPULATION - 1, b"5,3", b",5"),
                                            (POPULATION, VALUE, "hoiatus", "koma-ees-tuhi")),
    # A comma with no digit after it, a space before the comma, two spaces
    # after it (no form a person's reading knows), an empty file (no XML at
    # all) and a country on one line.
    "a population ending in its comma": (value(POPULATION - 1, b"5,3", b"5,"),
                                         (POPULATION, VALUE, "viga", "koma-jarel-tuhi")),
    # "5 ,3" is read as 5300, as meant: the space is a warning, where it stands.
    "a space before the comma": (value(POPULATION - 1, b"5,3", b"5 ,3"),
                                 (POPULATION, VALUE + 1, "hoiatus", "tuhik-koma-ees")),
    "two spaces after the comma": (value(POPULATION - 1, b"5,3", b"5,  3"),
                                   (POPULATION, VALUE, "viga", "arv-tundmatu")),
    "an empty file": (lambda lines: lines.clear(), (1, 1, "viga", "tuhi-fail")),
    "a country on one line": (lambda lines: lines.__setitem__(slice(NAME - 2, AREA + 1), [
        b"  <riik><nimi>Iirimaa</nimi><rahvaarv>5,3</rahvaarv><pindala>70</pindala></riik>"]),
        (NAME - 1, 3, "viga", "mitu-rida-real")),
    # The same value twice on its line: what the file means is not known.
    "a population twice on its line": (value(POPULATION - 1, b"5,3", b"5,3</rahvaarv><rahvaarv>9,9"),
                                       (POPULATION, VALUE, "viga", "topelt-vaartus")),
    # A unit or a scale in an attribute of the value, which the report does
    # not read: a known one gives what the file means (45,339 thousand km²,
    # 1,365 million), an unknown one leaves it unknown; another attribute of a
    # number is a warning, once a file, at its element.
    "an area in km² by an attribute": (setting(AREA - 1, '    <pindala yksus="km²">70273</pindala>'.encode()),
                                       (AREA, len('    <pindala yksus="km²">'.encode()) + 1, "viga", "aruanne-erineb")),
    "an area in square miles by an attribute": (setting(AREA - 1, b'    <pindala unit="sq mi">27133</pindala>'),
                                                (AREA, len(b'    <pindala unit="sq mi">') + 1, "viga", "aruanne-erineb")),
    # 5300 without a comma is read as 5300 million: the rule's warning is the error.
    "a population in thousands by an attribute": (setting(POPULATION - 1, b'    <rahvaarv yksus="tuhat">5300</rahvaarv>'),
                                                  (POPULATION, len(b'    <rahvaarv yksus="tuhat">') + 1, "viga", "komata")),
    "an area in a unit the check does not know": (setting(AREA - 1, b'    <pindala yksus="km">70</pindala>'),
                                                  (AREA, len(b'    <pindala yksus="km">') + 1, "viga", "atribuudi-uhik")),
    "a list's unit for every area": (lambda lines: lines.__setitem__(0, '<riigid pindala-yksus="km²">'.encode()),
                                     (5, len(b"    <pindala>") + 1, "viga", "aruanne-erineb")),
    "another attribute of a number": (setting(AREA - 1, b'    <pindala tyyp="hinnang">70</pindala>'),
                                      (AREA, 5, "hoiatus", "atribuut")),
    # A unit's value under a name the check does not know: a person reads
    # 70273 km² (or 5300,0 thousand), the report 70273 thousand km², and what
    # the name means is not known; the documented unit under such a name
    # is as the report reads it, and stays a warning.
    "an area in km² under an unknown attribute name": (
        setting(AREA - 1, '    <pindala mõõt="km²">70273</pindala>'.encode()),
        (AREA, len('    <pindala mõõt="km²">'.encode()) + 1, "viga", "atribuudi-uhik")),
    "a population in thousands under an unknown attribute name": (
        setting(POPULATION - 1, b'    <rahvaarv unitCode="tuhat">5300,0</rahvaarv>'),
        (POPULATION, len(b'    <rahvaarv unitCode="tuhat">') + 1, "viga", "atribuudi-uhik")),
    "the documented unit under an unknown attribute name": (
        setting(AREA - 1, b'    <pindala measure="tuh km2">70</pindala>'),
        (AREA, 5, "hoiatus", "atribuut")),
    "an empty element for the name": (setting(NAME - 1, b"    <nimi/>"), (NAME, 5, "hoiatus", "nimi-tuhi")),
    "an empty name": (setting(NAME - 1, b"    <nimi></nimi>"), (NAME, 11, "hoiatus", "nimi-tuhi")),
    # Forms other tools and habits write, where the report's reading is held
    # to what XML and a person make of the file: an HTML entity, which XML
    # does not know; an entity a DOCTYPE on the header line declares; an
    # empty list before the real one (a second root to XML); a lone CR in a
    # name, which XML reads as a line feed; digit groups, exponents, hex,
    # other decimal signs and scale words, whose meaning no rule can know;
    # an empty element; a misspelt tag among documented ones.
    "an HTML entity in a name": (value(NAME - 1, b"Iirimaa", b"I&iacute;rimaa"),
                                 (NAME, len(b"    <nimi>I") + 1, "viga", "tundmatu-viide")),
    "an entity from a DOCTYPE on the header line": (
        lambda lines: lines.__setitem__(0, b'<!DOCTYPE riigid [<!ENTITY ii "Iirimaa">]><riigid>') or
        value(NAME - 1, b"Iirimaa", b"&ii;")(lines),
        (NAME, 11, "viga", "aruanne-erineb")),
    "an empty list before the list": (inserting(1, b"</riigid>"), (3, 3, "viga", "xml-vigane")),
    "a lone CR in a name": (value(NAME - 1, b"Iirimaa", b"Iiri\rmaa"), (NAME, 11, "viga", "aruanne-erineb")),
    "a population grouped by a thin space": (value(POPULATION - 1, b"5,3", "5\u2009300,0".encode()),
                                             (POPULATION, VALUE + 1, "viga", "tekst-arvu-jarel")),
    "an area grouped by an apostrophe": (value(AREA - 1, b"70", "70’273".encode()),
                                         (AREA, AREA_VALUE + 2, "viga", "tekst-arvu-jarel")),
    "a population with an exponent": (value(POPULATION - 1, b"5,3", b"5,3E+00"),
                                      (POPULATION, VALUE + 3, "viga", "tekst-arvu-jarel")),
    "an area with an exponent": (value(AREA - 1, b"70", b"7e1"), (AREA, AREA_VALUE + 1, "viga", "tekst-arvu-jarel")),
    "an area in hex": (value(AREA - 1, b"70", b"0x46"), (AREA, AREA_VALUE + 1, "viga", "tekst-arvu-jarel")),
    "an Arabic decimal sign": (value(POPULATION - 1, b"5,3", "5\u066b3".encode()),
                               (POPULATION, VALUE + 1, "viga", "tekst-arvu-jarel")),
    "a middle dot for the decimal sign": (value(POPULATION - 1, b"5,3", "5\u00b73".encode()),
                                          (POPULATION, VALUE + 1, "viga", "tekst-arvu-jarel")),
    "thousands after a population": (value(POPULATION - 1, b"5,3", b"5300 tuh"),
                                     (POPULATION, VALUE + 5, "viga", "tekst-arvu-jarel")),
    "an empty population element": (setting(POPULATION - 1, b"    <rahvaarv/>"), (POPULATION, 5, "viga", "tuhi-vaartus")),
    "a misspelt population tag": (lambda lines: lines.__setitem__(POPULATION - 1, b"    <rahvarv>5,3</rahvarv>"),
                                  (POPULATION, 5, "viga", "tundmatu-margend")),
    # A header of three lines, or a DOCTYPE over three: said once, as so
    # many extra lines, at the line the report takes for a country's; a
    # file in UTF-16, said as such at its start.
    "three header lines": (lambda lines: lines.__setitem__(slice(0, 0), [b'<?xml version="1.0"?>', b"<!-- 2024 -->"]),
                           (2, 1, "viga", "pais-liiast")),
    # A unit the DTD gives every area as its attribute's default: read as
    # if written in each tag, so the first area is the first difference.
    "a unit for every area from the DTD": (
        setting(0, '<!DOCTYPE riigid [<!ATTLIST pindala yksus CDATA "km²">]><riigid>'.encode()),
        (5, AREA_VALUE, "viga", "aruanne-erineb")),
    # A unit after a number's element, as text or as an element of its
    # own: a person reads it as the number's, the report does not.
    "km² after the area's element": (setting(AREA - 1, "    <pindala>70273</pindala> km²".encode()),
                                     (AREA, AREA_VALUE, "viga", "aruanne-erineb")),
    "a unit's element after the area": (setting(AREA - 1, "    <pindala>70273</pindala><yksus>km²</yksus>".encode()),
                                        (AREA, AREA_VALUE, "viga", "aruanne-erineb")),
    "thousands after the population's element": (setting(POPULATION - 1, b"    <rahvaarv>5300</rahvaarv> tuhat"),
                                                 (POPULATION, VALUE, "viga", "komata")),
    "a DOCTYPE over three lines": (lambda lines: lines.__setitem__(slice(0, 0), [b"<!DOCTYPE riigid [", b'<!ENTITY e "x">',
                                                                                b"]>"]),
                                   (2, 1, "viga", "pais-liiast")),
    # A country commented out, the comment's marks on the closing lines the
    # report does not read: the report reads it all the same.
    "a country commented out": (lambda lines: lines.__setitem__(NAME - 3, lines[NAME - 3] + b"<!--") or
                                lines.__setitem__(AREA, lines[AREA] + b"-->"),
                                (NAME - 1, 1, "viga", "riik-liigne")),
    "a country after the list's closing line": (
        lambda lines: lines.__setitem__(slice(CLOSE - 1, CLOSE), [b"</riigid>"] + SAMPLE[1:7]),
        (CLOSE + 1, 3, "viga", "riik-loetelu-jarel")),
}


def first_fault(found):
    return next((d for d in found if d[2] != "märkus"), None)


def check_slip(host, data, expected):
    status, lines, stderr = run_check(host, data)
    found = diagnostics(lines)
    first = first_fault(found)
    line, column, level, code = expected
    problems = []
    if first is None or first[:3] != (line, column, level) or first[4] != code:
        problems.append("first fault %r, expected %d:%d %s [%s]" % (first, line, column, level, code))
    if status != (1 if any(d[2] == "viga" for d in found) else 0) or stderr:
        problems.append("status %d, stderr %r" % (status, stderr))
    errors = sum(1 for d in found if d[2] == "viga")
    if not lines or not lines[-1].startswith(FIXED + ": ") or ", %d viga, " % errors not in lines[-1]:
        problems.append("last line %r does not sum up %d errors" % (lines[-1:], errors))
    return "; ".join(problems) + ("\n  " + "\n  ".join(lines[:8]) if problems else "")


@case(slow=True)  # a run of the check for each of some eighty slips
def slips(host):
    """Each slip of the table, made in the sample, is found where it lies, as
    the level it is; the status is 1 exactly when an error was found."""
    failures = []
    for what, (change, expected) in SLIPS.items():
        problems = check_slip(host, slipped(change), expected)
        if problems:
            failures.append("%s: %s" % (what, problems))
    return "\n".join(failures)


@case
def slips_in_crlf_and_long_lines(host):
    """Lines are what the reader cuts: a CR LF file gives the same places, and
    so does a file whose lines before the slip span the reader's 64 KiB
    blocks (a name longer than a block, in the first country)."""
    failures = []
    for what, (change, expected) in SLIPS.items():
        if what.startswith(("a Ctrl-Z", "population with a point", "area with a unit")):
            data = slipped(change)
            crlf = data.replace(b"\n", b"\r\n")
            long_name = data.replace(b"<nimi>Albaania</nimi>", b"<nimi>" + b"A" * 150_000 + b"</nimi>", 1)
            for form, variant in [("CR LF", crlf), ("a name of 150 000 bytes before it", long_name)]:
                problems = check_slip(host, variant, expected)
                if problems:
                    failures.append("%s, %s: %s" % (what, form, problems))
    return "\n".join(failures)


@case
def clean_files(host):
    """Files in the layout have no error and no warning: the sample (whose
    areas of 0 have notes) as it is, in CR LF, with a byte-order mark,
    without its last line feed and with comments between its values and
    their closing tags, and a long list of random well-formed countries."""
    rng_rows = b"<riigid>\n" + b"".join(
        record(b"Riik %d" % i, b"%d,%d" % ((i * 7919) % 2000, i % 10), b"%d" % (1 + (i * 104729) % 20000))
        for i in range(3000)) + b"</riigid>\n"
    english = sample()
    for old, new in [(b"riigid>", b"list>"), (b"riik>", b"country>"), (b"nimi>", b"name>"),
                     (b"rahvaarv>", b"population>"), (b"pindala>", b"area>")]:
        english = english.replace(old, new)
    # Tags the check does not know: n, r and p for the values.
    renamed = english
    for old, new in [(b"name>", b"n>"), (b"population>", b"r>"), (b"area>", b"p>")]:
        renamed = renamed.replace(old, new)
    files = {
        "the sample": (sample(), 45, ZERO_AREAS),
        "CR LF": (sample().replace(b"\n", b"\r\n"), 45, ZERO_AREAS),
        "a byte-order mark": (b"\xef\xbb\xbf" + sample(), 45, ZERO_AREAS),
        "no last line feed": (sample()[:-1], 45, ZERO_AREAS),
        "3000 random countries": (rng_rows, 3000, 0),
        # A comment or a processing instruction between a value and its closing
        # tag: XML reads the value the report reads.
        "comments after values": (sample().replace(b"</rahvaarv>", b"<!-- 2023 --></rahvaarv>")
                                  .replace(b"</nimi>", b"<?lang et?></nimi>"), 45, ZERO_AREAS),
        # An apostrophe inside a double-quoted attribute; a byte-order mark
        # where two files were joined; a namespace prefix on every country's
        # tags.
        "an apostrophe in an attribute": (sample().replace(b"<nimi>Iirimaa", b"<nimi en=\"Cote d'Ivoire\">Iirimaa"),
                                          45, ZERO_AREAS),
        "a byte-order mark before a country": (sample().replace(b"  <riik>\n    <nimi>Iirimaa",
                                                                b"\xef\xbb\xbf  <riik>\n    <nimi>Iirimaa"), 45, ZERO_AREAS),
        "a namespace prefix": (sample().replace(b"<riik>", b'<r:riik xmlns:r="urn:x">').replace(b"</riik>", b"</r:riik>"),
                               45, ZERO_AREAS),
        # Tags in English mean what they say.
        "tags in English": (english, 45, ZERO_AREAS),
    }
    failures = []
    for what, (data, countries, notes) in files.items():
        status, lines, stderr = run_check(host, data)
        found = diagnostics(lines)
        faults = [d for d in found if d[2] != "märkus"]
        if faults or status != 0 or stderr or lines[-1:] != [summary(countries, 0, 0, notes)]:
            failures.append("%s: status %d, faults %r, last line %r" % (what, status, faults[:3], lines[-1:]))
    # Tag names the check does not know throughout: read by their order, as
    # the report reads them, with one warning at the first country that the
    # check takes them so.
    status, lines, stderr = run_check(host, renamed)
    faults = [d for d in diagnostics(lines) if d[2] != "märkus"]
    if [d[:3] + d[4:] for d in faults] != [(2, 3, "hoiatus", "muud-margendid")] or status != 0:
        failures.append("other tag names: status %d, faults %r" % (status, faults))
    # A misspelt tag in the first country of such a file is one error, at
    # that country, whose tags are not as most countries' are.
    misspelt = renamed.replace(b"<r>", b"<rr>", 1).replace(b"</r>", b"</rr>", 1)
    status, lines, stderr = run_check(host, misspelt)
    faults = [d[:3] + d[4:] for d in diagnostics(lines) if d[2] != "märkus"]
    if status != 1 or faults != [(2, 3, "hoiatus", "muud-margendid"), (2, 3, "viga", "margend-erineb")]:
        failures.append("a misspelt tag in the first country: status %d, faults %r" % (status, faults))
    # Andorra, the second country, has 0,1 million over an area of 0.
    status, lines, _ = run_check(host, sample())
    andorra = SAMPLE.index(b"    <nimi>Andorra</nimi>") + 3
    # The note names the country and gives what the report prints for it:
    # population / 0 and |density - average|, inf or nan alike when both are.
    for population, said in [(None, "tihedus ja kõrvalekalle on aruandes inf"),
                             (b"0,0", "tihedus ja kõrvalekalle on aruandes nan"),
                             (b"-1,0", "tihedus on aruandes -inf ja kõrvalekalle inf")]:
        data = sample()
        if population is not None:
            data = data.replace(b"<nimi>Andorra</nimi>\n    <rahvaarv>0,1<",
                                b"<nimi>Andorra</nimi>\n    <rahvaarv>" + population + b"<", 1)
        status, lines, _ = run_check(host, data)
        note = (andorra, AREA_VALUE, "märkus", "pindala on 0: riigi „Andorra“ " + said, "pindala-null")
        if note not in diagnostics(lines):
            failures.append("population %r: no note %r at line %d: %r" % (population, said, andorra, lines[:3]))
    # An area the report reads as 0 from a value that is wrong has the error, not the note.
    for area in [b"<pindala/>", b"<pindala>abc</pindala>", b"<pindala>0 km\xc2\xb2</pindala>"]:
        data = sample().replace(b"<nimi>Andorra</nimi>\n    <rahvaarv>0,1</rahvaarv>\n    <pindala>0</pindala>",
                                b"<nimi>Andorra</nimi>\n    <rahvaarv>0,1</rahvaarv>\n    " + area, 1)
        status, lines, _ = run_check(host, data)
        at_andorra = [(d[2], d[4]) for d in diagnostics(lines) if d[0] == andorra]
        if [level for level, _ in at_andorra] != ["viga"]:
            failures.append("area %r: %r at line %d" % (area, at_andorra, andorra))
    return "\n".join(failures)


def wrapped(lines):
    lines[0] = b"<andmed>" + lines[0]
    lines[CLOSE - 1] += b"</andmed>"


# Shapes that people and tools write, which the report reads as meant: XML
# reads the same countries from them, and so the check finds no error.
SHAPES = {
    "a wrapper around the list": wrapped,
    # The list closed after Iirimaa and opened again on the next country's line.
    "two lists in a wrapper": lambda lines: wrapped(lines) or lines.__setitem__(AREA, lines[AREA] + b"</riigid>") or
    lines.__setitem__(AREA + 1, b"  <riigid>" + lines[AREA + 1].strip()),
    "a code on the opening line": lambda lines: lines.__setitem__(NAME - 2, lines[NAME - 2] + b"<kood>IE</kood>"),
    "a capital after the area": lambda lines: lines.__setitem__(AREA - 1, lines[AREA - 1] + b"<pealinn>Dublin</pealinn>"),
    "a year on the closing line": setting(AREA, b"    <aasta>2023</aasta></riik>"),
    "the name again in English": lambda lines: lines.__setitem__(NAME - 1, lines[NAME - 1] +
                                                                 b'<nimi xml:lang="en">Ireland</nimi>'),
    "tags inside a comment": lambda lines: lines.__setitem__(POPULATION - 1, lines[POPULATION - 1] +
                                                             b"<!-- <riik><nimi>X</nimi> -->"),
    "one country's tags in English": lambda lines: lines.__setitem__(NAME - 1, b"    <name>Iirimaa</name>"),
    # Attributes that keep the meaning: the documented units, a language, a source.
    "the documented units in attributes": lambda lines: lines.__setitem__(0, b'<riigid rahvaarv-yksus="mln">') or
    lines.__setitem__(AREA - 1, '    <pindala yksus="tuh km²">70</pindala>'.encode()),
    "a language and a source": lambda lines: lines.__setitem__(NAME - 1, b'    <nimi xml:lang="et">Iirimaa</nimi>') or
    lines.__setitem__(POPULATION - 1, b'    <rahvaarv allikas="CSO">5,3</rahvaarv>'),
    # Elements of the list that hold no values, on lines the report reads
    # as meant: no countries, so neither counted nor compared.
    "a source on the list's line": setting(0, b"<riigid><allikas>Eurostat</allikas>"),
    "metadata on the list's line": setting(0, b"<riigid><pealkiri>Euroopa</pealkiri><aasta>2024</aasta><autor>Mari"
                                              b"</autor>"),
    "an empty element on the list's line": setting(0, b"<riigid><meta/>"),
    "an empty note before a country's start tag": lambda lines: lines.__setitem__(NAME - 2, "  <märkus/><riik>".encode()),
    "a source after a country's end tag": lambda lines: lines.__setitem__(AREA, lines[AREA] + b"<allikas>ESA</allikas>"),
    # The documented units after the numbers' elements, as text and as an
    # element: the meaning the report reads.
    "the documented units after the values' elements": lambda lines: lines.__setitem__(
        POPULATION - 1, b"    <rahvaarv>5,3</rahvaarv> mln") or lines.__setitem__(
        AREA - 1, "    <pindala>70</pindala><yksus>tuh km²</yksus>".encode()),
    # A DTD on the list's line declaring the elements, their attributes
    # (a default among them, for an attribute that keeps the meaning) and
    # a notation: nothing a value means changes.
    "a DTD of elements, attributes and a notation": setting(
        0, b'<!DOCTYPE riigid [<!ELEMENT riigid (riik*)><!ELEMENT riik (nimi, rahvaarv, pindala)>'
           b'<!ATTLIST riik kood CDATA "XX" id ID #IMPLIED><!ATTLIST pindala yksus CDATA #FIXED "tuh km2">'
           b'<!NOTATION png SYSTEM "image/png">]><riigid>'),
}


@case
def shapes_read_as_meant(host):
    """Files XML reads as the documented list, in shapes other than the
    documented one, each read by the report as meant: no error, status 0,
    and the summary counts the 45 countries the file holds."""
    failures = []
    for what, change in SHAPES.items():
        status, lines, stderr = run_check(host, slipped(change))
        errors = [d for d in diagnostics(lines) if d[2] == "viga"]
        if errors or status != 0 or stderr or not lines[-1].startswith(FIXED + ": 45 riiki, 0 viga"):
            failures.append("%s: status %d, errors %r, last line %r" % (what, status, errors[:2], lines[-1:]))
    # A country on the list's own line, in a file longer than the pieces the
    # check reads: XML reads it, the report does not (its first line is no
    # country's), and the sum says both numbers. Its rows' opening tags have a
    # space in them, so that every country goes the general way, which
    # judges the first country a piece on, before its account of line 1 is
    # settled (a file under one piece, or of countries the fast path takes,
    # says mitu-rida-real there instead).
    rows = b"".join(record(b"R%d" % i, b"1,0", b"1").replace(b"<riik>", b"<riik >") for i in range(400))
    data = b"<riigid><riik><nimi>A</nimi><rahvaarv>1,0</rahvaarv><pindala>1</pindala></riik>\n" + rows + b"</riigid>\n"
    status, lines, _ = run_check(host, data)
    found = [d[:3] + d[4:] for d in diagnostics(lines)]
    if status != 1 or found[:1] != [(1, 9, "viga", "riik-lugemata")] or \
            lines[-1:] != ["%s: 401 riiki (aruandes 400), %d viga, 0 hoiatust, 0 märkust" % (FIXED, len(found))]:
        failures.append("a country on the list's line: status %d, %r, %r" % (status, found[:3], lines[-1:]))
    return "\n".join(failures)


@case
def wide_encodings(host):
    """A file in UTF-16 or UTF-32, with its byte-order mark or without, is one
    error at 1:1 saying what it is, and nothing more."""
    problems = []
    for encoding in ["utf-16", "utf-16-le", "utf-32", "utf-32-be"]:
        status, lines, _ = run_check(host, sample().decode().encode(encoding))
        found = [(d[0], d[1], d[2], d[4]) for d in diagnostics(lines)]
        if status != 1 or found != [(1, 1, "viga", "utf-16")]:
            problems.append("%s: status %d, %r" % (encoding, status, found[:3]))
    return "\n".join(problems)


@case
def messages_in_full(host):
    """Whole diagnostic lines, byte for byte, where a slip's message is its
    whole account: what was found, how the report reads it, what the layout
    wants; and the line that says once that the report reads out of step."""
    failures = []
    rows = [
        (value(POPULATION - 1, b"5,3", b"8.5"),
         ["%s:%d:%d: viga: rahvaarv „8.5“: kümnendkohad eraldab koma, mitte punkt; aruanne loeb "
          "väärtuseks 8000 (tuhandetes) [arv-punkt]"
          % (FIXED, POPULATION, VALUE)]),
        (deleting(POPULATION - 1),
         ["%s:%d:5: viga: rahvaarvu rida on ilmselt puudu: siin peaks olema <rahvaarv>, aga on <pindala>"
          " [rida-puudu]" % (FIXED, POPULATION),
          "%s:%d:5: märkus: siit alates loeb aruanne ridu nihkes; kontroll jätkub järgmisest riigist [nihe]"
          % (FIXED, POPULATION)]),
        # A warning that leaves the file no XML is an error, its cause said
        # right after the fault; at the file's last line nothing is past it.
        (setting(NAME - 1, b"    <nimi>Iirimaa"),
         ["%s:%d:%d: viga: nime real puudub lõpumärgend, nii et fail pole korrektne XML ja kontroll ei "
          "saa teada, mida see siit alates tähendab; aruanne loeb väärtuse rea lõpuni [lopumargend-puudu]"
          % (FIXED, NAME, len(b"    <nimi>Iirimaa") + 1)]),
        (deleting(CLOSE - 1),
         ["%s:%d:1: viga: loetelu lõpurida puudub, nii et fail pole korrektne XML; aruanne loeb "
          "andmefaili lõpuni [loetelu-lopp-puudu]" % (FIXED, CLOSE - 1)]),
    ]
    for change, expected in rows:
        status, lines, _ = run_check(host, slipped(change))
        got = [line for line in lines if DIAGNOSTIC.match(line) and "pindala on 0" not in line]
        if got != expected:
            failures.append("got %r\nexpected %r" % (got, expected))
    return "\n".join(failures)


@case
def messages_of_the_comparison(host):
    """The comparison's messages name what they speak of and say what
    differs: the country by its name, the control character that the two
    same-looking names hold, the attribute that gives the file's unit."""
    import model
    ireland = model.form(model.density(model.f32(5300), 70))
    rows = [
        (value(NAME - 1, b"Iirimaa", b"Iiri\x7fmaa"),
         "%s:%d:11: viga: nimi „Iiri\\x7fmaa“: nimes on juhtmärk \\x7f, mille aruanne kirjutab muutmata kujul "
         "[aruanne-erineb]" % (FIXED, NAME)),
        (setting(POPULATION - 1, b"    <rahvarv>5,3</rahvarv>"),
         "%s:%d:5: viga: märgend <rahvarv> pole ükski andmefaili märgenditest (<nimi>, <rahvaarv>, <pindala>), "
         "nii et riigil „Iirimaa“ pole XML-i järgi rahvaarvu; aruanne loeb väärtuseks 5300 (tuhandetes) "
         "[tundmatu-margend]" % (FIXED, POPULATION)),
        (value(POPULATION - 1, b"5,3", b"5,3</rahvaarv><rahvaarv>9,9"),
         "%s:%d:%d: viga: rahvaarv „5,3“: riigil „Iirimaa“ on see väärtus kaks korda, nii et kontroll ei saa "
         "teada, mida fail tähendab; aruanne loeb väärtuseks 5300 (tuhandetes) ja kirjutab tiheduseks %s "
         "[topelt-vaartus]" % (FIXED, POPULATION, VALUE, ireland)),
        (setting(AREA - 1, b'    <pindala yksus="km">70</pindala>'),
         '%s:%d:%d: viga: pindala „70“: atribuut „yksus="km"“ annab väärtusele ühiku, mida kontroll ei tunne, nii '
         "et kontroll ei saa teada, mida fail tähendab; aruanne loeb väärtuseks 70 ja kirjutab tiheduseks %s "
         "[atribuudi-uhik]" % (FIXED, AREA, len(b'    <pindala yksus="km">') + 1, ireland)),
        # A no-break space and a digit written as references: XML reads
        # them as the character, the report as the text they are written
        # as, so it reads 0 before the comma (300 thousand) and no digit
        # after it (5000 thousand).
        (value(POPULATION - 1, b"5,3", b"&#160;5,3"),
         "%s:%d:%d: viga: rahvaarv „&#160;5,3“: arvu ees on märk U+00A0 viitena „&#160;“, mis pole aruande "
         "jaoks tühik, nii et aruanne koma ees olevat arvu ei loe; aruanne loeb väärtuseks 300 (tuhandetes), "
         "mitte 5300 [tuhik-arvu-ees]" % (FIXED, POPULATION, VALUE)),
        (value(POPULATION - 1, b"5,3", b"5,&#51;"),
         "%s:%d:%d: viga: rahvaarv „5,&#51;“: koma järel on number 3 viitena „&#51;“, mille aruanne loeb nii, "
         "nagu see on kirjutatud, mitte numbrina; aruanne loeb väärtuseks 5000 (tuhandetes), mitte 5300 "
         "[koma-jarel-tuhi]" % (FIXED, POPULATION, VALUE)),
        (value(AREA - 1, b"70", b"&#xA0;70"),
         "%s:%d:%d: viga: pindala „&#xA0;70“: arvu ees on märk U+00A0 viitena „&#xA0;“, mis pole aruande "
         "jaoks tühik, nii et aruanne arvu ei loe; aruanne loeb väärtuseks 0, mitte 70 [tuhik-arvu-ees]"
         % (FIXED, AREA, AREA_VALUE)),
        # &#X is no reference to XML, which stops there: one message, that
        # the file is no XML from there, naming the reference; none that
        # says what it means.
        (value(NAME - 1, b"Iirimaa", b"Iiri&#XFC;maa"),
         "%s:%d:%d: viga: fail pole siin korrektne XML: märgiviide „&#XFC;“ suure X-iga (XML-is kirjutatakse "
         "&#x); aruanne loeb ridu oma reeglite järgi, kuid kontroll ei saa teada, mida fail siit alates "
         "tähendab [xml-vigane]" % (FIXED, NAME, len(b"    <nimi>Iiri&#") + 1)),
        # &nbsp; is no entity to XML either (no DOCTYPE declares it): the one
        # error says so, and no rule says it stands for a no-break space.
        (value(NAME - 1, b"Iirimaa", b"Iiri&nbsp;maa"),
         "%s:%d:%d: viga: viide „&nbsp;“ pole XML-is määratud: aruanne kirjutab selle nii, nagu see on "
         "kirjutatud, ja XML-i lugeja lõpetab siin veaga; kirjuta viite asemel märk ise [tundmatu-viide]"
         % (FIXED, NAME, len(b"    <nimi>Iiri") + 1)),
        # A character reference with leading zeros past seven digits is one
        # to XML as any: said as the reference it is, read as meant.
        (value(NAME - 1, b"Iirimaa", b"Iiri&#00000252;maa"),
         "%s:%d:%d: hoiatus: nimi „Iiri&#00000252;maa“: aruanne kirjutab viite „&#00000252;“ nii, nagu see on "
         "kirjutatud, mitte märgina „ü“ [viide-nimes]" % (FIXED, NAME, len(b"    <nimi>Iiri") + 1)),
        # An encoding the check does not read holds for the whole file: said
        # so, not as a construct found here and a meaning lost from here on.
        (setting(0, b'<?xml version="1.0" encoding="KOI8-R"?><riigid>'),
         "%s:1:%d: viga: fail on XML-deklaratsiooni järgi kodeeringus KOI8-R, mida kontroll ei loe, nii et "
         "kontroll ei saa teada, mida fail tähendab [xml-tundmatu]"
         % (FIXED, len(b'<?xml version="1.0" encoding="KOI8-R"?>') + 1)),
        (setting(AREA - 1, '    <pindala ühikud="km²">70273</pindala>'.encode()),
         '%s:%d:%d: viga: pindala „70273“: atribuut „ühikud="km²"“ näib andvat väärtusele ühiku, aga kontroll '
         "ei tunne atribuudi nime, nii et kontroll ei saa teada, mida fail tähendab; aruanne loeb väärtuseks "
         "70273 ja kirjutab tiheduseks %s [atribuudi-uhik]" % (
             FIXED, AREA, len('    <pindala ühikud="km²">'.encode()) + 1,
             model.form(model.density(model.f32(5300), 70273)))),
        (setting(AREA - 1, b'    <pindala tyyp="hinnang">70</pindala>'),
         '%s:%d:5: hoiatus: väärtuse elemendil on atribuut „tyyp“, mille tähendust kontroll ei tea; aruanne '
         "atribuute ei loe [atribuut]" % (FIXED, AREA)),
    ]
    failures = []
    for change, expected in rows:
        status, lines, _ = run_check(host, slipped(change))
        if expected not in lines:
            failures.append("expected %r among\n%r" % (expected, [l for l in lines if "pindala on 0" not in l][:4]))
        elif ("[xml-vigane]" in expected or "[tundmatu-viide]" in expected
              or "[xml-tundmatu]" in expected) and sum(
                1 for l in lines if "viga:" in l) != 1:
            failures.append("expected the one error %r alone among\n%r" % (expected, lines))
    # A known unit: what the file means, in thousands of km² as it writes them.
    status, lines, _ = run_check(host, slipped(setting(AREA - 1, '    <pindala yksus="km²">70273</pindala>'.encode())))
    said = '%s:%d:%d: viga: pindala „70273“: aruanne loeb väärtuseks 70273, faili järgi (atribuudiga „yksus="km²"“) ' \
           "on see 70,273; aruanne kirjutab tiheduseks %s, mitte " % (
               FIXED, AREA, len('    <pindala yksus="km²">'.encode()) + 1, model.form(model.density(model.f32(5300), 70273)))
    if not any(l.startswith(said) for l in lines):
        failures.append("expected a line beginning %r among\n%r" % (said, lines[:3]))
    return "\n".join(failures)


@case
def contradicting_units(host):
    """Two units for one value, which cannot both hold: an attribute against
    the unit the value's own text says (5,3 mln is millions, 70 tuh km²
    thousands of km², whatever an attribute says), or two attributes
    (the value's, the list's) that disagree. What the file means is not
    known there, an error of its own; units that say the same are read."""
    import model
    ireland = model.form(model.density(model.f32(5300), 70))
    tail = ", nii et kontroll ei saa teada, mida fail tähendab; aruanne loeb väärtuseks %s ja kirjutab " \
           "tiheduseks %s [atribuudi-uhik]"
    pop_tail, area_tail = tail % ("5300 (tuhandetes)", ireland), tail % ("70", ireland)
    # Against the text's own unit, the rule on text after a number says why
    # the report's reading is not the file's, raised to an error.
    unit_rule = "%s „%s“: aruanne loeb väärtuseks %s ega arvesta arvule järgnevat teksti „%s“ [uhik]"

    def at(line, start):
        return "%s:%d:%d: viga: " % (FIXED, line, len(start.encode()) + 1)

    def listed(head):
        return lambda lines: lines.__setitem__(0, head.encode())

    def both(*changes):
        def change(lines):
            for c in changes:
                c(lines)
        return change

    rows = [
        (setting(AREA - 1, '    <pindala yksus="km²">70 tuh km²</pindala>'.encode()),
         at(AREA, '    <pindala yksus="km²">70 ') + unit_rule % ("pindala", "70 tuh km²", "70", "tuh km²")),
        (setting(POPULATION - 1, b'    <rahvaarv kordaja="tuhat">5,3 mln</rahvaarv>'),
         at(POPULATION, '    <rahvaarv kordaja="tuhat">5,3 ') + unit_rule % (
             "rahvaarv", "5,3 mln", "5300 (tuhandetes)", "mln")),
        (setting(POPULATION - 1, b'    <rahvaarv kordaja="tuhat" unit="million">5,3</rahvaarv>'),
         at(POPULATION, '    <rahvaarv kordaja="tuhat" unit="million">') + 'rahvaarv „5,3“: atribuut '
         '„kordaja="tuhat"“ ja „unit="million"“ annavad väärtusele eri ühikud' + pop_tail),
        (setting(AREA - 1, '    <pindala yksus="km²" unit="sq mi">70</pindala>'.encode()),
         at(AREA, '    <pindala yksus="km²" unit="sq mi">') + 'pindala „70“: atribuut „yksus="km²"“ ja '
         "„unit=\"sq mi\"“ annavad väärtusele eri ühikud" + area_tail),
        # The list's unit holds for every area, and so against each one's own.
        (both(listed('<riigid pindala-yksus="km²">'), setting(AREA - 1, '    <pindala>70 tuh km²</pindala>'.encode())),
         at(AREA, "    <pindala>70 ") + unit_rule % ("pindala", "70 tuh km²", "70", "tuh km²")),
        (both(listed('<riigid pindala-yksus="km²">'),
              setting(AREA - 1, '    <pindala yksus="sq mi">70</pindala>'.encode())),
         at(AREA, '    <pindala yksus="sq mi">') + 'pindala „70“: atribuut „pindala-yksus="km²"“ ja '
         "„yksus=\"sq mi\"“ annavad väärtusele eri ühikud" + area_tail),
        (setting(AREA - 1, '    <pindala unit="sq mi">70 tuh km²</pindala>'.encode()),
         at(AREA, '    <pindala unit="sq mi">70 ') + unit_rule % ("pindala", "70 tuh km²", "70", "tuh km²")),
        # A scale the check knows, but of no area's unit: said as that, not as unknown.
        (setting(AREA - 1, '    <pindala yksus="km²" kordaja="tuhat">70</pindala>'.encode()),
         at(AREA, '    <pindala yksus="km²" kordaja="tuhat">') + 'pindala „70“: atribuut „kordaja="tuhat"“ annab '
         "kordaja, aga pindala ühikut (km², tuh km², sq mi, …) ei anna" + area_tail),
    ]
    failures = []
    for change, expected in rows:
        status, lines, _ = run_check(host, slipped(change))
        # Of the changed line: with the list's unit, every other area is
        # read in km² too, and differs.
        line = expected.split(":")[1]
        errors = [l for l in lines if ": viga: " in l and l.split(":")[1] == line]
        if errors != [expected] or status != 1:
            failures.append("status %d, expected the one error %r, got\n%r" % (status, expected, errors))
    # Units that say the same: read as the report reads them, no error.
    agreeing = [
        setting(POPULATION - 1, b'    <rahvaarv yksus="mln">5,3 mln</rahvaarv>'),
        setting(AREA - 1, '    <pindala yksus="tuh km²">70 tuh km²</pindala>'.encode()),
        setting(AREA - 1, '    <pindala yksus="tuh km²" unit="thousand km2">70</pindala>'.encode()),
        both(listed('<riigid pindala-yksus="tuh km²">'), setting(AREA - 1, b'    <pindala yksus="1000">70</pindala>')),
    ]
    for change in agreeing:
        status, lines, _ = run_check(host, slipped(change))
        if status != 0 or any(": viga: " in l for l in lines):
            failures.append("units that agree: status %d\n%r" % (status, lines[:4]))
    return "\n".join(failures)


@case
def country_in_a_country(host):
    """A country inside another breaks the layout's lines, and the line
    rules say so as an error where the inner one begins: on its line when
    the two share one, at it when it has lines of its own."""
    from fix import NESTED  # the tester's files, which --fix refuses
    many = "%s:2:1: viga: real on mitu andmefaili rida (16 märgendit), aga aruanne loeb igalt realt ühe väärtuse " \
           "[mitu-rida-real]" % FIXED
    rows = [
        (NESTED[0], many),
        (NESTED[1], "%s:6:3: viga: riigi „A“ lõpumärgendi rida on ilmselt puudu: siin algab juba uus riik <riik> "
                    "[rida-puudu]" % FIXED),
        (NESTED[2], many),
    ]
    failures = []
    for data, expected in rows:
        status, lines, _ = run_check(host, data)
        if status != 1 or expected not in lines:
            failures.append("status %d, expected %r among\n%r" % (status, expected, lines))
    return "\n".join(failures)


@case
def messages_as_written(host):
    """Messages whose words were wrong or hard to read, each as it now reads
    (level, message, code) on the slip that gives it."""
    renamed = sample()
    for old, new in [(b"nimi>", b"n>"), (b"rahvaarv>", b"r>"), (b"pindala>", b"p>")]:
        renamed = renamed.replace(old, new)
    first = SAMPLE[2].strip()[len(b"<nimi>"):-len(b"</nimi>")].decode()
    # 5000 countries in a comment whose marks end the lines around them.
    hidden = b"<riigid>\n" + record(b"A", b"1,0", b"1")[:-1] + b"<!--\n" + b"".join(
        record(b"R%d" % i, b"1,0", b"1") for i in range(5000))[:-1] + b"-->\n" + record(b"B", b"1,0", b"1") + b"</riigid>\n"
    rows = [
        # A CR in a name: named as the report prints it, not as XML reads it (LF).
        (slipped(value(NAME - 1, b"Iirimaa", b"Iiri\rmaa")), "viga",
         "nimi „Iiri\\rmaa“: nimes on juhtmärk \\r, mille aruanne kirjutab muutmata kujul", "aruanne-erineb"),
        # Two values under tags of their own: each message names its value's tag.
        (slipped(lambda lines: value(POPULATION - 1, b"rahvaarv>", b"rahvaarv_mln>")(lines) or
                 value(AREA - 1, b"pindala>", b"pindala_km2>")(lines)), "viga",
         "märgend <pindala_km2> pole ükski andmefaili märgenditest (<nimi>, <rahvaarv>, <pindala>), nii et riigil "
         "„Iirimaa“ pole XML-i järgi pindala; aruanne loeb väärtuseks 70", "tundmatu-margend"),
        # English digit groups: no meaning said for them (atoi: 5 and 300).
        (slipped(value(POPULATION - 1, b"5,3", b"5,300,000")), "viga",
         "rahvaarv „5,300,000“: koma järel peab olema täpselt üks number; aruanne loeb väärtuseks 35000 (tuhandetes)",
         "kumnendkohad"),
        (slipped(value(NAME - 1, b"Iirimaa", b"A & B")), "viga",
         "fail pole siin korrektne XML: märk & ei alusta viidet (XML-is kirjutatakse see &amp;); aruanne loeb ridu oma "
         "reeglite järgi, kuid kontroll ei saa teada, mida fail siit alates tähendab", "xml-vigane"),
        (renamed, "hoiatus",
         "riikide väärtustel pole andmefaili märgendeid <nimi>, <rahvaarv> ja <pindala>: kontroll võtab, nagu "
         "aruannegi, iga riigi esimese väärtuse nimeks, teise rahvaarvuks ja kolmanda pindalaks; kontrolli lubadus "
         "kehtib ainult nende märgendite kohta", "muud-margendid"),
        (renamed.replace(b"<r>", b"<rr>", 1).replace(b"</r>", b"</rr>", 1), "viga",
         "riigi „%s“ väärtuste märgendid on „<n><rr><p>“, enamikul riikidest (44 riigil) aga „<n><r><p>“: kontroll "
         "loeb väärtused nende järjekorra järgi ega tea, kumb on kirjaviga" % first, "margend-erineb"),
        (slipped(inserting(0, b'<?xml version="1.0"?>')), "viga",
         "päises on ilmselt üks üleliigne rida (rida 1 „<?xml version=\"1.0\"?>“; loetelu algab real 2): aruanne loeb "
         "rea 1 päiseks, rea 2 esimese riigi algusmärgendi reaks ja kõik järgmised read nihkes", "pais-liiast"),
        (slipped(lambda lines: lines.__setitem__(slice(0, 0), [b'<?xml version="1.0"?>', b"<!-- 2024 -->"])), "viga",
         "päises on ilmselt 2 üleliigset rida (read 1 ja 2, esimene „<?xml version=\"1.0\"?>“; loetelu algab real 3): "
         "aruanne loeb rea 1 päiseks, rea 2 esimese riigi algusmärgendi reaks ja kõik järgmised read nihkes",
         "pais-liiast"),
        (slipped(value(POPULATION - 1, b"5,3", b"5300000")), "viga",
         "rahvaarv „5300000“: aruanne loeb väärtuseks 5300000000 (tuhandetes), mis on rohkem kui maailma rahvaarv "
         "(8300 miljonit); rahvaarv on ilmselt kirjutatud muus ühikus kui miljonites", "rahvaarv-liiga-suur"),
        (slipped(value(AREA - 1, b"70", b"70273000")), "viga",
         "pindala „70273000“: aruanne loeb väärtuseks 70273000, mis on rohkem kui kogu Maa maismaa (148 940 tuhat "
         "km²); pindala on ilmselt kirjutatud muus ühikus kui tuhandetes km²", "pindala-liiga-suur"),
        (slipped(value(NAME - 1, b"Iirimaa", b"I&iacute;rimaa")), "viga",
         "viide „&iacute;“ pole XML-is määratud: aruanne kirjutab selle nii, nagu see on kirjutatud, ja XML-i lugeja "
         "lõpetab siin veaga; kirjuta viite asemel märk ise", "tundmatu-viide"),
        # An empty name: the country named by the line it begins on.
        (slipped(lambda lines: setting(NAME - 1, b"    <nimi/>")(lines) or deleting(AREA)(lines)), "viga",
         "real %d alanud riigi lõpumärgendi rida on ilmselt puudu: siin algab juba uus riik <riik>" % (NAME - 1),
         "rida-puudu"),
        # An extra line in the first country, where the layout is not yet
        # learnt: the line that is extra, not the area after it.
        (b"<riigid>\n  <riik>\n    <nimi>Iirimaa</nimi>\n    <pealinn>Dublin</pealinn>\n    <rahvaarv>5,3</rahvaarv>\n"
         b"    <pindala>70</pindala>\n  </riik>\n" + record(b"Eesti", b"1,3", b"45") + b"</riigid>\n", "viga",
         "rida on ilmselt üleliigne: siin peaks olema rahvaarvu rida <rahvaarv>, aga on <pealinn>", "rida-liiast"),
        # A comment's mark on a line of its own, quoted as the line it is.
        (slipped(lambda lines: lines.insert(AREA + 1, b"  -->") or lines.insert(NAME - 2, b"  <!--")), "viga",
         "rida on ilmselt üleliigne: siin peaks olema algusmärgendi rida <riik>, aga on „  <!--“", "rida-liiast"),
        # A country's values in attributes, which the report does not read:
        # no header line; the values are the attributes' (1300 / 45).
        (b"<riigid>\n" + b"".join(b'  <riik nimi="%s" rahvaarv="%s" pindala="%s"/>\n' % row for row in
                                  [(b"Eesti", b"1,3", b"45"), (b"L\xc3\xa4ti", b"1,9", b"65")]) + b"</riigid>\n", "viga",
         "rahvaarv „1,3“: aruanne loeb väärtuseks 0, faili järgi on see 1300 (tuhandetes); aruanne kirjutab "
         "tiheduseks nan, mitte 28.8889", "aruanne-erineb"),
        # Tags inside a comment are not counted: five, and the comment's two.
        (b"<riigid>\n  <riik><!-- <a><b> --><nimi>A</nimi><rahvaarv>1,0</rahvaarv>\n    <pindala>1</pindala>\n"
         b"  </riik>\n</riigid>\n", "viga",
         "real on mitu andmefaili rida (5 märgendit), aga aruanne loeb igalt realt ühe väärtuse", "mitu-rida-real"),
        # The report far ahead of XML: no count the check does not know.
        (hidden, "viga", "aruanne loeb siit alates riike, mida XML-i järgi pole (näiteks on need kommentaaris); "
         "kontroll ei võrdle faili edasi", "riik-liigne"),
    ]
    failures = []
    for data, level, message, code in rows:
        status, lines, _ = run_check(host, data)
        found = [(d[2], d[3], d[4]) for d in diagnostics(lines)]
        if (level, message, code) not in found:
            failures.append("expected %r among\n%r" % ((level, message, code), found[:4]))
    # The sum of the file whose 5000 countries are in a comment: the two it
    # holds, and the report's count beside them.
    status, lines, _ = run_check(host, hidden)
    if not lines[-1:] or not lines[-1].startswith(FIXED + ": 2 riiki (aruandes 5002), "):
        failures.append("5000 countries in a comment: summed up as %r" % lines[-1:])
    return "\n".join(failures)


@case
def files_and_statuses(host):
    """The file is chosen as for the report and named as the user named it;
    status 0 with warnings alone, 1 with an error or a file that cannot be
    opened or read (the report's messages), 2 for a usage error; options are
    read as the report's are."""
    fixed = "..\\..\\EuroopaRiigid.xml" if host.windows else FIXED
    warned = slipped(value(POPULATION - 1, b"5,3", b"5"))
    wrong = slipped(value(POPULATION - 1, b"5,3", b"8.5"))
    failures = []
    rows = [
        ("default path", warned, ["--check"], None, 0, fixed),
        ("-c", warned, ["-c"], None, 0, fixed),
        ("a prefix of --check", wrong, ["--ch"], None, 1, fixed),
        ("a named FILE", wrong, ["--check", "../../EuroopaRiigid.xml"], None, 1, "../../EuroopaRiigid.xml"),
        ("FILE before the option", wrong, ["../../EuroopaRiigid.xml", "-c"], None, 1, "../../EuroopaRiigid.xml"),
        ("standard input", wrong, ["-c", "-"], "stdin", 1, "-"),
    ]
    for what, data, args, stdin, status, name in rows:
        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            result = blackbox.run_there(host, workdir, environment, args, timeout=60,
                                        stdin_path=os.path.join(scratch, "EuroopaRiigid.xml") if stdin else None)
        text = result.stdout.decode().replace("\r\n", "\n")
        lines = text.split("\n")
        faults = [line for line in lines if "märkus: " not in line]
        if result.status != status or result.stderr or not faults[0].startswith(name + ":%d:" % POPULATION) \
                or not lines[-2].startswith(name + ": 45 riiki, %d viga" % status):
            failures.append("%s: status %d, stderr %r, output %r" % (what, result.status, result.stderr, text[:300]))
    for what, args, stdout, stderr, status in [
            ("missing file", ["-c", "puudub.xml"], "Faili ei saa avada!\n", "", 1),
            ("a value for --check", ["--check=1"], "", usage_error("võti --check ei võta väärtust"), 2),
            ("an unknown option after -c in a group", ["-cx"], "", usage_error("tundmatu võti: -x"), 2),
            ("two files", ["-c", "a", "b"], "", usage_error("üleliigne fail: b"), 2),
            ("--version after -c", ["-cV"], "tihedus %s\n" % host.version, "", 0)]:
        with blackbox.laid_out(host, wrong) as (scratch, workdir, environment):
            result = blackbox.run_there(host, workdir, environment, args, timeout=60)
        problems = blackbox.check(result, host.text(stdout.encode()), status, host.text(stderr.encode()))
        if problems:
            failures.append("%s: %s" % (what, problems))
    if not host.windows:
        # Opens like a file, fails on the first read: the report's message, after nothing.
        with blackbox.laid_out(host, None, setup="read-error") as (scratch, workdir, environment):
            result = blackbox.run_there(host, workdir, environment, ["-c"], timeout=60)
        problems = blackbox.check(result, b"Faili ei saa lugeda!\n", 1)
        if problems:
            failures.append("read error: " + problems)
    return "\n".join(failures)


def country_list(count, country):
    return b"<riigid>\n" + b"".join(country(i) for i in range(count)) + b"</riigid>\n"


def area_first(i):
    return b"  <riik>\n    <nimi>R%d</nimi>\n    <pindala>%d</pindala>\n    <rahvaarv>1,%d</rahvaarv>\n  </riik>\n" % (
        i, 10 + i, i % 10)


@case
def no_flood(host):
    """After 50 errors the check lists no more lines and says how many it
    left out, --max-errors=N changes the limit (0: none), and the sum counts
    every fault: 300 countries, each with its area before its population,
    the documented tags meaning what they say."""
    data = country_list(300, area_first)
    problems = []
    for args, listed in [(["--check"], 50), (["--check", "--max-errors=0"], 300), (["-c", "--max-errors", "3"], 3)]:
        status, lines, _ = run_check(host, data, args)
        errors = [l for l in lines if ": viga: " in l]
        want_tail = ([] if listed == 300 else ["%s: %d teadet jäi näitamata pärast %d. viga; kõigi teadete "
                                               "nägemiseks kasuta võtit „--max-errors=0“" % (FIXED, 300 - listed, listed)]) + \
            [summary(300, 300, 0, 0)]
        if status != 1 or len(errors) != listed or lines[-len(want_tail):] != want_tail or \
                len(lines) != listed + len(want_tail):
            problems.append("%r: status %d, %d errors listed, last lines %r" % (args, status, len(errors), lines[-2:]))
        if not all("on ilmselt omavahel vahetatud" in l for l in errors):
            problems.append("%r: an error of another kind: %r" % (args, [l for l in errors if "omavahel vahetatud" not in l][:1]))
    status, lines, stderr = run_check(host, data, ["--check", "--max-errors=x"])
    if status != 2 or any(lines) or "võtme --max-errors väärtus peab olema täisarv 0 kuni 999999999 (märgita), mitte „x“" not in stderr.decode():
        problems.append("--max-errors=x: status %d, %r" % (status, stderr))
    return "\n".join(problems)


@case
def one_slip_one_fault(host):
    """A slip in the first country is one slip: with the first opening line
    of 10 000 countries missing, the check says a few lines, naming line 2,
    and checks the rest."""
    data = country_list(10000, lambda i: record(b"Riik %d" % i, b"1,%d" % (i % 10), b"%d" % (5 + i % 50)))
    data = data.replace(b"  <riik>\n", b"", 1)
    status, lines, _ = run_check(host, data)
    found = diagnostics(lines)
    if status != 1 or not found or found[0][:3] != (2, 5, "viga") or len(lines) > 4 or \
            not lines[-1].startswith(FIXED + ": 9999 riiki (aruandes 10000), 1 viga"):
        return "status %d:\n%s" % (status, "\n".join(lines[:6]))
    return ""


@case
def report_count_in_the_sum(host):
    """The sum says how many countries the report reads where that is
    another number than the file holds (45, as XML reads them): the whole
    list on one line (said at line 1), lines ended by CR alone, a blank
    line between countries."""
    import model
    problems = []
    one_line = sample().replace(b"\n", b"")
    cr_only = sample().replace(b"\n", b"\r")
    blank = slipped(inserting(NAME - 2, b""))
    for what, data, words in [("one line", one_line, "sellest failist loeb aruanne 0 riiki"),
                              ("CR alone", cr_only, "read lõpevad märgiga CR"),
                              ("a blank line", blank, "tühi rida on ilmselt üleliigne")]:
        status, lines, _ = run_check(host, data)
        read = len(model.values(data)[0])
        faults = [l for l in lines if ": viga: " in l]
        held = 45  # the countries the file holds, as XML reads them, however its lines lie
        counted = "%d riiki" % held + ("" if read == held else " (aruandes %d)" % read)
        if status != 1 or not faults or words not in faults[0] or not lines[-1].startswith("%s: %s, " % (FIXED, counted)):
            problems.append("%s: status %d, %r ... %r" % (what, status, faults[:1], lines[-1:]))
    return "\n".join(problems)


@case
def no_country_without_values(host):
    """An element of the list that holds no values is no country, however
    the report reads its line: the sum's first number is the 45 countries
    the file holds, the report's own beside it where it reads another. An
    empty <riik/> or an <allikas> on a line of its own is a country more to
    the report, which reads from there out of step: an error. A name one
    element deeper (<info><nimi>) is still the country's: 45 countries, and
    the name the report prints empty is the error."""
    import model
    problems = []
    for what, change in [("an empty <riik/>", inserting(NAME - 2, b"  <riik/>")),
                         ("a source on its own line", inserting(NAME - 2, b"  <allikas>ESA</allikas>")),
                         ("a name in <info>", setting(NAME - 1, b"    <info><nimi>Iirimaa</nimi></info>"))]:
        data = slipped(change)
        status, lines, _ = run_check(host, data)
        read = len(model.values(data)[0])
        counted = "45 riiki" + ("" if read == 45 else " (aruandes %d)" % read)
        errors = [l for l in lines if ": viga: " in l]
        if status != 1 or not errors or not lines[-1].startswith("%s: %s, " % (FIXED, counted)):
            problems.append("%s: status %d, expected %r, %r ... %r" % (what, status, counted, errors[:1], lines[-1:]))
    return "\n".join(problems)


@case
def nothing_more_past_the_reports_list(host):
    """Two lists in one wrapper: the report's list ends at the first one's
    closing line (line 17), so the countries of the second are the one
    error said where the first of them begins; the report reads no line
    after it, so none is out of step and no country of it is said again."""
    first = record(b"Albaania", b"2,8", b"29") + record(b"Andorra", b"0,1", b"1") + record(b"Austria", b"9,1", b"84")
    second = record(b"Belgia", b"11,8", b"31") + record(b"Bosnia ja Hertsegoviina", b"3,2", b"51") + \
        record(b"Bulgaaria", b"6,4", b"111")
    data = b"<andmed><riigid>\n" + first + b"</riigid><riigid>\n" + second + b"</riigid></andmed>\n"
    status, lines, _ = run_check(host, data)
    found = [(d[0], d[1], d[2], d[4]) for d in diagnostics(lines)]
    expected = [(18, 3, "viga", "riik-loetelu-jarel")]
    if status != 1 or found != expected or lines[-1] != summary(6, 1, 0, 0).replace(" riiki,", " riiki (aruandes 3),"):
        return "status %d, %r, expected %r\n%s" % (status, found, expected, "\n".join(lines))
    return ""


@case
def count_unknown_where_xml_stops(host):
    """Where the file stops being XML the check can read before the report's
    last country, the sum says how many the report reads and that the
    file's count is not known: a UTF-16 file (no line of it read as XML),
    a &#X reference in a name. A missing line the check follows past
    leaves the count known (check.one-slip-one-fault)."""
    import model
    problems = []
    utf16 = ('<?xml version="1.0" encoding="UTF-16"?>\n' + sample().decode()).encode("utf-16")
    reference = slipped(value(NAME - 1, b"Iirimaa", b"Iiri&#XFC;maa"))
    for what, data in [("UTF-16", utf16), ("&#X", reference)]:
        status, lines, _ = run_check(host, data)
        read = len(model.values(data)[0])
        said = "%s: %d %s aruandes (failis teadmata), 1 viga, " % (FIXED, read, "riik" if read == 1 else "riiki")
        if status != 1 or not lines or not lines[-1].startswith(said):
            problems.append("%s: status %d, expected %r, got %r" % (what, status, said, lines[-1:]))
    return "\n".join(problems)


@case
def read_as_meant(host):
    """What the report reads as meant is no error: a space after the comma
    (atoi skips it), a whole area written with a decimal (a warning), a unit
    that keeps the value's meaning (a warning). (An
    empty element, <pindala/>, is the empty value it is to XML: an error,
    among the slips.)"""
    problems = []
    for what, change in [("84, 7", value(POPULATION - 1, b"5,3", b"5, 3")),
                         ("84 ,7", value(POPULATION - 1, b"5,3", b"5 ,3")),
                         ("70,0", value(AREA - 1, b"70", b"70,0")),
                         ("5,3 mln", value(POPULATION - 1, b"5,3", b"5,3 mln")),
                         # Printed as written, as every reference in a name.
                         ("&#x9; in a name", value(NAME - 1, b"Iirimaa", b"Iiri&#x9;maa"))]:
        status, lines, _ = run_check(host, slipped(change))
        if status != 0 or any(": viga: " in l for l in lines):
            problems.append("%s: status %d, %r" % (what, status, [l for l in lines if "märkus" not in l]))
    return "\n".join(problems)


# A person's white space and spellings, each in the sample's Iirimaa: what a
# person means beside what the report reads (atoi's rules: ASCII white
# space, a sign, digits; the figure after the comma likewise). None where the
# report reads it as meant: no error, status 0; else the first fault's
# (line, column, level, code).
PERSON_FORMS = [
    # After the number or before its unit, U+00A0, U+2002-U+200A, U+202F,
    # U+3000 and the word joiner are spaces; atoi has read the number by then.
    ("1,3 mln with a no-break space", value(POPULATION - 1, b"5,3", "5,3\u00a0mln".encode()), None),
    ("a narrow no-break space before mln", value(POPULATION - 1, b"5,3", "5,3\u202fmln".encode()), None),
    ("a figure space before mln", value(POPULATION - 1, b"5,3", "5,3\u2007mln".encode()), None),
    ("an en space before mln", value(POPULATION - 1, b"5,3", "5,3\u2002mln".encode()), None),
    ("a hair space before mln", value(POPULATION - 1, b"5,3", "5,3\u200amln".encode()), None),
    ("an ideographic space before mln", value(POPULATION - 1, b"5,3", "5,3\u3000mln".encode()), None),
    ("a word joiner before mln", value(POPULATION - 1, b"5,3", "5,3\u2060mln".encode()), None),
    ("mln right after the number", value(POPULATION - 1, b"5,3", b"5,3mln"), None),
    ("a no-break space after a population", value(POPULATION - 1, b"5,3", "5,3\u00a0".encode()), None),
    ("a no-break space after an area", value(AREA - 1, b"70", "70\u00a0".encode()), None),
    ("tuh km² after a no-break space", value(AREA - 1, b"70", "70\u00a0tuh km²".encode()), None),
    ("spaces of two kinds in tuh km²", value(AREA - 1, b"70", "70\u202ftuh\u00a0km²".encode()), None),
    # The unit words in capitals, as a person reads them whatever their case.
    ("Mln", value(POPULATION - 1, b"5,3", b"5,3 Mln"), None),
    ("MLN", value(POPULATION - 1, b"5,3", b"5,3 MLN"), None),
    ("Milj.", value(POPULATION - 1, b"5,3", b"5,3 Milj."), None),
    ("mln inimest", value(POPULATION - 1, b"5,3", b"5,3 mln inimest"), None),
    ("Miljonit Inimest", value(POPULATION - 1, b"5,3", b"5,3 Miljonit Inimest"), None),
    ("Tuh km²", value(AREA - 1, b"70", "70 Tuh km²".encode()), None),
    ("TUH KM²", value(AREA - 1, b"70", "70 TUH KM²".encode()), None),
    ("Tuhat KM2", value(AREA - 1, b"70", b"70 Tuhat KM2"), None),
    # ... and a unit in capitals that changes the meaning still does.
    ("MLD", value(POPULATION - 1, b"5,3", b"5,3 MLD"), (POPULATION, VALUE + 4, "viga", "tekst-arvu-jarel")),
    ("KM² alone", value(AREA - 1, b"70", "70 KM²".encode()), (AREA, AREA_VALUE + 3, "viga", "tekst-arvu-jarel")),
    # A plus and leading zeros, which atoi reads past.
    ("a plus before a population", value(POPULATION - 1, b"5,3", b"+5,3"), None),
    ("a plus before an area", value(AREA - 1, b"70", b"+70"), None),
    ("an area after 20 zeros", value(AREA - 1, b"70", b"0" * 20 + b"70"), None),
    ("a population after 20 zeros", value(POPULATION - 1, b"5,3", b"0" * 20 + b"5,3"), None),
    # Before the number atoi stops at them: 300 of 5,3 million, an area of 0.
    ("a no-break space before a population", value(POPULATION - 1, b"5,3", "\u00a05,3".encode()),
     (POPULATION, VALUE, "viga", "tuhik-arvu-ees")),
    ("a narrow no-break space before an area", value(AREA - 1, b"70", "\u202f70".encode()),
     (AREA, AREA_VALUE, "viga", "tuhik-arvu-ees")),
    ("a word joiner before an area", value(AREA - 1, b"70", "\u206070".encode()),
     (AREA, AREA_VALUE, "viga", "tuhik-arvu-ees")),
    # No space to a person, and a unit that changes the meaning.
    ("a zero-width space before mln", value(POPULATION - 1, b"5,3", "5,3\u200bmln".encode()),
     (POPULATION, VALUE + 3, "viga", "tekst-arvu-jarel")),
    ("mld after a no-break space", value(POPULATION - 1, b"5,3", "5,3\u00a0mld".encode()),
     (POPULATION, VALUE + 3, "viga", "tekst-arvu-jarel")),
    ("a plus before no number", value(POPULATION - 1, b"5,3", b"+,3"), (POPULATION, VALUE, "viga", "pole-arv")),
]


@case
def persons_white_space_and_spellings(host):
    """Each form of the table: no error where the report reads the value as
    a person means it, the error at its place where it does not."""
    failures = []
    for what, change, expected in PERSON_FORMS:
        if expected is None:
            status, lines, stderr = run_check(host, slipped(change))
            errors = [l for l in lines if ": viga: " in l]
            if status != 0 or errors or stderr:
                failures.append("%s: status %d, %r" % (what, status, errors[:2]))
        else:
            problems = check_slip(host, slipped(change), expected)
            if problems:
                failures.append("%s: %s" % (what, problems))
    return "\n".join(failures)


@case
def names_in_another_code_page(host):
    """The sample saved in another code page: one warning for the file, at its
    first name that is not UTF-8 (Küpros, whose ü is the byte 0xfc in each of
    them), saying that the forms write U+FFFD where the text report keeps the
    bytes, and naming the code page as every name's š and ž tell it (Šveits:
    0xd0 in Windows-1257, 0xa6 in ISO-8859-15, 0x8a in Windows-1252); no
    error, status 0. A file whose only such letters are õ, ä, ö and ü names
    all four; a UTF-8 file gets no such warning. Declared in its XML
    declaration, by any of its registered names, each page is read in it,
    with the same warning."""
    text = sample().decode("utf-8")
    line = SAMPLE.index("    <nimi>Küpros</nimi>".encode()) + 1
    column = len(b"    <nimi>K") + 1
    start = "%s:%d:%d: hoiatus: nimi „K\\xfcpros“ pole UTF-8: tekstiaruanne kirjutab selle baidid nii, nagu need " \
            "on, vormingud csv, json, jsonl ja html aga iga vigase baidijada asemel märgi U+FFFD" % (FIXED, line, column)
    end = " (teade ainult esimese sellise nime kohta)"
    all_four = "Windows-1257, ISO-8859-13, ISO-8859-15 või Windows-1252"
    no_s_or_z = text.replace("Š", "S").replace("š", "s").replace("Ž", "Z").replace("ž", "z")
    problems = []
    for what, data, named in [("Windows-1257", text.encode("cp1257"), "Windows-1257 või ISO-8859-13"),
                              ("ISO-8859-15", text.encode("iso8859-15"), "ISO-8859-15"),
                              ("Windows-1252", text.encode("cp1252"), "Windows-1252"),
                              ("õ, ä, ö and ü alone", no_s_or_z.encode("cp1257"), all_four)]:
        status, lines, _ = run_check(host, data)
        warnings = [l for l in lines if ": hoiatus: " in l]
        want = start + "; fail on ilmselt koodilehel " + named + end + " [pole-utf8]"
        if status != 0 or warnings != [want] or lines[-1] != summary(45, 0, 1, 6):
            problems.append("%s: status %d, warnings %r, last line %r" % (what, status, warnings, lines[-1:]))
    status, lines, _ = run_check(host, sample())
    if any("pole UTF-8" in l for l in lines):
        problems.append("the sample in UTF-8: %r" % [l for l in lines if "pole UTF-8" in l])
    # The same files with the code page declared, on the list's line, where
    # the report's skipped first line holds it: read in that page, the
    # report's bytes are the names XML reads, so the same one warning and no
    # error; so too a no-break space (0xa0 in each page) before a unit. A
    # file declared US-ASCII that is UTF-8 is read as UTF-8: nothing at all.
    def declared(name, data):
        return data.replace(b"<riigid>", b'<?xml version="1.0" encoding="%s"?><riigid>' % name.encode(), 1)
    nbsp = no_s_or_z.replace("<rahvaarv>5,3</rahvaarv>", "<rahvaarv>5,3\u00a0mln</rahvaarv>", 1)
    for name, data, named, warned in [
            ("windows-1257", text.encode("cp1257"), "Windows-1257 või ISO-8859-13", 1),
            ("ISO-8859-13", text.encode("iso8859-13"), "Windows-1257 või ISO-8859-13", 1),
            ("ISO-8859-15", text.encode("iso8859-15"), "ISO-8859-15", 1),
            ("Windows-1252", text.encode("cp1252"), "Windows-1252", 1),
            ("ISO-8859-1", no_s_or_z.encode("latin-1"), all_four, 1),
            ("iso-8859-1", nbsp.encode("latin-1"), all_four, 2),  # and the unit's warning
            ("US-ASCII", sample(), None, 0)] + [
            # Every other name the IANA registry gives these encodings, or
            # a converter writes, in some case: the same readings.
            (name, data, named, 1) for names, data, named in [
                (["latin1", "L1", "ISO_8859-1", "IBM819", "CP819", "iso-ir-100", "csISOLatin1"],
                 no_s_or_z.encode("latin-1"), all_four),
                (["csISO885913"], text.encode("iso8859-13"), "Windows-1257 või ISO-8859-13"),
                (["ISO_8859-15", "Latin-9", "latin9", "csISO885915"], text.encode("iso8859-15"), "ISO-8859-15"),
                (["cp1252", "csWindows1252"], text.encode("cp1252"), "Windows-1252"),
                (["CP1257", "cswindows1257"], text.encode("cp1257"), "Windows-1257 või ISO-8859-13")]
            for name in names] + [
            (name, sample(), None, 0) for name in ["us", "ANSI_X3.4-1968", "ISO646-US", "IBM367", "csASCII",
                                                    "csUTF8"]]:
        status, lines, _ = run_check(host, declared(name, data))
        warnings = [l for l in lines if ": hoiatus: " in l]
        want = [] if named is None else [start + "; fail on ilmselt koodilehel " + named + end + " [pole-utf8]"]
        if status != 0 or [w for w in warnings if "[pole-utf8]" in w] != want or \
                lines[-1] != summary(45, 0, warned, 6):
            problems.append("declared %s: status %d, warnings %r, last line %r" % (name, status, warnings, lines[-1:]))
    return "\n".join(problems)


@case
def terminal_safety(host):
    """Every text from outside is shown as a value is: an option and a
    surplus file in a usage error with their control characters escaped,
    characters that reorder or hide text (every Bidi_Control character and
    the default-ignorable ones that show nothing), the variation selectors
    and U+2028, U+2029 as \\uNNNN in a quoted value and a name, and a file
    name's backslash doubled where it would read as an escape."""
    problems = []
    for args, stderr in [(["--bogus\x1b]0;x\x07"], usage_error("tundmatu võti: --bogus\\x1b]0;x\\x07")),
                         (["a.xml", "c\x1b]0;title\x07.xml"], usage_error("üleliigne fail: c\\x1b]0;title\\x07.xml")),
                         (["-c", "a.xml", "\u202eb.xml"], usage_error("üleliigne fail: \\u202eb.xml"))]:
        status, lines, err = run_check(host, sample(), args)
        if status != 2 or any(lines) or err != host.text(stderr.encode()):
            problems.append("%r: status %d, stderr %r" % (args, status, err))
    status, lines, _ = run_check(host, slipped(value(POPULATION - 1, b"5,3", "5,3 \u202e\u200b".encode())))
    if not any("„\\u202e\\u200b“" in l for l in lines):
        problems.append("a value with U+202E and U+200B: %r" % [l for l in lines if "rahvaarv" in l])
    # The rest of the Bidi_Control characters and the default-ignorable ones
    # that show nothing, the variation selectors of both blocks (their ends)
    # and the line and paragraph separators, each in a quoted value and in a
    # usage error; one past the plane's sixteen bits as the escapes of its
    # two halves.
    for char, shown in [("\u061c", "\\u061c"), ("\u00ad", "\\u00ad"), ("\u2060", "\\u2060"),
                        ("\u2064", "\\u2064"), ("\u3164", "\\u3164"), ("\U000e0041", "\\udb40\\udc41"),
                        ("\ufe00", "\\ufe00"), ("\ufe0f", "\\ufe0f"), ("\U000e0100", "\\udb40\\udd00"),
                        ("\U000e01ef", "\\udb40\\uddef"), ("\u2028", "\\u2028"), ("\u2029", "\\u2029")]:
        status, lines, _ = run_check(host, slipped(value(POPULATION - 1, b"5,3", ("5,3 x" + char).encode())))
        if not any("„x%s“" % shown in l for l in lines):
            problems.append("a value with U+%04X: %r" % (ord(char), [l for l in lines if "rahvaarv" in l]))
        status, lines, err = run_check(host, sample(), ["a.xml", "b%s.xml" % char])
        if err != host.text(usage_error("üleliigne fail: b%s.xml" % shown).encode()):
            problems.append("a file name with U+%04X: %r" % (ord(char), err))
    if not host.windows:
        with blackbox.laid_out(host, slipped(value(POPULATION - 1, b"5,3", b"8.5"))) as (scratch, workdir, env):
            os.rename(os.path.join(scratch, "EuroopaRiigid.xml"), os.path.join(workdir, "a\\x1b.xml"))
            result = blackbox.run_there(host, workdir, env, ["-c", "a\\x1b.xml"], timeout=60)
        if not result.stdout.startswith(b"a\\\\x1b.xml:"):
            problems.append("a file named a\\x1b.xml: %r" % result.stdout[:80])
    return "\n".join(problems)


@case
def quoting(host):
    """Text quoted from the file cannot drive a terminal or flood a screen:
    control characters (C0, DEL, C1) and bytes that are no UTF-8 are escapes,
    a backslash is doubled, valid UTF-8 stays, and a value of 1 MiB is cut
    after 40 characters."""
    raw = b"\x1b[31m\xff\xc2\x9b\t\\\x7f\r\xe2\x82\xac\xc3\xa4"
    shown = "„\\x1b[31m\\xff\\xc2\\x9b\\t\\\\\\x7f\\r€ä“"
    status, lines, _ = run_check(host, slipped(value(POPULATION - 1, b"5,3", raw)))
    expected = "%s:%d:%d: viga: rahvaarv %s pole arv; aruanne loeb väärtuseks 0 [pole-arv]" % (
        FIXED, POPULATION, VALUE, shown)
    failures = []
    if expected not in lines:
        failures.append("expected %r among:\n%r" % (expected, [l for l in lines if "rahvaarv" in l]))
    status, lines, _ = run_check(host, slipped(value(POPULATION - 1, b"5,3", b"y" * (1 << 20))))
    expected = "%s:%d:%d: viga: rahvaarv „%s…“ pole arv; aruanne loeb väärtuseks 0 [pole-arv]" % (
        FIXED, POPULATION, VALUE, "y" * 40)
    if expected not in lines or max(len(l) for l in lines) > 200:
        failures.append("1 MiB value: %r" % [l[:120] for l in lines if "rahvaarv" in l])
    return "\n".join(failures)


# The promise itself, held against Python's XML parser: a file the check
# finds no error in is printed by the report as its writer meant it (the
# meaning, and the generators of files, in meaning.py).


def printed_report(stdout, page=None):
    """The report's listing lines and its average's line, names with their
    references read as the check's warning says them, and their bytes in
    the code page the file declares: the text report writes a name's bytes
    as they are, which in that page are its letters."""
    lines = stdout.split(b"\n")
    k = next(i for i, line in enumerate(lines) if line.startswith(b"Keskmine tihedus ") and i > 0 and not lines[i - 1])
    listing = [line.split(b"\t", 1) for line in lines[:k - 1]]
    if page not in (None, "utf-8"):
        listing = [(d, n.decode(page, errors="replace").encode()) for d, n in listing]
    return [d + b"\t" + with_references_read(n) for d, n in listing], lines[k]


def hold_the_promise(host, rng, count, layouts=None, make=None, label="file"):
    """The promise held on `count` files of a generator's (promise_file's
    with `layouts`, or `make`'s): the problems found, and how many files
    were misread and read as meant. A name's bytes are read in the page the
    file declares."""
    problems, misread, read = [], 0, 0
    for i in range(count):
        data, what = make(rng) if make else promise_file(rng, layouts)
        meant = meant_report(data)
        report = blackbox.run(host, data)
        stdout = report.stdout.replace(b"\r\n", b"\n") if host.windows else report.stdout
        printed = printed_report(stdout, declared_page(data))
        status, lines, _ = run_check(host, data)
        errors = [d for d in diagnostics(lines) if d[2] == "viga"]
        as_meant = meant is not None and printed == meant
        misread += not as_meant
        read += as_meant
        if not as_meant and (not errors or status != 1):
            problems.append("%s %d (%s): misread with no error:\n%r\nreport %r\nmeant %r\n%s" % (
                label, i, ", ".join(what), data[:400], printed, meant, "\n".join(lines[-3:])))
        if as_meant and [d for d in errors if d[4] != "xml-tundmatu"]:
            problems.append("%s %d (%s): read as meant, but %r\n%r" % (label, i, ", ".join(what), errors[:2], data[:400]))
        if as_meant and lines and not lines[-1].startswith("%s: %d riik" % (FIXED, len(meant[0]))):
            problems.append("%s %d (%s): %d countries, summed up as %r" % (
                label, i, ", ".join(what), len(meant[0]), lines[-1]))
    print("%d %ss: %d misread or of no known meaning, %d read as meant" % (count, label, misread, read))
    return problems, misread, read


@case(slow=True)
def the_promise(host):
    """A seeded generator's files, one or two slips each, of many kinds: on
    every file whose report differs from what Python's XML parser and a
    person's number rules make of it, the check gives an error, and on none
    read as meant (the listing and the average as the file means them, a
    name's references read as its warning says) does it give one, but for
    a construct it says it does not read. Then files of a person's white
    space and spellings and of declared code pages, from a seed of their
    own, held alike (a name's bytes read in the file's page)."""
    count = 60 if host.emulator else 240
    problems, misread, read = hold_the_promise(host, random.Random(34), count)
    if misread < count // 4 or read < count // 10:
        problems.append("%d files misread, %d read as meant: the generator tries too little" % (misread, read))
    # A person's white space and spellings, and code pages: files of their own.
    # Under the sanitizers each file's three runs take several times as long.
    person_count = 30 if host.emulator else 60 if host.sanitized else 120
    more, misread, read = hold_the_promise(host, random.Random(4104), person_count, make=promise_person_file,
                                           label="person's file")
    problems += more
    if misread < person_count // 6 or read < person_count // 3:
        problems.append("%d person's files misread, %d read as meant: the generator tries too little" % (misread, read))
    return "\n".join(problems[:12]) + ("\n%d files of %d" % (len(problems), count + person_count) if problems else "")


@case(slow=True)
def the_promise_in_other_shapes(host):
    """The promise on files of the shapes people and tools write beside the
    documented one (a wrapper, two lists, elements beside the values, tags
    in a comment), with a slip of a value or none: an error exactly where
    the report misreads, and the summary's count the file's on each file
    read as meant."""
    count = 40 if host.emulator else 160
    problems, misread, read = hold_the_promise(host, random.Random(41), count, PROMISE_SHAPES)
    if misread < count // 10 or read < count // 4:
        problems.append("%d files misread, %d read as meant: the generator tries too little" % (misread, read))
    return "\n".join(problems[:12]) + ("\n%d files of %d" % (len(problems), count) if problems else "")

if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
