#!/usr/bin/env python3
"""tihedus --fix, run as a user runs it: a source two folders above a
scratch working folder, named or on standard input; the new file on
standard output or in -o's file, the messages on standard error, the status.
Each expected file and message is worked out here from the layout's rules:
a population rounded to 100 000 persons and an area to 1 000 km², a tie
away from zero, and the densities as the report computes them, in float32
(tests/model.py), written with six significant digits."""

import os
import sys
from fractions import Fraction

import blackbox
import model
from blackbox import case, record, sample, usage_error

FILE = "../../EuroopaRiigid.xml"


def fix(host, data, args=(), feed=None, out=None, before=None):
    """--fix of `data` laid out at FILE (named so), or fed on standard input
    where `feed`: (status, stdout, stderr as text, OUT's bytes or None). With
    `out`, -o names that file in the scratch folder, holding `before` first
    where that is given."""
    with blackbox.laid_out(host, data) as (scratch, workdir, environment):
        command = ["--fix"] + list(args)
        target = None
        if out is not None:
            target = os.path.join(scratch, out)
            if before is not None:
                with open(target, "wb") as f:
                    f.write(before)
            command += ["-o", "../../" + out]
        command += ["-"] if feed is not None else [FILE]
        result = blackbox.run_there(host, workdir, environment, command, feed=feed)
        written = None
        if target is not None and os.path.exists(target):
            with open(target, "rb") as f:
                written = f.read()
        stderr = result.stderr.replace(b"\r\n", b"\n") if host.windows else result.stderr
        return result.status, result.stdout, stderr.decode("utf-8", "replace"), written


def summary(countries, errors=0, warnings=0, name=FILE):
    return "%s: %d %s, %d viga, %d %s, 0 märkust\n" % (
        name, countries, "riik" if countries == 1 else "riiki", errors, warnings,
        "hoiatus" if warnings == 1 else "hoiatust")


def layout(countries):
    """The documented layout of (name, population as x,y, area) triples."""
    return b"<riigid>\n" + b"".join(record(n, p, a) for n, p, a in countries) + b"</riigid>\n"


def rounded(value: Fraction, unit: int) -> int:
    """`value` in whole `unit`s, a tie away from zero (the values are not negative)."""
    q = value / unit
    whole = q.numerator // q.denominator
    return whole + (1 if q - whole >= Fraction(1, 2) else 0)


def report_density(thousands: int, area: int) -> str:
    """What the report prints for a country of these values, as the check's
    messages write numbers (two exponent digits)."""
    return model.form(model.density(model.f32(thousands), area), 2)


