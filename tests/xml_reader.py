#!/usr/bin/env python3
"""The check's XML reader held against a real XML parser, as fuzzers compare two
implementations: a seeded generator writes documents with the constructs the
reader handles (the declaration, a byte-order mark, a DOCTYPE with entities,
comments, processing instructions, CDATA, references of every kind,
attributes in either quote, CR LF and lone CR line ends, letters beyond
ASCII), and slips in some (a character deleted or put in, the end cut off).
For each, the reader's verdict and events are compared with Python's expat:

  - the reader reads it: expat reads it too, to the same elements,
    attributes and text;
  - the reader says it is not well-formed: expat refuses it too;
  - the reader says it cannot know what a part means (unsupported): no
    claim, but the generator makes few such documents, and their count is
    checked to stay small.

Documents of their own are declared in the code pages the reader reads
(ISO-8859-1, -13, -15, Windows-1252, -1257), their text drawn from every
character of the page, and in US-ASCII while they are UTF-8, which the
reader reads as UTF-8: expat is given that document declared as UTF-8.

  xml_reader.py --reader PATH [--emulator CMD] [--count N] [--seed N]

Exits 0 when every document agrees, 1 with the disagreements."""

import argparse
import os
import random
import subprocess
import sys
import tempfile
import xml.parsers.expat

NAMES = ["riigid", "riik", "nimi", "rahvaarv", "pindala", "r:riik", "a", "b_1", "x.y", "Õun", "ä-ö"]
TEXTS = ["Eesti", "Saksamaa", "84,7", "45", " ", "Põhja-Makedoonia", "Bosnia ja Hertsegoviina", "a > b",
         "\t", "Küpros", "1 412,0", "'", '"']
REFERENCES = ["&amp;", "&lt;", "&gt;", "&apos;", "&quot;", "&#252;", "&#xFC;", "&#x1F1EA;", "&#10;",
              "&#13;", "&#9;", "&e1;", "&e2;"]
ENTITIES = {"e1": "Bosnia ja Hertsegoviina", "e2": "T&#252;rgi"}


def text_piece(rng):
    choice = rng.random()
    if choice < 0.55:
        return rng.choice(TEXTS)
    if choice < 0.8:
        return rng.choice(REFERENCES)
    if choice < 0.9:
        return "<![CDATA[%s]]>" % rng.choice(TEXTS + ["<b>", "&amp;", "]]"])
    if choice < 0.95:
        return "<!--%s-->" % rng.choice(TEXTS)
    return "<?pi %s?>" % rng.choice(["x", "a b", ""])


def attribute(rng, name):
    quote = rng.choice(['"', "'"])
    value = "".join(rng.choice(TEXTS + REFERENCES[:7] + ["\n", "\r\n", ">"]) for _ in range(rng.randrange(3)))
    value = value.replace(quote, "&quot;" if quote == '"' else "&apos;")
    return ' %s=%s%s%s' % (name, quote, value, quote)


def element(rng, depth):
    name = rng.choice(NAMES)
    attrs = "".join(attribute(rng, n) for n in rng.sample(["en", "kood", "x:y", "id"], rng.randrange(3)))
    if depth > 3 or rng.random() < 0.15:
        return "<%s%s/>" % (name, attrs)
    inner = []
    for _ in range(rng.randrange(4)):
        inner.append(element(rng, depth + 1) if rng.random() < 0.4 else text_piece(rng))
    return "<%s%s>%s</%s >" % (name, attrs, "".join(inner), name) if rng.random() < 0.1 else \
        "<%s%s>%s</%s>" % (name, attrs, "".join(inner), name)


def document(rng):
    parts = []
    if rng.random() < 0.1:
        parts.append("\ufeff")
    if rng.random() < 0.5:
        parts.append('<?xml version="1.0"%s?>\n' % rng.choice(["", ' encoding="UTF-8"', " encoding='utf-8'",
                                                                 ' encoding="UTF-8" standalone="yes"']))
    if rng.random() < 0.6:
        declared = "".join('<!ENTITY %s "%s">' % (k, v) for k, v in ENTITIES.items() if rng.random() < 0.8)
        extra = rng.choice(["", "", "", "", "<!-- kommentaar -->", "<?pi in the subset?>", '<!ELEMENT riigid ANY>',
                            '<!ELEMENT riik (nimi, (rahvaarv|population)?, pindala*)>',
                            '<!ATTLIST riik kood CDATA "XX" liik (a|b) #IMPLIED>',
                            '<!ATTLIST pindala yksus CDATA #FIXED "tuh km\u00b2">',
                            '<!NOTATION png SYSTEM "image/png">'])
        parts.append("<!DOCTYPE riigid [%s%s]>\n" % (declared, extra))
    if rng.random() < 0.2:
        parts.append("<!-- algus -->\n")
    parts.append(element(rng, 0))
    if rng.random() < 0.2:
        parts.append("\n<?lõpp?>")
    text = "".join(parts)
    ends = rng.random()
    if ends < 0.15:
        text = text.replace("\n", "\r\n")
    elif ends < 0.2:
        text = text.replace("\n", "\r")
    return text.encode("utf-8")


