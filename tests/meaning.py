"""A data file's meaning as a person and an XML reader take it, written
from the manual page's rules and not from the program's code, and seeded
generators of short lists with one or two of the slips, spellings and
shapes people and tools write: for the cases that hold the program's
reading of a file to what the file means."""

import re

# A person's white space: XML's, and the spaces typography puts around a
# number and before its unit, the word joiner among them.
PERSON_SPACE = " \t\n\r\u00a0\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a\u202f\u3000\u2060"
_S = "[%s]" % PERSON_SPACE
PERSON_POPULATION = re.compile(r"^(?:([-+]?)0*(\d{1,12})(?: ?,( ?)(\d{1,6}))?|,(\d{1,6}))(?:%s*(?:mln\.?|milj\.?|miljonit))?$"
                               % _S)
PERSON_AREA = re.compile(r"^([-+]?)0*(\d{1,12})(?:[.,]0+)?(?:%s*(?:tuh\.?|tuhat)%s+km[²2])?$" % (_S, _S))


def meant_population(text):
    """A population as a person reads it, in thousandths of a thousand (so
    that no fraction of a thousand is lost); None where its form leaves its
    meaning unknown, or it is no real population (below 0, above the
    world's 8 300 million)."""
    m = PERSON_POPULATION.match(text.strip(PERSON_SPACE))
    if not m:
        return None
    if m.group(5) is not None:
        value = int(m.group(5).ljust(6, "0"))
    else:
        value = int(m.group(2)) * 10**6 + (int(m.group(4).ljust(6, "0")) if m.group(4) else 0)
        value = -value if m.group(1) == "-" else value
    return value if 0 <= value <= 8_300_000 * 1000 else None


def meant_area(text):
    """An area as a person reads it, in thousands of km²; None as above (the
    Earth's land: 148 940 thousand km²)."""
    m = PERSON_AREA.match(text.strip(PERSON_SPACE))
    if not m:
        return None
    value = int(m.group(2)) * (-1 if m.group(1) == "-" else 1)
    return value if 0 <= value <= 148_940 else None


def with_references_read(name: bytes) -> bytes:
    """The report's name with each reference XML defines read: the reading
    the check says in a warning (a name's &amp; is printed as written)."""
    def read(m):
        body = m.group(1)
        table = {b"amp": "&", b"lt": "<", b"gt": ">", b"quot": '"', b"apos": "'"}
        if body in table:
            return table[body].encode()
        try:
            point = int(body[2:], 16) if body[:2] in (b"#x", b"#X") else int(body[1:]) if body[:1] == b"#" else None
            return chr(point).encode() if point else m.group(0)
        except (ValueError, OverflowError):
            return m.group(0)
    return re.sub(rb"&(#[xX][0-9a-fA-F]+|#[0-9]+|[a-z]+);", read, name)


KNOWN_TAGS = {"nimi": "nimi", "rahvaarv": "rahvaarv", "pindala": "pindala",
              "name": "nimi", "population": "rahvaarv", "area": "pindala"}
XML_LANG = "{http://www.w3.org/XML/1998/namespace}lang"
# The attributes that give a number a unit or a scale, and the values that
# keep the documented one; any other value changes the number or leaves it
# unknown, which the report, reading no attribute, cannot print as meant.
UNIT_WORDS = ("yksus", "uhik", "uhik", "unit", "units", "uom", "kordaja", "scale", "multiplier")
DOCUMENTED_UNITS = {"rahvaarv": {"mln", "milj", "miljon", "miljonit", "million", "millions", "1000000"},
                    "pindala": {"tuh km²", "tuh km2", "tuh. km²", "tuhat km²", "1000 km²", "thousand km²",
                                "thousand km2", "1000"}}


# Units a person reads right after a number's element, as its text's tail
# (<rahvaarv>5300</rahvaarv> tuhat) or an element of a unit's tag beside it
# (<pindala>70273</pindala><yksus>km²</yksus>), other than the documented
# ones: the number then means something else than the report reads.
OTHER_UNITS = {"rahvaarv": {"tuhat", "tuh", "tuh.", "tuhandetes", "thousand", "thousands", "inimest",
                            "inimesed", "persons", "people", "mld", "miljard", "miljardit", "billion"},
               "pindala": {"km²", "km2", "sq km", "ruutkilomeetrit", "square kilometres", "square kilometers",
                           "sq mi", "mi²", "mi2", "square miles", "ha", "hektarit"}}