def meant_density(persons: Fraction, km2: Fraction) -> str:
    """What the report would print for the meaning: its own arithmetic where
    the values are whole thousands, else the quotient of the two values, as a
    double, rounded once more to a float."""
    if persons % 1000 == 0 and km2 % 1000 == 0:
        return report_density(int(persons // 1000), int(km2 // 1000))
    if km2 == 0:
        return "nan" if persons == 0 else "inf"
    return model.form(model.f32(Fraction(float(persons) / float(km2))), 2)


def written_values(persons: Fraction, km2: Fraction):
    """The layout's values for a meaning: (population text, area text, the
    report's density of them, whether each was rounded)."""
    hundreds = rounded(persons, 100000)
    area = rounded(km2, 1000)
    return ("%d,%d" % (hundreds // 10, hundreds % 10), str(area), report_density(hundreds * 100, area),
            hundreds * 100000 != persons, area * 1000 != km2)


def rounding(line, column, pop_text, area_text, persons, km2, name=FILE):
    """The rounding's message for a country whose values mean `persons` and
    `km2`, or "" where the report prints the same density for the written
    values."""
    pop, area, printed, pop_rounded, area_rounded = written_values(persons, km2)
    meant = meant_density(persons, km2)
    if printed == meant:
        return ""
    said = []
    if pop_rounded:
        said.append("rahvaarv „%s“ ümardub väärtuseks „%s“" % (pop_text, pop))
    if area_rounded:
        said.append(("pindala „%s“ väärtuseks „%s“" if pop_rounded else "pindala „%s“ ümardub väärtuseks „%s“")
                    % (area_text, area))
    return "%s:%d:%d: hoiatus: %s, nii et aruanne kirjutab tiheduseks %s, mitte %s [umardus]\n" % (
        name, line, column, " ja ".join(said), printed, meant)


M = Fraction(1000000)  # persons in a million
K = Fraction(1000)  # km² in a thousand


@case
def main_paths(host):
    """A file already in the layout is itself (the sample); XML of other
    shapes (a wrapper, other tag names, a country on one line or as
    attributes, references, spellings and units the check knows) becomes the layout in the source's
    order, each rounding that changes a density said where its value
    stands; and what --fix writes, --fix writes again unchanged, and --check
    finds no error in."""
    problems = []
    status, out, err, _ = fix(host, sample())
    problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), sample(), 0,
                                   summary(45).encode()))
    messy = ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"  # 1
             "<andmed>\n"  # 2
             "  <riigid pindala-yksus=\"km²\">\n"  # 3
             "    <riik><nimi>Eesti</nimi><rahvaarv>1,3 mln</rahvaarv><pindala>45339</pindala></riik>\n"  # 4
             "    <riik>\n"  # 5
             "      <name>Fran&#231;a</name>\n"  # 6
             "      <population>68,2</population>\n"  # 7
             "      <area>551695</area>\n"  # 8
             "    </riik>\n"  # 9
             "    <riik><nimi>Monaco</nimi><rahvaarv>0,04</rahvaarv><pindala>2</pindala></riik>\n"  # 10
             "    <riik><nimi>Malta</nimi><rahvaarv>+0,55</rahvaarv><pindala>316</pindala></riik>\n"  # 11
             "    <riik><nimi>Läti</nimi><rahvaarv>1,9</rahvaarv><pindala>64589</pindala></riik>\n"  # 12
             "  </riigid>\n"
             "</andmed>\n").encode()
    # name, values as written, meaning (persons, km²), the population's line and the area's
    meanings = [("Eesti", "1,3 mln", "45339", 13 * M / 10, 45339, 4, 4),
                ("França", "68,2", "551695", 682 * M / 10, 551695, 7, 8),
                ("Monaco", "0,04", "2", 4 * M / 100, 2, 10, 10),
                ("Malta", "+0,55", "316", 55 * M / 100, 316, 11, 11),
                ("Läti", "1,9", "64589", 19 * M / 10, 64589, 12, 12)]
    lines = messy.split(b"\n")

    def column(line, tag, text):
        """Where a value's text stands on its line, in bytes from 1."""
        return lines[line - 1].index(b">" + text.encode() + b"</" + tag) + 2
    expected_out = []
    expected_err = ""
    for name, pop_text, area_text, persons, km2, pop_line, area_line in meanings:
        pop, area, _, pop_rounded, _ = written_values(persons, Fraction(km2))
        if pop_rounded:
            line, at = pop_line, column(pop_line, b"r" if pop_line == area_line else b"p", pop_text)
        else:
            line, at = area_line, column(area_line, b"p" if pop_line == area_line else b"a", area_text)
        expected_out.append((name.encode(), pop.encode(), area.encode()))
        expected_err += rounding(line, at, pop_text, area_text, persons, Fraction(km2))
    # The worked values, so that a slip in the helpers shows: Eesti 1300/45,
    # Monaco's 40 000 persons on 2 km², Malta's tie rounded up to 0,6.
    assert expected_out[0] == (b"Eesti", b"1,3", b"45") and expected_out[2] == (b"Monaco", b"0,0", b"0")
    assert expected_out[3] == (b"Malta", b"0,6", b"0") and expected_out[1][2] == b"552"
    assert "mitte 20000 [umardus]" in expected_err and "tiheduseks nan" in expected_err
    count = len(meanings)
    warnings = expected_err.count("hoiatus:")
    assert warnings == 5, expected_err
    status, out, err, _ = fix(host, messy)
    problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), layout(expected_out), 0,
                                   (expected_err + summary(count, 0, warnings)).encode()))
    # Again, on what it wrote: the same bytes, no message but the sum; and
    # the check finds no error there.
    status, again, err, _ = fix(host, out)
    problems.append(blackbox.check(blackbox.Result(again, err.encode(), status), out, 0, summary(count).encode()))
    result = blackbox.run(host, out, args=["--check"])
    if result.status != 0:
        problems.append("--check of the fixed file: status %d\n%s" % (result.status, result.stdout.decode()))
    # A country written as attributes, beside one of elements and one of
    # both: its values are the attributes' (a reference read), the list's
    # own name attribute none.
    attributes = (b'<riigid nimi="Euroopa">\n'
                  b'  <riik nimi="L&#228;ti" rahvaarv="1,9" pindala="65"><kood>LV</kood></riik>\n'
                  b'  <riik name="Soome" population="5,6" area="338"/>\n'
                  b'  <riik nimi="Eesti" rahvaarv="1,3"><pindala>45</pindala></riik>\n'
                  b'</riigid>\n')
    status, out, err, _ = fix(host, attributes)
    problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), layout(
        [("Läti".encode(), b"1,9", b"65"), (b"Soome", b"5,6", b"338"), (b"Eesti", b"1,3", b"45")]), 0,
        summary(3).encode()))
    return "".join(problems)