def long_document(rng):
    """A document with a text and an attribute's value of some kilobytes, as a
    line of spaces before a number or a long note stands in a data file: the
    reader reads them on from piece to piece, and hands the text on in runs."""
    text = document(rng).decode("utf-8")
    run = lambda: "".join(rng.choice(TEXTS + REFERENCES[:7] + [" " * 500, "\r\n", "õ"])
                          for _ in range(rng.randrange(200, 1200)))
    at = text.find("</")
    if at > 0:
        text = text[:at] + run() + text[at:]
    quote = rng.choice(['"', "'"])
    value = run().replace(quote, "&quot;" if quote == '"' else "&apos;").replace("<", "&lt;")
    at = text.find(">", text.find("<", text.find("]>") + 2 if "]>" in text else 0))
    if at > 0:
        end = at - 1 if text[at - 1] == "/" else at
        text = text[:end] + " pikk=%s%s%s" % (quote, value, quote) + text[end:]
    return text.encode("utf-8")


def slip(rng, data):
    """One slip a writer or a tool makes: a byte deleted, one put in, or the
    end cut off."""
    kind = rng.random()
    if kind < 0.4 and data:
        at = rng.randrange(len(data))
        return data[:at] + data[at + 1:]
    if kind < 0.8:
        at = rng.randrange(len(data) + 1)
        return data[:at] + rng.choice([b"<", b"&", b">", b"]]>", b"--", b"&x;", b"'", b'"', b"\x01", b"\xff"]) + data[at:]
    return data[:rng.randrange(len(data) + 1)]


def expat_events(data):
    """What expat reads: the same lines as the reader's, or None where it
    refuses the document."""
    lines, text = [], []

    def flush():
        if text:
            lines.append("T " + ("".join(text).encode("utf-8").hex() or "-"))
            text.clear()

    def start(name, attrs):
        flush()
        lines.append("S " + name.encode("utf-8").hex())
        for key in sorted(attrs, key=lambda k: k.encode("utf-8")):
            lines.append("A %s %s" % (key.encode("utf-8").hex(), attrs[key].encode("utf-8").hex() or "-"))

    def end(name):
        flush()
        lines.append("E " + name.encode("utf-8").hex())

    parser = xml.parsers.expat.ParserCreate()
    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text.append
    try:
        parser.Parse(data, True)
    except (xml.parsers.expat.ExpatError, LookupError):  # LookupError: an encoding it does not know
        return None
    flush()
    return lines


# The code pages the reader reads, by the names a declaration gives them,
# with Python's codec for each; US-ASCII is read as UTF-8.
PAGES = [("ISO-8859-1", "latin-1"), ("iso-8859-13", "iso8859_13"), ("ISO-8859-15", "iso8859_15"),
         ("windows-1252", "cp1252"), ("Windows-1257", "cp1257"), ("US-ASCII", "utf-8")]


def page_letters(codec):
    """The characters the bytes 0x80 to 0xFF stand for in a page, and the
    bytes it leaves undefined."""
    letters, undefined = [], []
    for b in range(0x80, 0x100):
        try:
            letters.append(bytes([b]).decode(codec))
        except UnicodeDecodeError:
            undefined.append(bytes([b]))
    return letters, undefined


def paged_document(rng):
    """A document declared in a page, its text and an attribute holding the
    page's characters (its names have Õ, ä and ö, which each page holds):
    its bytes, and the name of the page declared."""
    name, codec = rng.choice(PAGES)
    letters, _ = page_letters("latin-1" if codec == "utf-8" else codec)
    text = document(rng).decode("utf-8").lstrip("\ufeff")
    if text.startswith("<?xml "):
        text = text[text.index("?>") + 2:]
    quote = rng.choice(['"', "'"])
    declaration = "<?xml version=%s1.0%s encoding=%s%s%s?>" % (quote, quote, quote, name, quote)
    # Text before the first end tag; an attribute's value begun with a letter.
    at = text.find("</")
    if at > 0:
        text = text[:at] + "".join(rng.choice(letters) for _ in range(rng.randrange(1, 8))) + text[at:]
    text = text.replace(' en="', ' en="' + rng.choice(letters).replace('"', "'"), 1)
    return (declaration + text).encode(codec, errors="xmlcharrefreplace"), name, codec


def as_expat_reads(data, name, codec):
    """A US-ASCII document is UTF-8 to the reader: expat is told so."""
    return data.replace(name.encode(), b"UTF-8", 1) if codec == "utf-8" else data