UNIT_TAGS = ("yksus", "ühik", "uhik", "unit", "units", "uom")


def unit_beside(children, i, local):
    """The unit written right after the value `children[i]` (of kind `local`),
    if it is one a person reads as a unit; None where there is none."""
    tail = " ".join((children[i].tail or "").split()).lower()
    if not tail and i + 1 < len(children) and local_name(children[i + 1].tag) in UNIT_TAGS:
        tail = " ".join((children[i + 1].text or "").split()).lower()
    known = DOCUMENTED_UNITS.get(local, set()) | OTHER_UNITS.get(local, set())
    return tail if tail in known else None


def units_of(element, inherited, own=None):
    """The units an element's attributes give the numbers inside it, on
    those `inherited`: an unprefixed one to both (to its own where it is a
    value, `own`), pindala-yksus and the like to one."""
    units = dict(inherited)
    for name, value in element.attrib.items():
        local = name.rsplit("}", 1)[-1].lower()
        for word in UNIT_WORDS:
            if local.endswith(word):
                prefix = local[:-len(word)].rstrip("-_")
                kind = KNOWN_TAGS.get(prefix) if prefix else None
                if prefix and kind is None:
                    continue
                for k in ("rahvaarv", "pindala"):
                    if (own is None and kind in (None, k)) or (own == k and kind in (None, k)):
                        units[k] = " ".join(value.lower().split())
                break
    return units


def local_name(tag):
    return tag.rsplit("}", 1)[-1].rsplit(":", 1)[-1].lower()


def xml_countries(root):
    """The countries of a document, as a person takes them: each element
    that holds a value by a known tag, at any depth (a wrapper, several
    lists, other elements beside the values); an element right below the
    root that holds no country, its children taken by their order.
    (element, its children, whether its values have known tags), in
    document order."""
    found = []

    def walk(element, depth, inherited):
        children = list(element)
        units = units_of(element, inherited)
        if any(local_name(c.tag) in KNOWN_TAGS for c in children):
            found.append((element, children, True, units))
            return True
        held = False
        for child in children:
            if local_name(child.tag) not in KNOWN_TAGS:
                held = walk(child, depth + 1, units) or held
        if not held and depth == 1:
            found.append((element, children, False, units))
            return True
        return held

    for child in root:
        walk(child, 1, units_of(root, {}))
    return found


def meant_countries(data):
    """What `data` means, read as XML and by a person: each country's (name,
    population in persons, area in thousands of km²), or None where the
    file's meaning is not known. A Ctrl-Z with only white space after it
    ends a file as it does in DOS."""
    import xml.etree.ElementTree as ET
    z = data.find(b"\x1a")
    if z >= 0 and not data[z + 1:].strip():
        data = data[:z]
    if declared_page(data) == "utf-8":  # US-ASCII said of a UTF-8 file: the UTF-8 it is
        data = re.sub(rb"encoding=(['\"])us-ascii\1", b'encoding="UTF-8"', data, count=1, flags=re.I)
    try:
        root = ET.fromstring(data)
    except ET.ParseError:
        return None
    countries = []
    for country, children, documented, units in xml_countries(root):
        if documented:
            values, translated = {}, set()
            for i, child in enumerate(children):
                local = KNOWN_TAGS.get(local_name(child.tag))
                if local is None:
                    continue
                if len(child):
                    return None
                unit = units_of(child, units, local).get(local)
                if local != "nimi" and unit_beside(children, i, local) is not None:
                    unit = unit_beside(children, i, local)
                if unit is not None and unit not in DOCUMENTED_UNITS.get(local, ()):
                    return None
                # A name again in another language is no second value.
                other_language = XML_LANG in child.attrib
                if local in values and (other_language or local in translated):
                    if not other_language:
                        values[local] = child.text or ""
                        translated.discard(local)
                    continue
                if local in values:
                    return None
                values[local] = child.text or ""
                if other_language:
                    translated.add(local)
        else:  # other tags throughout: by their order, as the report reads them
            if any(len(c) for c in children) or units:
                return None
            values = dict(zip(("nimi", "rahvaarv", "pindala"), (c.text or "" for c in children)))
        if len(values) != 3:
            return None
        name, population, area = values["nimi"], meant_population(values["rahvaarv"]), meant_area(values["pindala"])
        if population is None or area is None:
            return None
        countries.append((name, population, area))
    return countries