@case
def roundings(host):
    """Each value rounded to the nearest the layout holds, a tie away from
    zero, with a message only where the report's density changes: past its
    six digits, or to inf or nan. A whole count of hundreds of thousands and
    a whole area say nothing."""
    rows = [
        # population text, area text (with yksus="km²" where the area's unit is given), meaning
        ("1,3", "45", 13 * M / 10, 45 * K),  # in the layout already
        ("1,33", "45", 133 * M / 100, 45 * K),  # 1,3: 1330/45 is 29.5556, 1300/45 28.8889
        ("1,35", "45", 135 * M / 100, 45 * K),  # a tie: 1,4
        ("1,34999", "45", Fraction(134999, 100000) * M, 45 * K),  # below the tie: 1,3
        ("0,05", "0", 5 * M / 100, Fraction(0)),  # a tie to 0,1: inf stays inf
        ("0,04", "0", 4 * M / 100, Fraction(0)),  # 0,0 and area 0: inf becomes nan
        ("5,3", "70 tuh km²", 53 * M / 10, 70 * K),  # a unit that keeps the value: no rounding
        ("5,3", "500 km²", 53 * M / 10, Fraction(500)),  # 500 km²: a tie, written 1
        ("5,3", "499 km²", 53 * M / 10, Fraction(499)),  # written 0: a finite density becomes inf
    ]
    problems = []
    countries = []
    expected_err = ""
    line = 2
    for pop_text, area_text, persons, km2 in rows:
        area_xml = area_text
        attribute = ""
        if area_text.endswith(" km²") and "tuh" not in area_text:
            area_xml = area_text[:-4]
            attribute = " yksus=\"km²\""
        countries.append((pop_text, area_xml, attribute))
        pop, area, _, pop_rounded, _ = written_values(persons, km2)
        column = len(b"    <rahvaarv>") + 1 if pop_rounded else len(("    <pindala%s>" % attribute).encode()) + 1
        expected_err += rounding(line + (2 if pop_rounded else 3), column, pop_text, area_xml, persons, km2)
        line += 5
    data = b"<riigid>\n" + b"".join(
        ("  <riik>\n    <nimi>R%d</nimi>\n    <rahvaarv>%s</rahvaarv>\n    <pindala%s>%s</pindala>\n  </riik>\n"
         % (i, p, attribute, a)).encode() for i, (p, a, attribute) in enumerate(countries)) + b"</riigid>\n"
    expected = layout([(b"R%d" % i, written_values(persons, km2)[0].encode(), written_values(persons, km2)[1].encode())
                       for i, (_, _, persons, km2) in enumerate(rows)])
    # The rows' own worked results, by hand.
    assert [written_values(p, a)[:2] for _, _, p, a in rows] == [
        ("1,3", "45"), ("1,3", "45"), ("1,4", "45"), ("1,3", "45"), ("0,1", "0"), ("0,0", "0"),
        ("5,3", "70"), ("5,3", "1"), ("5,3", "0")]
    warnings = expected_err.count("hoiatus:")
    assert warnings == 6, expected_err  # 1,33; 1,35; 1,34999; 0,04 (nan); 500 km²; 499 km² (inf)
    status, out, err, _ = fix(host, data)
    problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), expected, 0,
                                   (expected_err + summary(len(rows), 0, warnings)).encode()))
    return "".join(problems)


