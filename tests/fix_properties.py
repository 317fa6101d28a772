#!/usr/bin/env python3
"""tihedus --fix, held to its properties on files of many shapes whose
meaning the generator knows: a file it must accept comes out in the
documented layout, which the check passes, which the report prints as the
source means it rounded as the layout holds it, and which --fix writes
again byte for byte; a file it must refuse writes nothing, with -o or
without. The seed is printed, and each failing file is kept and named."""

import os
import random
import re
import sys
import tempfile
from fractions import Fraction

import blackbox
import meaning
import model
from blackbox import case, sample

SEED = int(os.environ.get("TIHEDUS_FIX_SEED", "4444"))
MILLION = 10**6
# The report reads a population x,y as 1000x + 100y thousand, an area as
# whole thousands of km²: what the layout holds of a count of persons and
# of km², the steps the fix rounds them to.
POPULATION_STEP, AREA_STEP = 100_000, 1000


def nearest(value: Fraction, step: int) -> int:
    """`value` in steps of `step`, to the nearest one, a tie away from zero
    (no value here is below zero)."""
    steps, rest = divmod(Fraction(value), step)
    return int(steps) + (2 * rest >= step)


# A country's meaning: (name, persons, km²), the counts exact fractions.
def layout(countries) -> bytes:
    """The file the fix must write for countries of that meaning: the
    documented layout, UTF-8, LF, the names as their characters."""
    rows = []
    for name, persons, km2 in countries:
        tenths = nearest(persons, POPULATION_STEP)
        rows.append((name, "%d,%d" % divmod(tenths, 10), "%d" % nearest(km2, AREA_STEP)))
    return ("\n".join(meaning.layout_lines(rows)) + "\n").encode()


def rounded(countries):
    """The meaning the layout of `countries` holds."""
    return [(name, Fraction(nearest(persons, POPULATION_STEP) * POPULATION_STEP),
             Fraction(nearest(km2, AREA_STEP) * AREA_STEP)) for name, persons, km2 in countries]


# Names with letters beyond ASCII and the characters that markup quotes or
# ends (> " '), which the layout carries as they are.
NAMES = ["Eesti", "Läti", "Küpros", "Šveits", "Põhja-Makedoonia", "Bosnia ja Hertsegoviina", "Côte d'Ivoire",
         "São Tomé ja Príncipe", 'Riik "Kaks"', "A>B", "Ühendkuningriik", "Türgi", "Česko", "Österreich",
         "Ísland", "Moldova", "Liechtenstein", "Vatikan"]
NAMED_REFERENCES = {">": "&gt;", '"': "&quot;", "'": "&apos;"}
PERSON_SPACES = meaning.PERSON_SPACES


def written_name(name, rng):
    """A name as the file writes it: now and then a character as a
    character reference, decimal or hex, or as its predefined entity."""
    out = []
    for c in name:
        r = rng.random()
        if c in NAMED_REFERENCES and r < 0.5:
            out.append(NAMED_REFERENCES[c])
        elif r < 0.08:
            out.append("&#%d;" % ord(c))
        elif r < 0.12:
            out.append("&#x%X;" % ord(c) if rng.random() < 0.5 else "&#x%x;" % ord(c))
        else:
            out.append(c)
    return "".join(out)


def decimal_comma(value: Fraction, places: int) -> str:
    """`value` (with at most `places` decimals) with a decimal comma, no
    decimal where it is whole."""
    scaled = value * 10**places
    assert scaled.denominator == 1
    whole, fraction = divmod(int(scaled), 10**places)
    if fraction == 0:
        return "%d" % whole
    return ("%d,%0*d" % (whole, places, fraction)).rstrip("0")


# The units of a population (persons in one) and of an area (km² in one),
# and how many decimals of each the check reads.
POPULATION_UNITS = {None: (MILLION, 6), "mln": (MILLION, 6), "tuhat": (1000, 3), "inimest": (1, 0)}
AREA_UNITS = {None: (1000, 0), "tuh km²": (1000, 0), "km²": (1, 0), "km2": (1, 0), "ha": (Fraction(1, 100), 0),
              "sq mi": (Fraction(2589988110336, 10**12), 0)}
ASCII_AREA_UNITS = [u for u in AREA_UNITS if u is None or u.isascii()]