# Documents the check meets, with the verdict each must get: the forms the
# generator makes seldom or never, the issue's own among them.
FIXED = [
    (b"<riigid><riik><nimi>K&uuml;pros</nimi></riik></riigid>", "ERROR"),  # an HTML entity: undeclared
    (b'<!DOCTYPE riigid [<!ENTITY bh "Bosnia ja Hertsegoviina">]><riigid><nimi>&bh;</nimi></riigid>', "OK"),
    (b"<riigid></riigid>\n<riik><nimi>Eesti</nimi></riik>", "ERROR"),  # a second root
    (b"<riigid><nimi>Ees\rti</nimi></riigid>", "OK"),  # a lone CR, read as LF
    ("<riigid/>".encode("utf-16"), "UNSUPPORTED"),
    ("<riigid/>".encode("utf-32"), "UNSUPPORTED"),
    (b'<!DOCTYPE riigid [<!ENTITY % p "x"> %p;]><riigid/>', "UNSUPPORTED"),
    (b'<!DOCTYPE riigid SYSTEM "riigid.dtd"><riigid>&x;</riigid>', "UNSUPPORTED"),
    (b'<!DOCTYPE riigid [<!ENTITY m "<b>x</b>">]><riigid>&m;</riigid>', "UNSUPPORTED"),
    (b'<?xml version="1.0" encoding="ISO-8859-1"?><riigid>K\xfcpros</riigid>', "OK"),
    (b'<?xml version="1.0" encoding="Windows-1257"?><riigid a="\xd0">\xf0\xfe\x80\xa0</riigid>', "OK"),
    (b'<?xml version="1.0" encoding="windows-1252"?><riigid>\x85\x9a</riigid>', "OK"),
    (b'<?xml version="1.0" encoding="ISO-8859-1"?><riigid>a\x85b</riigid>', "OK"),  # U+0085: no line end to XML 1.0
    (b'<?xml version="1.0" encoding="KOI8-R"?><riigid>\xf0</riigid>', "UNSUPPORTED"),
    (b'<?xml version="1.0" encoding="windows-1252"?><riigid>\x81</riigid>', "UNSUPPORTED"),  # undefined there
    # Which of UTF-8's mark and the declaration is right, only the writer knows.
    (b'\xef\xbb\xbf<?xml version="1.0" encoding="ISO-8859-1"?><riigid>K\xfcpros</riigid>', "UNSUPPORTED"),
    (b"<riigid><nimi>K\xfcpros</nimi></riigid>", "UNSUPPORTED"),  # no encoding said, and not UTF-8
    (b"<riigid><nimi>Eesti</nimi>", "ERROR"),  # cut off
    (b'<riigid><nimi en="Cote d\'Ivoire">x</nimi></riigid>', "OK"),
    (b"<r:riigid><r:riik/></r:riigid>", "OK"),
    (b"<riigid><nimi>A<!-- x -->B<![CDATA[<C>]]>&#x44;</nimi></riigid>", "OK"),
    # A reference longer than what is left of a piece, in a value read on
    # from an earlier piece: what was read of it since is read again.
    (b'<riigid a="' + b"x" * 300 + b"&#" + b"0" * 150 + b'65;' + b"y" * 300 + b'"/>', "OK"),
    # A reference with a sign among its digits, named in the message whole
    # however the pieces cut it.
    (b"<riigid>&#--x1F1EA;</riigid>", "ERROR"),
    (b'<riigid><riik x:y="">&#"x1F1EA;</riik></riigid>', "ERROR"),
    # Declarations of elements, attribute lists and notations, read past; a
    # default given to each tag that lacks the attribute, as expat gives it.
    (b'<!DOCTYPE riigid [<!ELEMENT riigid (riik*)><!ELEMENT riik (#PCDATA|nimi)*><!ELEMENT nimi EMPTY>]>'
     b"<riigid><riik>x<nimi/></riik></riigid>", "OK"),
    (b'<!DOCTYPE riigid [\n<!ATTLIST riik kood CDATA "XX"\n  aasta CDATA #FIXED \'2024\' liik (a|b) "a"\n'
     b'  id ID #IMPLIED pilt NOTATION (png) #IMPLIED>\n<!NOTATION png PUBLIC "-//png" "image/png">\n]>'
     b'<riigid><riik kood="EE"/><riik/></riigid>', "OK"),
    (b'<!DOCTYPE riigid [<!ATTLIST pindala yksus CDATA "km\xc2\xb2">]><riigid><pindala>45</pindala></riigid>',
     "OK"),
    (b"<!DOCTYPE riigid [<!ELEMENT riigid (riik*>]><riigid/>", "ERROR"),  # a parenthesis not closed
    (b"<!DOCTYPE riigid [<!ATTLIST riik kood FOO #IMPLIED>]><riigid/>", "ERROR"),  # no such type
    (b"<!DOCTYPE riigid [<!ATTLIST riik kood CDATA>]><riigid/>", "ERROR"),  # no default
    (b"<!DOCTYPE riigid [<!NOTATION png>]><riigid/>", "ERROR"),
    (b'<!DOCTYPE riigid [<!ENTITY e "x"><!ATTLIST riik kood CDATA "&e;">]><riigid/>', "UNSUPPORTED"),
]