def fail_closed_rows():
    """(what, source, the expected error's line, column and code)."""
    def one(name=b"Eesti", pop=b"1,3", area=b"45", pop_tag=b"rahvaarv", area_tag=b"pindala"):
        return (b"<riigid>\n  <riik>\n    <nimi>%s</nimi>\n    <%s>%s</%s>\n    <%s>%s</%s>\n  </riik>\n</riigid>\n"
                % (name, pop_tag, pop, pop_tag.split(b" ")[0], area_tag, area, area_tag.split(b" ")[0]))
    return [
        ("an unknown unit", one(area_tag=b'pindala yksus="sq ft"'), 5, 28, "atribuudi-uhik"),
        ("a spelling of no certain meaning", one(pop=b"1,3 mld"), 4, 15, "arv-tundmatu"),
        ("an empty value", one(area=b""), 5, 5, "tuhi-vaartus"),
        ("a negative area", one(area=b"-45"), 5, 14, "negatiivne"),
        ("a population past the world's", one(pop=b"9000,0"), 4, 15, "rahvaarv-liiga-suur"),
        ("a value twice", one(area=b"45</pindala><pindala>46"), 5, 14, "topelt-vaartus"),
        ("markup in a value", one(pop=b"1,<b>3</b>"), 4, 15, "margistus-vaartuses"),
        ("no name", b"<riigid>\n  <riik>\n    <rahvaarv>1,3</rahvaarv>\n    <pindala>45</pindala>\n  </riik>\n"
         b"</riigid>\n", 2, 3, "nimi-puudu"),
        ("a name holding <", one(name=b"a &lt; b"), 3, 11, "nimi-kirjutamatu"),
        ("a name holding &", one(name=b"AT&amp;T"), 3, 11, "nimi-kirjutamatu"),
        ("a name holding a line end", one(name=b"Ees&#10;ti"), 3, 11, "nimi-kirjutamatu"),
        ("a name holding a tab", one(name=b"Ees\tti"), 3, 11, "nimi-kirjutamatu"),
        ("a name holding a C1 control", one(name=b"Ees&#x9B;ti"), 3, 11, "nimi-kirjutamatu"),
        ("a name holding a C1 control as its bytes", one(name=b"Ees\xc2\x9bti"), 3, 11, "nimi-kirjutamatu"),
        ("an escape, which XML does not allow", one(name=b"Ees&#x1B;ti"), 3, 20, "xml-vigane"),
        ("a file that is not XML", b"<riigid>\n  <riik>\n    <nimi>Eesti</nimi>\n  </riigid>\n", 4, 3, "xml-vigane"),
        ("a reference XML does not know", one(name=b"T&uuml;rgi"), 3, 12, "tundmatu-viide"),
        ("a name not UTF-8", one(name=b"T\xfcrgi"), 3, 12, "xml-tundmatu"),
        ("UTF-16", "<riigid>\n</riigid>\n".encode("utf-16"), 1, 1, "xml-tundmatu"),
        ("a CSV line with a field missing",
         b"nimi,rahvaarv,pindala,tihedus,erinevus\r\nEesti,1300,45,28.888889,3.1\r\nL\xc3\xa4ti,1900\r\n",
         3, 1, "rida-vigane"),
        ("a CSV line with a stray quote",
         b'nimi,rahvaarv,pindala,tihedus,erinevus\r\nEe"sti,1300,45,28.888889,3.1\r\n', 2, 3, "rida-vigane"),
        ("a CSV population that is no whole number",
         b"nimi,rahvaarv,pindala,tihedus,erinevus\r\nEesti,1300.5,45,28.9,3.1\r\n", 2, 7, "arv-tundmatu"),
        ("a JSON Lines line that is no object",
         b'{"nimi": "Eesti", "rahvaarv": 1300, "pindala": 45, "tihedus": 28.9, "erinevus": 1}\n'
         b'{"nimi": "L\xc3\xa4ti", "rahvaarv": 1900\n', 2, 35, "rida-vigane"),
        ("a JSON Lines record without a key of the form",
         b'{"nimi": "Eesti", "rahvaarv": 1300, "pindala": 45, "tihedus": 28.9, "erinevus": 1}\n'
         b'  {"nimi": "L\xc3\xa4ti", "rahvaarv": 1900000, "pindala": 64589}\n', 2, 3, "rida-vigane"),
        ("a JSON Lines name holding a control character",
         b'{"nimi": "Ees\\u0007ti", "rahvaarv": 1300, "pindala": 45, "tihedus": 28.9, "erinevus": null}\n',
         1, 10, "nimi-kirjutamatu"),
        ("a JSON Lines country without its area",
         b'{"nimi": "Eesti", "rahvaarv": 1300, "pindala": null, "tihedus": null, "erinevus": null}\n',
         1, 48, "arv-tundmatu"),
    ]