def population_text(persons, unit, rng, plain):
    """The population's text in `unit` (None: the documented millions, no
    attribute), in the spellings whose meaning is certain unless `plain`."""
    per, places = POPULATION_UNITS[unit]
    text = decimal_comma(Fraction(persons, per), places)
    if unit is not None or plain:
        return text
    kind = rng.randrange(10)
    if kind == 0 and text.startswith("0,"):
        text = text[1:]  # ,5
    elif kind == 1:
        text = "+" + text
    elif kind == 2:
        text = "0" * rng.randrange(1, 4) + text
    elif kind == 3 and "," in text:
        text = text.replace(",", rng.choice([", ", " ,"]))
    elif kind in (4, 5):
        text += rng.choice(PERSON_SPACES + [" ", ""]) + rng.choice(["mln", "mln.", "milj", "milj.", "miljonit"])
    elif kind == 6:
        text = rng.choice(PERSON_SPACES) + text + rng.choice(PERSON_SPACES)
    return text


def area_text(count, unit, rng, plain):
    """The area's text, a whole `count` of `unit`, spelt as above."""
    text = "%d" % count
    if unit is not None or plain:
        return text
    kind = rng.randrange(8)
    if kind == 0:
        text += rng.choice([",0", ".0", ",00"])
    elif kind == 1:
        text = "+" + text
    elif kind == 2:
        text = "0" * rng.randrange(1, 4) + text
    elif kind in (3, 4):
        spaces = PERSON_SPACES + [" "]
        text += rng.choice(spaces) + rng.choice(["tuh", "tuh.", "tuhat"]) + rng.choice(spaces) + \
            rng.choice(["km²", "km2"])
    return text


def persons_meant(rng, unit):
    """A count of persons (which each unit can write, to the person): at the
    layout's step, at a tie between two of them or a few persons beside
    one, few enough to round to 0,0 or just past, or any count."""
    kind = rng.randrange(6)
    tie = rng.randrange(0, 15_000) * POPULATION_STEP + POPULATION_STEP // 2
    if kind == 0:
        return rng.randrange(0, 15_000) * POPULATION_STEP
    if kind == 1:
        return tie
    if kind == 2:
        return tie + rng.choice([-1, 1]) * rng.choice([1, 2, 10, 1000])
    if kind == 3:
        return rng.randrange(0, 300_000)
    return rng.randrange(0, 1_500_000_000)


def area_meant(rng, unit):
    """A whole count of `unit` and the km² it is: at the layout's step, at a
    tie or a few of the unit beside one, small enough to round to 0 or just
    past, or any."""
    per = AREA_UNITS[unit][0]
    kind = rng.randrange(6)
    tie = rng.randrange(0, 18_000) * AREA_STEP + AREA_STEP // 2
    if kind == 0:
        km2 = rng.randrange(0, 18_000) * AREA_STEP
    elif kind in (1, 2):
        km2 = tie
    elif kind == 3:
        km2 = rng.randrange(0, 1500)
    else:
        km2 = rng.randrange(0, 18_000_000)
    if unit is None or unit == "tuh km²":
        count = nearest(km2, AREA_STEP)
        return count, Fraction(count * AREA_STEP)
    count = int(Fraction(km2) / per)
    if kind == 2:  # beside the tie: by a unit or two, or by a hundredth of a km² or less
        if per.denominator == 1:
            count += rng.choice([-1, 1]) * rng.choice([1, 2])
        elif per < 1:
            count += rng.choice([-1, 1]) * rng.choice([1, 2, 30, 49, 51])
        else:  # the count whose km² come nearest the tie, a part of a km² from it
            count = min((count - 1, count, count + 1), key=lambda n: abs(n * per - km2))
        count = max(0, count)
    return count, count * per


class Country:
    def __init__(self, name, written, persons, km2, texts, units):
        self.name, self.written, self.persons, self.km2 = name, written, persons, km2
        self.texts = texts  # {"nimi": ..., "rahvaarv": ..., "pindala": ...} as written
        self.units = units  # {"rahvaarv": unit or None, "pindala": ...} given on the value


def make_country(rng, list_units, plain, ascii_only):
    """A country of a random meaning, its values written in a unit its
    list gives, or one its own attribute gives, or the documented one."""
    name = rng.choice(NAMES)
    own = {}
    pop_unit = list_units.get("rahvaarv")
    if pop_unit is None and not plain and rng.random() < 0.25:
        pop_unit = own["rahvaarv"] = rng.choice([u for u in POPULATION_UNITS if u])
    area_unit = list_units.get("pindala")
    if area_unit is None and not plain and rng.random() < 0.3:
        area_unit = own["pindala"] = rng.choice([u for u in (ASCII_AREA_UNITS if ascii_only else AREA_UNITS) if u])
    persons = persons_meant(rng, pop_unit)
    count, km2 = area_meant(rng, area_unit)
    spelt = plain or ascii_only
    texts = {"nimi": written_name(name, rng), "rahvaarv": population_text(persons, pop_unit, rng, spelt),
             "pindala": area_text(count, area_unit, rng, spelt)}
    return Country(name, texts["nimi"], Fraction(persons), km2, texts, own)