def reader_events(args, folder, names):
    """The reader's lines for each of the files `names` in `folder`, read in
    one run there with the files' relative names, which Wine opens as they
    stand (an absolute POSIX path it looks for on a drive of its own): a
    list of lists. A run that prints nothing at all under an emulator (a
    start the emulator could not make) is made again; a file the run did
    not reach has the one line NOTHING."""
    for _ in range(3):
        run = subprocess.run(args.emulator.split() + [os.path.abspath(args.reader)] + names, cwd=folder,
                             stdout=subprocess.PIPE, timeout=600)
        text = run.stdout.decode("utf-8", errors="replace").replace("\r\n", "\n")
        if text or not args.emulator:
            break
    documents, lines = [], []
    for line in text.split("\n")[:-1]:
        if line == "END":
            documents.append(lines)
            lines = []
        else:
            lines.append(line)
    return documents + [lines or ["NOTHING (status %d)" % run.returncode]] * (len(names) - len(documents))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--count", type=int, default=600)
    parser.add_argument("--seed", type=int, default=34)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    problems, unsupported, refused, read = [], 0, 0, 0
    with tempfile.TemporaryDirectory() as scratch:
        documents = []
        for i in range(args.count):
            data = document(rng)
            if i % 2:
                data = slip(rng, data)
            documents.append(data)
        # Documents declared in a code page, from a seed of their own, each
        # with the name and codec expat is told to read it by.
        pages = random.Random(args.seed * 1000 + 857)
        paged = []
        for i in range(args.count // 4):
            data, name, codec = paged_document(pages)
            if i % 2:
                data = slip(pages, data)
            paged.append((data, name, codec))
        documents += [data for data, _, _ in paged]
        # Documents with a long text and a long value, from a seed of their own.
        longs = random.Random(args.seed * 1000 + 59)
        long_documents = []
        for i in range(args.count // 20):
            data = long_document(longs)
            long_documents.append(slip(longs, data) if i % 2 else data)
        documents += long_documents
        documents += [data for data, _ in FIXED]
        names = ["d%d.xml" % i for i in range(len(documents))]
        for name, data in zip(names, documents):
            with open(os.path.join(scratch, name), "wb") as f:
                f.write(data)
        events = reader_events(args, scratch, names)
        # Each generated document beside what expat reads of it (a paged one
        # given to expat in its declared page), counted by the reader's verdict.
        generated = [(data, "document %d" % i, data) for i, data in enumerate(documents[:args.count])]
        generated += [(data, "document %d in %s" % (i, name), as_expat_reads(data, name, codec))
                      for i, (data, name, codec) in enumerate(paged)]
        generated += [(data, "long document %d" % i, data) for i, data in enumerate(long_documents)]
        for (data, what, as_expat), got in zip(generated, events):
            verdict = got[-1].split(" ")[0]
            theirs = expat_events(as_expat)
            if verdict == "UNSUPPORTED":
                unsupported += 1
            elif verdict == "ERROR":
                refused += 1
                if theirs is not None:
                    problems.append("%s: the reader refuses it (%s), expat reads it:\n%r" % (what, got[-1], data[:300]))
            elif verdict == "OK":
                read += 1
                if theirs != got[:-1]:
                    problems.append("%s: the reader reads %s, expat %s:\n%r" % (
                        what, got[:-1][:6], None if theirs is None else theirs[:6], data[:300]))
            else:
                problems.append("%s: the reader said %r" % (what, got[-1:]))
        fixed_events = events[args.count + len(paged) + len(long_documents):]
        for i, ((data, verdict), lines) in enumerate(zip(FIXED, fixed_events)):
            theirs = expat_events(data)
            if lines[-1].split(" ")[0] != verdict or (verdict == "OK" and theirs != lines[:-1]) or \
                    (verdict == "ERROR" and theirs is not None):
                problems.append("fixed document %d: %r, expected %s (expat: %r)\n%r" % (
                    i, lines[-1:], verdict, theirs, data))
    total = args.count + args.count // 4 + args.count // 20
    print("%d documents: %d read alike, %d refused by both, %d the reader cannot know (unsupported)"
          % (total, read, refused, unsupported))
    if unsupported > total // 5:
        problems.append("%d of %d documents unsupported: the generator tries too little" % (unsupported, total))
    if problems:
        print("\n".join(problems[:20]))
        print("%d disagreements" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