@case
def fail_closed(host):
    """Where the source's meaning is not known, or a name is one no file in
    the layout gives the report as meant, nothing is written (standard
    output empty, -o's file as it was), the error is said where it stands,
    with its code, and the status is 1."""
    problems = []
    old = b"an older file\n"
    for what, data, line, column, code in fail_closed_rows():
        status, out, err, written = fix(host, data, out="out.xml", before=old)
        said = [l for l in err.split("\n") if ": viga: " in l]
        where = "%s:%d:%d: viga: " % (FILE, line, column)
        if status != 1 or out or written != old:
            problems.append("%s: status %d, stdout %r, OUT %r" % (what, status, out[:60], (written or b"")[:60]))
        if not any(l.startswith(where) and l.endswith("[%s]" % code) for l in said):
            problems.append("%s: no error at %d:%d [%s]; said:\n%s" % (what, line, column, code, err))
        if not err.endswith("%d viga, 0 hoiatust, 0 märkust\n" % len(said)):
            problems.append("%s: the sum does not count the errors:\n%s" % (what, err))
        # Without -o, nothing on standard output either.
        status, out, _, _ = fix(host, data)
        if status != 1 or out:
            problems.append("%s, without -o: status %d, stdout %r" % (what, status, out[:60]))
    return "\n".join(problems)


@case
def usage_errors(host):
    """--fix beside --check or --format, an abbreviation that names it and
    --format alike, and a source whose kind cannot be told (no XML, no CSV
    header of the forms, the JSON form, nothing at all): a usage error,
    nothing on standard output, status 2."""
    problems = []
    kind = "faili %s vormingut ei saa teada: see pole XML ega vormingu csv või jsonl fail" % FILE
    json_form = blackbox.run(host, sample(), args=["-f", "json"]).stdout
    for args, data, message in [
            (["--check"], sample(), "võtmeid --fix ja --check ei saa koos kasutada"),
            (["-c"], sample(), "võtmeid --fix ja --check ei saa koos kasutada"),
            (["-f", "csv"], sample(), "võtmeid --fix ja --format ei saa koos kasutada"),
            (["--format=text"], sample(), "võtmeid --fix ja --format ei saa koos kasutada"),
            (["--f"], sample(), "võti --f on mitmetähenduslik: --fix või --format"),
            ([], b"Eesti 1,3 45\n", kind),
            ([], b"name,population,area\nEesti,1300,45\n", kind),
            ([], b"", kind),
            ([], b" \n\n", kind),
            ([], json_form, kind)]:
        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            result = blackbox.run_there(host, workdir, environment, ["--fix"] + args + [FILE])
        stderr = result.stderr.replace(b"\r\n", b"\n") if host.windows else result.stderr
        problems.append(blackbox.check(blackbox.Result(result.stdout, stderr, result.status), b"", 2,
                                       usage_error(message).encode()))
    return "".join(p for p in problems if p)


@case
def elements_beside_the_values(host):
    """An element that holds no value is no country: a <meta> beside the
    list in its wrapper, an <info> around a country's values. One country
    written, counted once, no message but the sum."""
    problems = []
    eesti = layout([(b"Eesti", b"1,3", b"45")])
    for data in [b"<export><meta>x</meta><riigid>\n"
                 b"<riik><nimi>Eesti</nimi><rahvaarv>1,3</rahvaarv><pindala>45</pindala></riik>\n"
                 b"</riigid></export>\n",
                 b"<riigid>\n<riik><nimi>Eesti</nimi><info><rahvaarv>1,3</rahvaarv><pindala>45</pindala></info>"
                 b"</riik>\n</riigid>\n"]:
        status, out, err, _ = fix(host, data)
        problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), eesti, 0, summary(1).encode()))
    return "".join(p for p in problems if p)