# Tag names as files write them: the documented ones, English ones, in
# any case, with a namespace prefix.
TAGS = {"documented": {"nimi": "nimi", "rahvaarv": "rahvaarv", "pindala": "pindala", "riik": "riik", "riigid": "riigid"},
        "english": {"nimi": "name", "rahvaarv": "population", "pindala": "area", "riik": "country",
                    "riigid": "countries"}}
UNIT_ATTRIBUTES = ["yksus", "unit", "ühik", "units", "kordaja"]


def element(tag, attributes, text):
    return "<%s%s>%s</%s>" % (tag, "".join(' %s="%s"' % a for a in attributes), text, tag)


class Shape:
    """How one generated file is laid out: its choices, said in its
    description."""

    def __init__(self, rng):
        self.rng = rng
        self.said = []

    def chance(self, p, what):
        if self.rng.random() < p:
            self.said.append(what)
            return True
        return False


def generated_file(rng):
    """A file of random countries in a random shape, and their meaning:
    (bytes, [(name, persons, km²)], what its shape is)."""
    shape = Shape(rng)
    page = rng.choice(meaning.PROMISE_PAGES[:5]) if shape.chance(0.1, "a code page") else None
    by_order = shape.chance(0.08, "tags the check does not know, by their order")
    plain = by_order or shape.chance(0.15, "plain values")
    english = not by_order and shape.chance(0.25, "English tags")
    tags = dict(TAGS["english" if english else "documented"])
    if by_order:
        tags.update(nimi="n", rahvaarv="r", pindala="p")
    if not by_order and shape.chance(0.15, "in upper or mixed case"):
        tags = {k: rng.choice([v.upper(), v.capitalize()]) for k, v in tags.items()}
    prefix = ""
    if shape.chance(0.1, "a namespace prefix"):
        prefix = "x:"
        tags = {k: prefix + v for k, v in tags.items()}
    list_units = {}
    if not plain and shape.chance(0.15, "a unit for the list"):
        which = rng.choice(["rahvaarv", "pindala"])
        list_units[which] = rng.choice([u for u in (POPULATION_UNITS if which == "rahvaarv" else
                                                    (ASCII_AREA_UNITS if page else AREA_UNITS)) if u])
    # Values by their order are read in countries right below the root.
    lists = [[make_country(rng, list_units, plain, page is not None) for _ in range(rng.randrange(1, 5))]
             for _ in range(2 if not by_order and shape.chance(0.15, "two lists in a wrapper") else 1)]
    wrapper = len(lists) > 1 or (not by_order and shape.chance(0.15, "a wrapper around the list"))
    one_line = shape.chance(0.2, "countries on one line")
    extras = not by_order and shape.chance(0.25, "elements beside the values")
    shuffled = not by_order and shape.chance(0.15, "values in another order")
    comments = shape.chance(0.15, "comments")
    entity = not page and not by_order and shape.chance(0.1, "a name from a DOCTYPE's entity")
    root = "andmed" if wrapper else tags["riigid"]
    root_attributes = ""
    if prefix:
        root_attributes += ' xmlns:x="urn:riigid"'
    if list_units:
        (which, unit), = list_units.items()
        root_attributes += ' %s-%s="%s"' % (tags[which].split(":")[-1].lower(), rng.choice(["yksus", "unit"]), unit)
    # The name of the first country, as an entity the DOCTYPE declares
    # (a value without markup or a quote in it).
    first = lists[0][0]
    if entity and not re.search("[\"&<>%]", first.name):
        first.texts["nimi"] = "&n1;"
    else:
        entity = False
    lines = []
    if page:
        lines.append('<?xml version="1.0" encoding="%s"?>' % page[0])
    elif shape.chance(0.2, "an XML declaration"):
        lines.append('<?xml version="1.0" encoding="UTF-8"?>')
    if entity:
        lines.append('<!DOCTYPE %s [<!ENTITY n1 "%s">]>' % (root, first.name))
    if wrapper:
        lines.append("<andmed%s>" % root_attributes)
    for countries in lists:
        lines.append("<%s%s>" % (tags["riigid"], "" if wrapper else root_attributes))
        for c in countries:
            values = []
            for key in ("nimi", "rahvaarv", "pindala"):
                attributes = []
                if key in c.units:
                    attributes.append((rng.choice(UNIT_ATTRIBUTES), c.units[key]))
                values.append(element(tags[key], attributes, c.texts[key]))
            if shuffled:
                rng.shuffle(values)
            if extras:
                for extra in rng.sample(["<kood>EE</kood>", "<pealinn>Tallinn</pealinn>",
                                         '<%s xml:lang="en">Other name</%s>' % (tags["nimi"], tags["nimi"]),
                                         "<aasta>2024</aasta>"], rng.randrange(1, 3)):
                    values.insert(rng.randrange(len(values) + 1), extra)
            if comments and rng.random() < 0.5:
                lines.append("  <!-- %s -->" % rng.choice(["allikas: Eurostat", "<riik> vana", "2024"]))
            if one_line:
                lines.append("  <%s>%s</%s>" % (tags["riik"], "".join(values), tags["riik"]))
            else:
                lines += ["  <%s>" % tags["riik"]] + ["    " + v for v in values] + ["  </%s>" % tags["riik"]]
        lines.append("</%s>" % tags["riigid"])
    if wrapper:
        lines.append("</andmed>")
    text = "\n".join(lines) + "\n"
    if page:
        data = text.encode(page[1], errors="xmlcharrefreplace")
    else:
        data = text.encode()
        if shape.chance(0.1, "a byte-order mark"):
            data = b"\xef\xbb\xbf" + data
    if shape.chance(0.15, "CR LF"):
        data = data.replace(b"\n", b"\r\n")
    if list_units or any(c.units for countries in lists for c in countries):
        shape.said.append("a unit in an attribute")
    countries = [(c.name, c.persons, c.km2) for countries in lists for c in countries]
    return data, countries, shape.said