def meant_report(data):
    """What the report would print if it read `data` as XML and a person do:
    (the listing's lines of density and name, the average's line), or None
    where the file's meaning is not known, or is a count of persons that is
    no whole thousand, or a name holds a control character but the tab."""
    import model
    countries = meant_countries(data)
    if countries is None:
        return None
    lines, inimesi, pind = [], 0, 0
    for name, population, area in countries:
        if population % 1000 or any(ord(c) < 32 and c != "\t" for c in name):
            return None
        rahvaarv = model.f32(population // 1000)
        lines.append(model.form(model.density(rahvaarv, area)).encode() + b"\t" + name.encode())
        inimesi, pind = inimesi + int(rahvaarv), pind + area
    return lines, b"Keskmine tihedus " + model.form(model.average(inimesi, pind)).encode()


def declared_page(data):
    """Python's codec for the code page a file's XML declaration names, as
    the file is read: UTF-8 for US-ASCII; None for UTF-8 or none."""
    m = re.match(rb"""(?:\xef\xbb\xbf)?<\?xml\s+version=(['"])1\.0\1\s+encoding=(['"])([A-Za-z0-9-]+)\2""", data)
    name = m.group(3).decode().lower() if m else None
    return {"us-ascii": "utf-8", "iso-8859-1": "latin-1", "iso-8859-13": "iso8859_13", "iso-8859-15": "iso8859_15",
            "windows-1252": "cp1252", "windows-1257": "cp1257"}.get(name)


PROMISE_SLIPS = [
    # (what, a change of one country's (name, population, area) texts)
    ("a point for the comma", lambda c, r: (c[0], c[1].replace(",", "."), c[2])),
    ("two decimals", lambda c, r: (c[0], c[1] + str(r.randrange(10)), c[2])),
    ("grouped digits", lambda c, r: (c[0], r.choice([" ", "\u2009", "\u00a0", "'", "\u2019"]).join(["1", "412,0"]), c[2])),
    ("an exponent", lambda c, r: (c[0], c[1] + "E+0" + str(r.randrange(3)), c[2])),
    ("hex", lambda c, r: (c[0], c[1], "0x%x" % int(c[2]))),
    ("another decimal sign", lambda c, r: (c[0], c[1].replace(",", r.choice(["\u066b", "\u00b7"])), c[2])),
    ("a unit that keeps the meaning", lambda c, r: (c[0], c[1] + " mln", c[2] + " tuh km²")),
    ("a scale word", lambda c, r: (c[0], c[1] + r.choice([" mld", " tuh", "k"]), c[2])),
    ("people, not millions", lambda c, r: (c[0], str(int(float(c[1].replace(",", ".")) * 10**6)), c[2])),
    ("square kilometres", lambda c, r: (c[0], c[1], c[2] + "000")),
    ("no whole part", lambda c, r: (c[0], "," + c[1].split(",")[1], c[2])),
    ("a space after the comma", lambda c, r: (c[0], c[1].replace(",", ", "), c[2])),
    ("a whole area with decimals", lambda c, r: (c[0], c[1], c[2] + r.choice([".0", ",0", ",00"]))),
    ("an area with a fraction", lambda c, r: (c[0], c[1], c[2] + ",5")),
    ("a negative value", lambda c, r: (c[0], "-" + c[1], c[2])),
    ("an empty value", lambda c, r: (c[0], c[1], "")),
    ("text", lambda c, r: (c[0], "umbes " + c[1], c[2])),
    ("an entity reference", lambda c, r: (c[0].replace("a", "&amp;", 1) if "a" in c[0] else c[0] + " &amp; Co", c[1], c[2])),
    ("a character reference", lambda c, r: (c[0] + "&#252;", c[1], c[2])),
    ("an HTML entity", lambda c, r: (c[0] + "&uuml;", c[1], c[2])),
    ("a line feed from a reference", lambda c, r: (c[0] + "&#10;x", c[1], c[2])),
    ("a bare ampersand", lambda c, r: (c[0] + " & Co", c[1], c[2])),
    ("a lone CR", lambda c, r: (c[0][:2] + "\r" + c[0][2:], c[1], c[2])),
    ("a comment in a value", lambda c, r: (c[0], c[1][:1] + "<!--x-->" + c[1][1:], c[2])),
    ("a comment after a value", lambda c, r: (c[0], c[1] + "<!-- 2023 -->", c[2])),
    ("a CDATA name", lambda c, r: ("<![CDATA[" + c[0] + "]]>", c[1], c[2])),
]

PROMISE_LAYOUTS = [
    # (what, a change of the file's lines)
    ("a line deleted", lambda ls, r: ls.pop(r.randrange(1, len(ls) - 1))),
    ("a line twice", lambda ls, r: ls.insert(r.randrange(1, len(ls) - 1), ls[r.randrange(1, len(ls) - 1)])),
    ("a blank line", lambda ls, r: ls.insert(r.randrange(1, len(ls) - 1), "")),
    ("two lines swapped", lambda ls, r: (lambda i: ls.__setitem__(slice(i, i + 2), [ls[i + 1], ls[i]]))(r.randrange(1, len(ls) - 2))),
    ("an extra element", lambda ls, r: ls.insert(r.randrange(2, len(ls) - 1), "    <pealinn>X</pealinn>")),
    ("an XML declaration", lambda ls, r: ls.insert(0, '<?xml version="1.0" encoding="UTF-8"?>')),
    ("a DOCTYPE's entity", lambda ls, r: ls.__setitem__(0, '<!DOCTYPE riigid [<!ENTITY e "E">]>' + ls[0]) or
     ls.__setitem__(2, ls[2].replace("</nimi>", "&e;</nimi>"))),
    ("the list's closing line indented", lambda ls, r: ls.__setitem__(len(ls) - 1, "  " + ls[-1])),
    ("the list's closing line deleted", lambda ls, r: ls.pop()),
    ("an empty list first", lambda ls, r: ls.insert(1, "</riigid>")),
    ("a country on one line", lambda ls, r: ls.__setitem__(slice(1, 6), ["".join(x.strip() for x in ls[1:6])])),
    ("a misspelt tag", lambda ls, r: (lambda i: ls.__setitem__(i, ls[i].replace("rahvaarv>", "rahvarv>")))(
        r.choice([i for i, l in enumerate(ls) if "rahvaarv" in l]))),
    ("a namespace prefix", lambda ls, r: ls.__setitem__(slice(0, len(ls)), [l.replace("<riik>", '<r:riik xmlns:r="u">')
                                                                         .replace("</riik>", "</r:riik>") for l in ls])),
    ("other tag names", lambda ls, r: ls.__setitem__(slice(0, len(ls)), [l.replace("nimi>", "name>").replace(
        "rahvaarv>", "population>").replace("pindala>", "area>") for l in ls])),
    ("an empty element", lambda ls, r: (lambda i: ls.__setitem__(i, "    <pindala/>"))(
        r.choice([i for i, l in enumerate(ls) if "pindala" in l]))),
    ("a byte-order mark before a country", lambda ls, r: ls.__setitem__(1, "\ufeff" + ls[1])),
    ("a Ctrl-Z", lambda ls, r: ls.__setitem__(r.randrange(1, len(ls)), "\x1a" + ls[-1])),
    ("an apostrophe in an attribute", lambda ls, r: ls.__setitem__(2, ls[2].replace("<nimi>", "<nimi en=\"Cote d'Ivoire\">"))),
]


# A person's white space and spellings, and files declared in a code page:
# kinds of their own, in files of their own (promise_person_file).
PERSON_SPACES = ["\u00a0", "\u2002", "\u2003", "\u2007", "\u2009", "\u200a", "\u202f", "\u3000", "\u2060"]
PROMISE_PERSON_FORMS = [
    ("a person's space before a unit", lambda c, r: (c[0], c[1] + r.choice(PERSON_SPACES) + "mln",
                                                      c[2] + r.choice(PERSON_SPACES) + "tuh" + r.choice(PERSON_SPACES) + "km²")),
    ("a unit right after the number", lambda c, r: (c[0], c[1] + r.choice(["mln", "milj."]), c[2] + "tuh km²")),
    ("a person's space after a value", lambda c, r: (c[0], c[1] + r.choice(PERSON_SPACES), c[2] + r.choice(PERSON_SPACES))),
    ("a person's space before a value", lambda c, r: (c[0], r.choice(PERSON_SPACES) + c[1], c[2]) if r.random() < 0.5
     else (c[0], c[1], r.choice(PERSON_SPACES) + c[2])),
    ("a plus", lambda c, r: (c[0], "+" + c[1], "+" + c[2])),
    ("leading zeros", lambda c, r: (c[0], "0" * r.randrange(1, 25) + c[1], "0" * r.randrange(1, 25) + c[2])),
    ("a zero-width space, no space", lambda c, r: (c[0], c[1] + "\u200bmln", c[2])),
    ("a scale word after a person's space", lambda c, r: (c[0], c[1] + r.choice(PERSON_SPACES) + "mld", c[2])),
]
PROMISE_PAGES = [("ISO-8859-1", "latin-1"), ("ISO-8859-13", "iso8859_13"), ("iso-8859-15", "iso8859_15"),
                 ("Windows-1252", "cp1252"), ("windows-1257", "cp1257"), ("US-ASCII", "utf-8")]
PAGE_NAMES = ["Küpros", "Šveits", "Türgi", "Põhja-Makedoonia", "Österreich", "Ísland"]


def layout_lines(countries):
    """The documented layout's lines, without their line ends, of
    (name, population, area) texts written as they are."""
    lines = ["<riigid>"]
    for name, population, area in countries:
        lines += ["  <riik>", "    <nimi>%s</nimi>" % name, "    <rahvaarv>%s</rahvaarv>" % population,
                  "    <pindala>%s</pindala>" % area, "  </riik>"]
    lines.append("</riigid>")
    return lines


def promise_person_file(rng):
    """A short list with one or two of a person's forms, now and then a slip
    of the layout besides, and now and then declared in a code page (its
    names with letters beyond ASCII) and written in it."""
    countries = [(rng.choice(PAGE_NAMES + ["Riik %d" % i]), "%d,%d" % (rng.randrange(1, 200), rng.randrange(10)),
                  "%d" % rng.randrange(1, 2000)) for i in range(rng.randrange(2, 6))]
    done = []
    for _ in range(rng.randrange(1, 3)):
        what, change = rng.choice(PROMISE_PERSON_FORMS)
        i = rng.randrange(len(countries))
        countries[i] = change(countries[i], rng)
        done.append(what)
    lines = layout_lines(countries)
    if rng.random() < 0.2:
        what, change = rng.choice(PROMISE_LAYOUTS)
        change(lines, rng)
        done.append(what)
    codec = "utf-8"
    if rng.random() < 0.4:
        name, codec = rng.choice(PROMISE_PAGES)
        lines[0] = '<?xml version="1.0" encoding="%s"?>%s' % (name, lines[0])
        done.append("declared " + name)
    # A letter a page lacks is written as a reference to it, as tools do.
    return ("\n".join(lines) + "\n").encode(codec, errors="xmlcharrefreplace"), done


def at_one_of(pick, change):
    """A change of one line among those `pick` takes, chosen at random; none
    where no line is one."""
    def made(ls, r):
        chosen = [i for i, line in enumerate(ls) if pick(line)]
        if chosen:
            i = r.choice(chosen)
            ls[i] = change(ls[i])
    return made


def is_value(line):
    return line.strip().startswith(("<nimi>", "<rahvaarv>", "<pindala>"))


def unit_attribute(ls, r):
    """A unit or a scale on one number's element: known ones that keep the
    documented unit, known ones that change it, and one no reader knows."""
    chosen = [i for i, line in enumerate(ls) if line.strip().startswith(("<rahvaarv>", "<pindala>"))]
    if chosen:
        i = r.choice(chosen)
        if "<rahvaarv>" in ls[i]:
            ls[i] = ls[i].replace("<rahvaarv>", '<rahvaarv yksus="%s">' % r.choice(["mln", "tuhat", "inimest", "mld"]))
        else:
            ls[i] = ls[i].replace("<pindala>", "<pindala %s>" % r.choice(
                ['yksus="km²"', 'unit="sq mi"', 'yksus="tuh km²"', 'kordaja="1000"', 'yksus="km"']))


def other_attribute(ls, r):
    """An attribute of a value that keeps its meaning, or that the check
    does not know (a warning at most)."""
    chosen = [i for i, line in enumerate(ls) if is_value(line)]
    if chosen:
        i = r.choice(chosen)
        ls[i] = ls[i].replace(">", " %s>" % r.choice(['xml:lang="et"', 'allikas="ESA"', 'aasta="2023"', 'id="x1"',
                                                     'tyyp="hinnang"']), 1)


# Shapes that people and tools write, which XML reads as the documented
# list: a wrapper around it, two lists in one, elements beside the values
# on their lines, markup inside a comment.
PROMISE_SHAPES = [
    ("a wrapper around the list", lambda ls, r: ls.__setitem__(0, "<andmed>" + ls[0]) or
     ls.__setitem__(len(ls) - 1, ls[-1] + "</andmed>")),
    ("two lists in a wrapper", lambda ls, r: (lambda ends: ends and (
        lambda i: ls.__setitem__(i, ls[i] + "</riigid>") or ls.__setitem__(i + 1, "  <riigid>" + ls[i + 1].strip()))(
        r.choice(ends)))([i for i, l in enumerate(ls[:-1]) if l == "  </riik>" and ls[i + 1] == "  <riik>"]) or
     ls.__setitem__(0, "<andmed>" + ls[0]) or ls.__setitem__(len(ls) - 1, ls[-1] + "</andmed>")),
    ("a code on the opening line", at_one_of(lambda l: l == "  <riik>", lambda l: l + "<kood>EE</kood>")),
    ("a capital after a value", at_one_of(is_value, lambda l: l + "<pealinn>Tallinn</pealinn>")),
    ("a year on the closing line", at_one_of(lambda l: l == "  </riik>", lambda l: "    <aasta>2023</aasta></riik>")),
    ("a name in another language", at_one_of(lambda l: l.strip().startswith("<nimi>"),
                                              lambda l: l + '<nimi xml:lang="en">Name</nimi>')),
    ("tags in a comment", at_one_of(lambda l: l.strip(), lambda l: l + "<!-- <riik><nimi>X</nimi> -->")),
    ("a unit in an attribute", lambda ls, r: unit_attribute(ls, r)),
    ("a unit for the list", lambda ls, r: ls.__setitem__(0, ls[0].replace("<riigid>", "<riigid %s>" % r.choice(
        ['pindala-yksus="km²"', 'rahvaarv-yksus="mln"', 'area-unit="tuh km²"', 'rahvaarv-kordaja="tuhat"'])))),
    ("an attribute that keeps the meaning", lambda ls, r: other_attribute(ls, r)),
    ("a code on a line of its own", lambda ls, r: (lambda opening: opening and ls.insert(r.choice(opening) + 1, "    <kood>EE</kood>"))(
        [i for i, l in enumerate(ls) if l == "  <riik>"])),
]


def promise_file(rng, layouts=None):
    """A short list with one or two slips of the kinds above, and what they were."""
    countries = [("Riik %d" % i, "%d,%d" % (rng.randrange(1, 200), rng.randrange(10)), "%d" % rng.randrange(1, 2000))
                 for i in range(rng.randrange(2, 6))]
    done = []
    for _ in range(rng.randrange(1, 3)):
        if rng.random() < 0.6:
            what, change = rng.choice(PROMISE_SLIPS)
            i = rng.randrange(len(countries))
            countries[i] = change(countries[i], rng)
            done.append(what)
        else:
            done.append(None)
    lines = layout_lines(countries)
    for i, what in enumerate(done):
        if what is None:
            what, change = rng.choice(layouts or PROMISE_LAYOUTS)
            change(lines, rng)
            done[i] = what
    data = ("\n".join(lines) + "\n").encode()
    return (data.replace(b"\n", b"\r\n") if rng.random() < 0.1 else data), done