@case
def forms_told_by_content(host):
    """Only the forms as the program writes them are read as its forms: a
    CSV of another header (the first three columns alone, a table of one's
    own in persons and km²) and one-line JSON that holds no record of JSON
    Lines (the JSON form on one line, a record without the form's keys) are
    a source whose kind cannot be told, a usage error, nothing written."""
    problems = []
    kind = "faili %s vormingut ei saa teada: see pole XML ega vormingu csv või jsonl fail" % FILE
    json_form = blackbox.run(host, sample(), args=["-f", "json"]).stdout
    one_line = b" ".join(line.strip() for line in json_form.splitlines()) + b"\n"
    assert one_line.startswith(b'{ "riigid": [ {"nimi": "Albaania"') and one_line.count(b"\n") == 1
    for data in [b"nimi,rahvaarv,pindala\nEesti,1331000,45339\n",
                 b"nimi,rahvaarv,pindala,tihedus\r\nEesti,1331,45,29.3566\r\n",
                 b"nimi,rahvaarv,pindala,erinevus,tihedus\r\nEesti,1331,45,0,29.3566\r\n",
                 b"nimi,rahvaarv,pindala,tihedus,erinevus,kood\r\nEesti,1331,45,29.3566,0,EE\r\n",
                 b'{"riigid": []}\n',
                 one_line,
                 b'{"nimi": "Eesti", "rahvaarv": 1331000, "pindala": 45339}\n',
                 b'{"nimi": "Eesti", "rahvaarv": 1331, "pindala": 45, "tihedus": 29.3566\n',
                 b"{}\n"]:
        status, out, err, written = fix(host, data, out="out.xml", before=b"old\n")
        said = blackbox.check(blackbox.Result(out, err.encode(), status), b"", 2, usage_error(kind).encode())
        if said or written != b"old\n":
            problems.append("%r: %s-o's file now %r\n" % (data[:50], said, written))
    return "".join(problems)


@case
def forms_back(host):
    """The program's own CSV and JSON Lines forms, on standard input, give
    back the file they were made of, byte for byte; so does a CSV as a
    spreadsheet saves it (a byte-order mark, LF line ends, every field
    quoted). Names with a comma or a quote survive the quoting; a
    population the layout cannot hold is rounded and said at its field."""
    problems = []
    data = layout([(b"Eesti", b"1,3", b"45"), (b'Cura\xc3\xa7ao, "Kor\xc3\xb5rsaar"', b"0,2", b"0"),
                   (b"\xc3\x85land \\ 1", b"0,0", b"2")])
    for form in ["csv", "jsonl"]:
        made = blackbox.run(host, data, args=["-f", form]).stdout
        status, out, err, _ = fix(host, None, feed=made)
        problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), data, 0,
                                       summary(3, name="-").encode()))
    for form in ["csv", "jsonl"]:
        made = blackbox.run(host, sample(), args=["-f", form]).stdout
        status, out, err, _ = fix(host, None, feed=made)
        problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), sample(), 0,
                                       summary(45, name="-").encode()))
    spreadsheet = ('\ufeff"nimi","rahvaarv","pindala","tihedus","erinevus"\n'
                   '"Eesti","1300","45","28.888889","1"\n'
                   '"Cura\u00e7ao, ""Kor\u00f5rsaar""","200","0","inf","inf"\n'
                   '"\u00c5land \\ 1","0","2","0","1"\n').encode()
    status, out, err, _ = fix(host, spreadsheet)
    problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), data, 0, summary(3).encode()))
    # 1 331 thousand: 1,3; the message at the field, line 2, column 7.
    csv = b"nimi,rahvaarv,pindala,tihedus,erinevus\r\nEesti,1331,45,29.5778,0\r\n"
    expected_err = rounding(2, 7, "1331", "45", 1331 * K, 45 * K)
    status, out, err, _ = fix(host, csv)
    problems.append(blackbox.check(blackbox.Result(out, err.encode(), status), layout([(b"Eesti", b"1,3", b"45")]),
                                   0, (expected_err + summary(1, 0, 1)).encode()))
    jsonl = (b'{"pindala": 45, "erinevus": 0, "muu": [1], "nimi": "Ees\\u0074i \\ud83c\\uddea\\ud83c\\uddea", '
             b'"tihedus": 29.9778, "rahvaarv": 1349}\n')
    status, out, err, _ = fix(host, jsonl)
    expected_err = rounding(1, jsonl.index(b"1349") + 1, "1349", "45", 1349 * K, 45 * K)
    if status != 0 or out != layout([("Eesti \U0001F1EA\U0001F1EA".encode(), b"1,3", b"45")]) or \
            err != expected_err + summary(1, 0, 1):
        problems.append("JSON Lines with keys in another order, escapes and other keys: status %d\n%r\n%s"
                        % (status, out, err))
    return "".join(p for p in problems if p)