# What the layout cannot carry or the check cannot know, made in a file
# that would else be accepted: (what, a change of its text).
def unknown_unit(text, rng):
    return re.sub(r"<(pindala|rahvaarv|area|population)>", r'<\1 yksus="vakka">', text, count=1)


def in_a_name(written):
    def change(text, rng):
        return re.sub(r"(<(?:nimi|name)>)", r"\1" + written.replace("\\", "\\\\"), text, count=1)
    return change


REFUSED = [
    ("a unit the check does not know", unknown_unit),
    ("not well-formed: a country's end tag missing", lambda text, rng: re.sub(r"</(riik|country)>", "", text, count=1)),
    ("not well-formed: cut short", lambda text, rng: text[:len(text) * 2 // 3]),
    ("not well-formed: a bare ampersand in a name", in_a_name("A & B ")),
    ("not well-formed: an HTML entity in a name", in_a_name("&uuml;")),
    ("a name holding <", in_a_name("&lt;")),
    ("a name holding &", in_a_name("&amp;")),
    ("a name holding a line feed", in_a_name("&#10;")),
    ("a name holding a CR", in_a_name("&#13;")),
    ("a name holding a tab", in_a_name("&#9;")),
    ("a name holding DEL", in_a_name("&#127;")),
]


def refused_file(rng):
    """A plain generated file with one thing in it that --fix must refuse."""
    what, change = rng.choice(REFUSED)
    while True:  # a file with an element the change can be made in
        data, _, said = generated_file(rng)
        text = data.decode("utf-8", errors="surrogateescape")
        changed = change(text, rng)
        if changed != text:
            return changed.encode("utf-8", errors="surrogateescape"), said + [what]


# Spellings the check may not know, whose meaning a person reads all the
# same: --fix may refuse them, but what it writes of them must be as meant.
def grouped_file(rng):
    persons = rng.randrange(1000, 1_500_000_000)
    km2 = rng.randrange(1000, 18_000_000)
    space = rng.choice([" ", "\u00a0", "\u2009", "\u202f"])

    def grouped(n):
        return "{:,}".format(n).replace(",", space)
    if rng.random() < 0.4:  # millions with a decimal comma, as 1 412,0
        persons = rng.randrange(10_000, 15_000) * 100_000
        population = "<rahvaarv>%s,%d</rahvaarv>" % (grouped(persons // MILLION), persons // 100_000 % 10)
    else:
        population = '<rahvaarv yksus="inimest">%s</rahvaarv>' % grouped(persons)
    rows = [("Eesti", "1,3", "45"),
            ("Hiina", population,
             rng.choice(["<pindala>%s km²</pindala>" % grouped(km2),
                         '<pindala yksus="km²">%s</pindala>' % grouped(km2)]))]
    lines = ["<riigid>"]
    for name, population, area in rows:
        population = population if population.startswith("<") else "<rahvaarv>%s</rahvaarv>" % population
        area = area if area.startswith("<") else "<pindala>%s</pindala>" % area
        lines += ["  <riik>", "    <nimi>%s</nimi>" % name, "    " + population, "    " + area, "  </riik>"]
    lines.append("</riigid>")
    meant = [("Eesti", Fraction(1_300_000), Fraction(45_000)), ("Hiina", Fraction(persons), Fraction(km2))]
    return ("\n".join(lines) + "\n").encode(), meant, ["digits grouped by U+%04X" % ord(space)]


class Failures:
    """The properties that failed, each with its files: kept on disk, the
    smallest shown."""

    def __init__(self, seed):
        self.seed = seed
        self.by_property = {}
        self.folder = None

    def add(self, prop, index, data, detail, said):
        if self.folder is None:
            self.folder = tempfile.mkdtemp(prefix="tihedus-fix-properties-")
        path = os.path.join(self.folder, "%d.xml" % index)
        with open(path, "wb") as f:
            f.write(data)
        self.by_property.setdefault(prop, []).append((len(data), index, path, data, detail, said))

    def text(self, files):
        if not self.by_property:
            return ""
        out = ["%d files, seed %d: failed properties (the files kept in %s)" % (files, self.seed, self.folder)]
        for prop, found in self.by_property.items():
            size, index, path, data, detail, said = min(found)
            out.append("- %s: %d files (%s); the smallest, file %d (%s), %s:\n    %r\n    %s" % (
                prop, len(found), ", ".join(str(f[1]) for f in found[:12]), index, "; ".join(said) or "the plain shape",
                path, data[:700], detail.replace("\n", "\n    ")[:1500]))
        return "\n".join(out)


def lf(host, data):
    return data.replace(b"\r\n", b"\n") if host.windows else data


def run_in(host, workdir, environment, args, feed=None):
    result = blackbox.run_there(host, workdir, environment, args, feed=feed, timeout=120)
    result.stdout = lf(host, result.stdout)
    return result


def density_meant(persons, km2):
    """The density the report would print for a country of this meaning,
    could it hold its values: in its own arithmetic where they are whole
    thousands, else the quotient rounded once to a float."""
    thousands, area = Fraction(persons, 1000), Fraction(km2, 1000)
    if thousands.denominator == 1 and area.denominator == 1:
        return model.form(model.density(model.f32(int(thousands)), int(area)))
    if area == 0:
        return model.form(model.density(model.f32(thousands), 0))
    return model.form(model.f32(thousands / area))


def roundings_said(meant, output, stderr):
    """Whether each country whose values as written change the density the
    report prints has its hoiatus, and the summary counts the hoiatus said:
    an account where not, else an empty string. (What was written is held
    to the rounding by another property; here it is what was written, so
    that a wrong rounding is not said twice.)"""
    changed = []
    written = model.values(output)[0]
    if len(written) != len(meant):
        written = []  # not the source's countries: the layout's property says it
    for (name, persons, km2), (_, _, _, tihedus) in zip(meant, written):
        if model.form(tihedus) != density_meant(persons, km2):
            changed.append("%s: %s, not %s" % (name, model.form(tihedus), density_meant(persons, km2)))
    lines = stderr.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")
    warnings = [line for line in lines if re.match(r"^.*:\d+:\d+: hoiatus: .+ \[[!-Z^-~]+\]$", line)]
    summary = [line for line in lines if re.search(r": \d+ riik(i)?( \(aruandes \d+\))?, ", line)]
    problems = []
    if len(warnings) < len(changed):
        problems.append("%d countries' densities change, %d hoiatus said:\n%s" % (
            len(changed), len(warnings), "\n".join(changed[:5])))
    counted = re.search(r", (\d+) hoiatus", summary[-1]) if summary else None
    if counted is None or int(counted.group(1)) != len(warnings):
        problems.append("the summary %r, after %d hoiatus" % (summary[-1:], len(warnings)))
    return "\n".join(problems)


def said(result):
    return "status %d, stderr %r" % (result.status, result.stderr[:600])


# A message in the check's form: FILE:LINE:COLUMN: LEVEL: MESSAGE [code].
VIGA = re.compile(r"^.*:\d+:\d+: viga: .+ \[[!-Z^-~]+\]$")


def errors_said(stderr):
    return [line for line in stderr.decode("utf-8", "replace").split("\n") if VIGA.match(line.rstrip("\r"))]


def errors_of_the_check(stdout):
    return [line for line in stdout.decode("utf-8", "replace").split("\n") if ": viga: " in line]


def hold(host, index, data, verdict, meant, said_of_it, failures, rng):
    """The properties of one file, as `verdict` says: "accept" (`meant` the
    countries it means, None where the test cannot tell), "refuse", or
    "either" (the properties of the one --fix chose): the verdict held."""
    sentinel = b"an earlier file, kept\n"
    with blackbox.laid_out(host, data) as (scratch, workdir, environment):
        source = os.path.join(scratch, "EuroopaRiigid.xml")
        how = rng.randrange(3)
        if how == 0:
            fixed = run_in(host, workdir, environment, ["--fix"])
        elif how == 1:
            fixed = run_in(host, workdir, environment, ["--fix", "../../EuroopaRiigid.xml"])
        else:
            fixed = run_in(host, workdir, environment, ["--fix", "-"], feed=data)
        out = os.path.join(workdir, "out.xml")
        existing = rng.random() < 0.5 or verdict != "accept"
        if existing:
            with open(out, "wb") as f:
                f.write(sentinel)
        to_file = run_in(host, workdir, environment, ["--fix", "-o", "out.xml"])
        written = None  # no file at all
        if os.path.exists(out):
            with open(out, "rb") as f:
                written = f.read()
        if verdict == "either":
            verdict = "accept" if fixed.status == 0 else "refuse"
        if verdict == "refuse":
            if fixed.status != 1 or fixed.stdout:
                failures.add("refused: status 1 and nothing on standard output", index, data,
                             "%s, stdout %r" % (said(fixed), fixed.stdout[:300]), said_of_it)
            elif not errors_said(fixed.stderr):
                failures.add("refused: a viga in the check's form says where and why", index, data, said(fixed),
                             said_of_it)
            if to_file.status != 1 or to_file.stdout or written != sentinel:
                failures.add("refused with -o OUT: status 1, OUT as it was", index, data,
                             "%s, OUT now %r" % (said(to_file), written if written is None else written[:300]),
                             said_of_it)
            if rng.random() < 0.3:  # OUT the source itself
                same = run_in(host, workdir, environment, ["--fix", "-o", source, source])
                with open(source, "rb") as f:
                    if f.read() != data or same.status != 1:
                        failures.add("refused with -o FILE: FILE as it was", index, data, said(same), said_of_it)
            return verdict
        expected = layout(meant) if meant is not None else None
        if fixed.status != 0:
            failures.add("accepted: status 0", index, data, said(fixed), said_of_it)
            return verdict
        if errors_said(fixed.stderr):
            failures.add("accepted: no viga among the messages", index, data, said(fixed), said_of_it)
        output = fixed.stdout
        if meant is not None:
            unsaid = roundings_said(meant, output, fixed.stderr)
            if unsaid:
                failures.add("a rounding that changes a density is a hoiatus, counted", index, data,
                             "%s\n%s" % (unsaid, fixed.stderr[-600:].decode("utf-8", "replace")), said_of_it)
        if expected is not None and output != expected:
            failures.add("the output is the layout of the meaning, rounded", index, data,
                         blackbox.describe_difference("output", expected, output), said_of_it)
        if to_file.status != 0 or to_file.stdout or written != output:
            failures.add("-o OUT holds what standard output does", index, data,
                         "%s\n%s" % (said(to_file), "no OUT at all" if written is None else
                                     blackbox.describe_difference("OUT", output, written)), said_of_it)
        if rng.random() < 0.25:  # OUT the source itself, replaced once the new file is whole
            same = run_in(host, workdir, environment, ["--fix", source, "-o", source])
            with open(source, "rb") as f:
                replaced = f.read()
            if same.status != 0 or replaced != output:
                failures.add("-o FILE, FILE the source: replaced by the output", index, data,
                             "%s\n%s" % (said(same), blackbox.describe_difference("FILE", output, replaced)),
                             said_of_it)
        with open(os.path.join(workdir, "fixed.xml"), "wb") as f:
            f.write(output)
        checked = run_in(host, workdir, environment, ["--check", "fixed.xml"])
        if checked.status != 0 or errors_of_the_check(checked.stdout):
            failures.add("--check of the output: no viga, status 0", index, data,
                         "status %d\n%s" % (checked.status, "\n".join(errors_of_the_check(checked.stdout)[:4])),
                         said_of_it)
        # What the report prints of the meaning as the layout holds it: the
        # model's float32 arithmetic and number form.
        report = run_in(host, workdir, environment, ["fixed.xml"])
        want = model.report(expected)[0] if expected is not None else None
        if want is not None and (report.status != 0 or report.stdout != want):
            failures.add("the report of the output: the source's meaning, rounded", index, data,
                         blackbox.describe_difference("report", want, report.stdout), said_of_it)
        again = run_in(host, workdir, environment, ["--fix", "fixed.xml"])
        if again.status != 0 or again.stdout != output:
            failures.add("--fix of the output is the output", index, data,
                         "%s\n%s" % (said(again), blackbox.describe_difference("again", output, again.stdout)),
                         said_of_it)
        if expected is not None and expected != output:
            with open(os.path.join(workdir, "expected.xml"), "wb") as f:
                f.write(expected)
            of_layout = run_in(host, workdir, environment, ["--fix", "expected.xml"])
            if of_layout.status != 0 or of_layout.stdout != expected:
                failures.add("--fix of a file in the layout is that file", index, expected,
                             "%s\n%s" % (said(of_layout), blackbox.describe_difference("fix", expected, of_layout.stdout)),
                             ["the layout of file %d's meaning" % index])
    return verdict


def generator_agrees(data, meant, said_of_it):
    """Where meaning.meant_countries, the check's promise's reading of a
    file, can read the generator's file (no unit but the documented one,
    whole thousands of km²), whether it reads what the generator means: an
    account of how they differ, or an empty string."""
    if any(km2 % 1000 for _, _, km2 in meant) or "a unit in an attribute" in said_of_it:
        return ""
    read = meaning.meant_countries(data)
    want = [(name, int(persons), int(km2) // 1000) for name, persons, km2 in meant]
    if read != want:
        return "meant_countries reads %r, the generator means %r" % (read, want)
    return ""


@case(slow=True)
def generated_files(host):
    """The properties on generated files of every shape the generator
    knows, and on the CSV and JSON Lines forms of layouts: those --fix
    must accept, those it must refuse, and spellings the check may not
    know (digit groups), of which what it writes, if it writes, is as
    meant."""
    count = 60 if host.emulator else 90 if host.sanitized else 300
    rng = random.Random(SEED)
    print("seed %d (TIHEDUS_FIX_SEED), %d files" % (SEED, count))
    failures, problems = Failures(SEED), []
    kinds = {"accept": 0, "refuse": 0, "either": 0}
    for index in range(count):
        r = rng.random()
        if r < 0.65:
            data, meant, what = generated_file(rng)
            disagreement = generator_agrees(data, meant, what)
            if disagreement:
                problems.append("generator, file %d (%s): %s\n%r" % (index, "; ".join(what), disagreement, data[:400]))
            verdict = "accept"
        elif r < 0.72:
            # The program's own CSV or JSON Lines form of the layout of a
            # meaning, which the layout holds as it is.
            _, meant, _ = generated_file(rng)
            meant = rounded(meant)  # the layout's meaning, which its forms hold
            form = rng.choice(["csv", "jsonl"])
            with blackbox.laid_out(host, layout(meant)) as (scratch, workdir, environment):
                written = run_in(host, workdir, environment, ["-f", form])
            data, what, verdict = written.stdout, ["-f %s of a layout" % form], "accept"
        elif r < 0.92:
            (data, what), meant, verdict = refused_file(rng), None, "refuse"
        else:
            (data, meant, what), verdict = grouped_file(rng), "either"
        kinds[verdict] += 1
        hold(host, index, data, verdict, meant, what, failures, random.Random("%d/%d" % (SEED, index)))
    print("%d to accept, %d to refuse, %d either" % (kinds["accept"], kinds["refuse"], kinds["either"]))
    return "\n".join(problems[:5] + [failures.text(count)]).strip()


def long_list(rng, count):
    """A list of `count` countries in the documented layout but for their
    values' spellings and units, now and then a long name, so that the
    countries near the ends of any reader's blocks are of every kind."""
    lines, meant = ["<riigid>"], []
    for _ in range(count):
        c = make_country(rng, {}, False, False)
        if rng.random() < 0.003:
            c.name = c.name + " " + "x" * rng.randrange(100, 70_000)
            c.texts["nimi"] = written_name(c.name, rng)
        values = []
        for key in ("nimi", "rahvaarv", "pindala"):
            attributes = [("yksus", c.units[key])] if key in c.units else []
            values.append("    " + element(key, attributes, c.texts[key]))
        lines += ["  <riik>"] + values + ["  </riik>"]
        meant.append((c.name, c.persons, c.km2))
    lines.append("</riigid>")
    return ("\n".join(lines) + "\n").encode(), meant


@case(slow=True)
def a_long_list(host):
    """The properties on one list of 20 000 countries of the documented
    shape, their values in every spelling and unit, some names long: a
    reader that takes a country of the common shape whole from its input
    block meets every kind of country at a block's end."""
    rng = random.Random(SEED + 4)
    count = 5000 if host.emulator else 20_000  # Wine and qemu read it some times slower
    data, meant = long_list(rng, count)
    print("seed %d, %d countries, %d bytes" % (SEED + 4, count, len(data)))
    failures = Failures(SEED + 4)
    hold(host, 0, data, "accept", meant, ["%d countries" % count], failures, rng)
    return failures.text(1)


@case(slow=True)
def promise_files(host):
    """The properties on the check's promise's files (meaning.promise_file
    in the shapes people and tools write, and a person's spellings and code
    pages): where the promise's model knows what the file means and its
    names hold neither &, < nor a control character, what --fix writes, if
    it writes, is that meaning rounded, with all the properties; a name
    holding one is refused."""
    count = 40 if host.emulator else 150
    rng = random.Random(SEED + 1)
    print("seed %d, %d files" % (SEED + 1, count))
    failures, held = Failures(SEED + 1), {"accept": 0, "refuse": 0}
    for index in range(count):
        make = rng.choice([lambda r: meaning.promise_file(r, meaning.PROMISE_SHAPES), meaning.promise_file,
                           meaning.promise_person_file])
        data, what = make(rng)
        read = meaning.meant_countries(data)
        if read is None:
            continue
        meant = [(name, Fraction(persons), Fraction(area * 1000)) for name, persons, area in read]
        inexpressible = any(re.search("[&<\x00-\x1f\x7f]", name) for name, _, _ in meant)
        held[hold(host, index, data, "refuse" if inexpressible else "either", meant, what, failures,
                  random.Random("%d/%d" % (SEED + 1, index)))] += 1
    print("%d of known meaning: %d accepted, %d refused" % (sum(held.values()), held["accept"], held["refuse"]))
    problems = failures.text(count)
    if held["accept"] < count // 4:
        problems += "\nonly %d files accepted: the properties were held on too few" % held["accept"]
    return problems.strip()


@case(slow=True)
def the_checks_files(host):
    """The properties on the check's own test files: the sample with each
    slip of check.py's table, in each shape that XML reads as the list,
    with each of a person's spellings. Where meaning.py knows what the
    file means, what --fix writes, if it writes, is that meaning rounded
    (a name holding &, < or a control character refused); where it does
    not, what --fix writes is still held to the check, the report's
    reading of it as a list and --fix again."""
    import check  # its tables of files; its cases, registered too, are not run here
    # An empty file is left out: no kind of source can be told of it, which
    # may be said as a usage error as well as the check's error.
    files = [("slip: " + what, check.slipped(change)) for what, (change, _) in check.SLIPS.items()
             if what != "an empty file"]
    files += [("shape: " + what, check.slipped(change)) for what, change in check.SHAPES.items()]
    files += [("a person's form: " + what, check.slipped(change)) for what, change, _ in check.PERSON_FORMS]
    failures, held = Failures(SEED + 3), {"accept": 0, "refuse": 0}
    for index, (what, data) in enumerate(files):
        read = meaning.meant_countries(data)
        meant = None if read is None else [(n, Fraction(p), Fraction(a * 1000)) for n, p, a in read]
        inexpressible = meant is not None and any(re.search("[&<\x00-\x1f\x7f]", n) for n, _, _ in meant)
        held[hold(host, index, data, "refuse" if inexpressible else "either", meant, [what], failures,
                  random.Random("%d/%d" % (SEED + 3, index)))] += 1
    print("%d files: %d accepted, %d refused" % (len(files), held["accept"], held["refuse"]))
    return failures.text(len(files))


@case(slow=True)  # some seventy runs
def the_layout_and_the_forms(host):
    """--fix of the sample is the sample, and so through its own CSV and
    JSON Lines forms piped back (tihedus -f csv EuroopaRiigid.xml |
    tihedus --fix -); likewise for layout files of generated meanings,
    with names the forms quote."""
    problems = []
    rng = random.Random(SEED + 2)
    files = [("the sample", sample())]
    for i in range(12):
        _, meant, _ = generated_file(rng)
        files.append(("the layout of generated file %d" % i, layout(meant)))
    files.append(("names the forms quote", layout([('Riik "Kaks", ja \\ üks', Fraction(1_300_000), Fraction(45_000)),
                                                   ("Côte d'Ivoire", Fraction(0), Fraction(0))])))
    for what, data in files:
        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            fixed = run_in(host, workdir, environment, ["--fix", "../../EuroopaRiigid.xml"])
            if fixed.status != 0 or fixed.stdout != data:
                problems.append("%s: --fix %s\n%s" % (what, said(fixed),
                                                      blackbox.describe_difference("output", data, fixed.stdout)))
            for form in ("csv", "jsonl"):
                written = run_in(host, workdir, environment, ["-f", form, "../../EuroopaRiigid.xml"])
                back = run_in(host, workdir, environment, ["--fix", "-"], feed=written.stdout)
                if written.status != 0 or back.status != 0 or back.stdout != data:
                    problems.append("%s: -f %s | --fix -: %s\n%s" % (
                        what, form, said(back), blackbox.describe_difference("output", data, back.stdout)))
    return "\n".join(problems)


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