@case
def unreadable(host):
    """A source that cannot be opened or read: the report's message on
    standard error, nothing on standard output, status 1, and -o's file as
    it was."""
    problems = []
    setups = [("directory", "Faili ei saa avada!\n")]
    if not host.windows:
        setups.append(("read-error", "Faili ei saa lugeda!\n"))
    for setup, message in setups:
        for args in (["--fix"], ["--fix", "-o", "../../out.xml"]):
            with blackbox.laid_out(host, None, setup) as (scratch, workdir, environment):
                with open(os.path.join(scratch, "out.xml"), "wb") as f:
                    f.write(b"old\n")
                result = blackbox.run_there(host, workdir, environment, args)
                with open(os.path.join(scratch, "out.xml"), "rb") as f:
                    kept = f.read()
            stderr = result.stderr.replace(b"\r\n", b"\n") if host.windows else result.stderr
            said = blackbox.check(blackbox.Result(result.stdout, stderr, result.status), b"", 1, message.encode())
            if said or kept != b"old\n":
                problems.append("%s, %s: %s-o's file now %r" % (setup, " ".join(args), said, kept))
    return "\n".join(problems)


@case
def output_onto_source(host):
    """-o may name the source itself: it is replaced only once the whole new
    file is written, and where the fix fails it stays as it was."""
    problems = []
    messy = b"<riigid><riik><nimi>Eesti</nimi><rahvaarv>1,3</rahvaarv><pindala>45</pindala></riik></riigid>\n"
    for data, expected, status_expected in [(messy, layout([(b"Eesti", b"1,3", b"45")]), 0),
                                            (messy.replace(b"45", b"4,5"), None, 1)]:
        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            result = blackbox.run_there(host, workdir, environment, ["--fix", "-o", FILE, FILE])
            with open(os.path.join(scratch, "EuroopaRiigid.xml"), "rb") as f:
                now = f.read()
            left = [n for n in os.listdir(scratch) if n.startswith(".tihedus-")]
        if result.status != status_expected or result.stdout or now != (expected or data) or left:
            problems.append("-o onto the source (%s): status %d, stdout %r, file now %r, left %r\n%s" % (
                "fixable" if expected else "not fixable", result.status, result.stdout, now, left,
                result.stderr.decode("utf-8", "replace")))
    return "\n".join(problems)


@case
def contradicting_units(host):
    """Two units for one value cannot both hold (the text's own against an
    attribute's, or two attributes, the list's among them): the meaning is
    not known, so nothing is written and the error names both; units that
    say the same are written as they mean it. The tester's smallest files."""
    def one(pop=b"<rahvaarv>1,3</rahvaarv>", area=b"<pindala>45</pindala>", head=b"<riigid>"):
        return head + b"\n  <riik>\n    <nimi>Eesti</nimi>\n    " + pop + b"\n    " + area + b"\n  </riik>\n</riigid>\n"

    def said(line, start, value, why):
        return "%s:%d:%d: viga: %s: %s, nii et parandus ei saa teada, mida fail tähendab [atribuudi-uhik]" % (
            FILE, line, len(start.encode()) + 1, value, why)
    text = " annab väärtusele teise ühiku kui väärtuse enda tekst"
    rows = [
        (one(area='<pindala yksus="km²">45 tuh km²</pindala>'.encode()),
         said(5, '    <pindala yksus="km²">', "pindala „45 tuh km²“", 'atribuut „yksus="km²"“' + text)),
        (one(pop=b'<rahvaarv kordaja="tuhat">1,3 mln</rahvaarv>'),
         said(4, '    <rahvaarv kordaja="tuhat">', "rahvaarv „1,3 mln“", 'atribuut „kordaja="tuhat"“' + text)),
        (one(pop=b'<rahvaarv kordaja="tuhat" unit="million">1,3</rahvaarv>'),
         said(4, '    <rahvaarv kordaja="tuhat" unit="million">', "rahvaarv „1,3“",
              'atribuut „kordaja="tuhat"“ ja „unit="million"“ annavad väärtusele eri ühikud')),
        (one(area='<pindala yksus="km²" unit="sq mi">45339</pindala>'.encode()),
         said(5, '    <pindala yksus="km²" unit="sq mi">', "pindala „45339“",
              'atribuut „yksus="km²"“ ja „unit="sq mi"“ annavad väärtusele eri ühikud')),
        (one(area='<pindala>45 tuh km²</pindala>'.encode(), head='<riigid pindala-yksus="km²">'.encode()),
         said(5, "    <pindala>", "pindala „45 tuh km²“", 'atribuut „pindala-yksus="km²"“' + text)),
        (one(area='<pindala unit="sq mi">17505 tuh km²</pindala>'.encode()),
         said(5, '    <pindala unit="sq mi">', "pindala „17505 tuh km²“", 'atribuut „unit="sq mi"“' + text)),
        (one(area='<pindala>45 tuh km²</pindala> sq mi'.encode()),
         said(5, "    <pindala>", "pindala „45 tuh km²“", "elemendi järel olev ühik „sq mi“" + text)),
        # tuhat is a scale the fix knows, but says no area's unit.
        (one(area='<pindala yksus="km²" kordaja="tuhat">45</pindala>'.encode()),
         said(5, '    <pindala yksus="km²" kordaja="tuhat">', "pindala „45“",
              'atribuut „kordaja="tuhat"“ annab kordaja, aga pindala ühikut (km², tuh km², sq mi, …) ei anna')),
    ]
    problems = []
    old = b"an older file\n"
    for data, expected in rows:
        status, out, err, written = fix(host, data, out="out.xml", before=old)
        if status != 1 or out or written != old or err != expected + "\n" + summary(1, errors=1):
            problems.append("%r: status %d, OUT %r, said\n%s\nexpected\n%s" % (data, status, written, err, expected))
    # Units that say the same: Estonia's values as the layout writes them.
    agreeing = [
        one(pop=b'<rahvaarv yksus="mln">1,3 mln</rahvaarv>'),
        one(area='<pindala yksus="tuh km²" unit="thousand km2">45 tuh km²</pindala>'.encode()),
        one(area='<pindala>45</pindala>'.encode(), head='<riigid pindala-yksus="tuh km²">'.encode()),
    ]
    for data in agreeing:
        status, out, err, _ = fix(host, data)
        if status != 0 or out != one() or err != summary(1):
            problems.append("%r: status %d, wrote\n%r\nsaid\n%s" % (data, status, out, err))
    return "\n".join(problems)


# A country inside another, as the tester met it: on one line; in the
# layout's own lines with the outer </riik> left out (closed after the
# inner one); and with the outer country's values after the inner one.
NESTED = [
    b"<riigid>\n<riik><nimi>A</nimi><rahvaarv>1,0</rahvaarv><pindala>1</pindala>"
    b"<riik><nimi>B</nimi><rahvaarv>2,0</rahvaarv><pindala>2</pindala></riik></riik>\n</riigid>\n",
    b"<riigid>\n  <riik>\n    <nimi>A</nimi>\n    <rahvaarv>1,0</rahvaarv>\n    <pindala>1</pindala>\n"
    b"  <riik>\n    <nimi>B</nimi>\n    <rahvaarv>2,0</rahvaarv>\n    <pindala>2</pindala>\n  </riik>\n"
    b"  </riik>\n</riigid>\n",
    b"<riigid>\n<riik><riik><nimi>B</nimi><rahvaarv>2,0</rahvaarv><pindala>2</pindala></riik>"
    b"<nimi>A</nimi><rahvaarv>1,0</rahvaarv><pindala>1</pindala></riik>\n</riigid>\n",
]


@case
def country_in_a_country(host):
    """A country inside another means no known thing (whose values are
    which, in what order the two stand): nothing is written, status 1, the
    error said where the inner country begins."""
    where = [(2, len(b"<riik><nimi>A</nimi><rahvaarv>1,0</rahvaarv><pindala>1</pindala>") + 1), (6, 3),
             (2, len(b"<riik>") + 1)]
    problems = []
    old = b"an older file\n"
    for data, (line, column) in zip(NESTED, where):
        expected = ("%s:%d:%d: viga: siin algab riik, mis on real 2 algava riigi sees, nii et parandus ei saa "
                    "teada, millised väärtused on kumma riigi omad ja mis järjekorras riigid on [riik-riigis]\n"
                    % (FILE, line, column)) + summary(2, errors=1)
        status, out, err, written = fix(host, data, out="out.xml", before=old)
        if status != 1 or out or written != old or err != expected:
            problems.append("%r: status %d, OUT %r, said\n%s\nexpected\n%s" % (data, status, written, err, expected))
    return "\n".join(problems)


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
