#!/usr/bin/env python3
"""The report as CSV, JSON and HTML (tihedus --format), read back as their
readers read them: Python's csv and json (NaN and Infinity refused), jq,
tidy and a real browser's DOM (Chromium, headless). Every expected value is
the report's own, worked out by model.py in float32 arithmetic; a number for
machines must read back as exactly that float, in the fewest digits that do.
"""

import csv
import decimal
import html
import io
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

import blackbox
import model
from blackbox import case, record, sample

# The edge cases a form must carry: an empty name, an area of 0 (inf and nan),
# a negative area and population, -0, the 32-bit limits, and names with what
# CSV, JSON and HTML each must quote or escape, or cannot carry at all. A
# name cannot hold '<', where the report's reading of a value stops; it can
# hold '>', '&' and markup written as references, which a page must show as
# the text they are.
EDGES = [
    (b"Koma, riik", b"1,0", b"4"),                 # 1000 / 4 = 250
    (b'Jutum\xc3\xa4rk "x"', b"0,5", b"0"),        # 500 / 0 = inf
    (b"Tab\there", b"0,0", b"0"),                  # 0 / 0 = nan
    (b"CR\rinside", b"-1,0", b"0"),                # -1000 / 0 = -inf
    (b"&lt;script&gt;alert(1)&lt;/script&gt;", b"2,0", b"-8"),  # 2000 / -8 = -250
    (b"/td>img src=x onerror=alert(1)>", b"0,0", b"5"),  # 0 / 5 = 0
    (b"Miinus null", b"0,0", b"-5"),               # 0 / -5 = -0
    (b"A & B", b"99999999999", b"1"),              # 2147483647000 / 1, past a float's 24 bits
    (b"Vale \xff\xfe UTF-8 \xe2\x82 \xc3", b"1,1", b"-2147483648"),
    (b"", b"3,3", b"2147483647"),
    (b"\xe2\x80\xaeRLO", b"1,0", b"3"),            # 1000 / 3 = 333.33334
]


def edges():
    return b"<riigid>\n" + b"".join(record(*c) for c in EDGES) + b"</riigid>\n"


def f32_bits(value):
    """The float32 a reader gets for a double, sign of zero and all: a
    conversion rounds to nearest, ties to even, as struct's does."""
    return struct.pack("<f", value)


def shortest_length(value):
    """The length of the shortest text that reads back as the float32
    `value`: its fewest significant digits, written in whichever of the fixed
    and the exponent forms is shorter (std::to_chars's choice)."""
    for digits in range(1, 10):
        scientific = "%.*e" % (digits - 1, value)
        if f32_bits(float(scientific)) == f32_bits(value):
            mantissa, exponent = scientific.split("e")
            exponent = exponent[0] + exponent[1:].lstrip("0").rjust(2, "0")
            scientific = mantissa + "e" + exponent
            fixed = format(decimal.Decimal(scientific), "f")
            return min(len(scientific), len(fixed))
    raise AssertionError("no float32 needs more than 9 digits")


def number_problem(where, text, expected, nonfinite):
    """Whether `text` is `expected` as a form writes it: inf, -inf, nan or
    null where it is not finite, else the shortest decimal of the float32."""
    if math.isnan(expected) or math.isinf(expected):
        want = nonfinite(expected)
        return "" if text == want else "%s: %r, expected %r" % (where, text, want)
    try:
        value = float(text)
    except ValueError:
        return "%s: %r is no number" % (where, text)
    if f32_bits(value) != f32_bits(expected):
        return "%s: %r reads back as %r, expected the float32 %r" % (where, text, value, expected)
    if len(text) != shortest_length(expected):
        return "%s: %r is not the shortest text of the float32 %r (%d characters)" % (
            where, text, expected, shortest_length(expected))
    return ""


def csv_nonfinite(value):
    return "nan" if math.isnan(value) else ("inf" if value > 0 else "-inf")


def expected_rows(data):
    """(nimi, rahvaarv, pindala, tihedus, erinevus) of each country, and
    (keskmine, inimesi, pind), as the report computes them."""
    riigid, inimesi, pind, keskmine = model.values(data)
    rows = [(nimi, int(rahvaarv), pindala, tihedus, model.deviation(tihedus, keskmine))
            for nimi, rahvaarv, pindala, tihedus in riigid]
    return rows, (keskmine, inimesi, pind)


def run_form(host, data, form):
    return blackbox.run(host, data, args=["--format=" + form])


def utf8_replaced(name):
    """A name's bytes as a UTF-8 reader that replaces each maximal ill-formed
    subsequence with U+FFFD reads them: Python's decoder does so."""
    return name.decode("utf-8", errors="replace")


def check_csv(host, data):
    result = run_form(host, data, "csv")
    if result.status != 0 or result.stderr:
        return "csv: status %d, stderr %r" % (result.status, result.stderr)
    out = result.stdout
    records = out.split(b"\r\n")
    if records[-1] != b"" or b"\n" in out.replace(b"\r\n", b""):
        return "csv: a line does not end with CR LF: %r" % out[-80:]
    if out.startswith(b"\xef\xbb\xbf"):
        return "csv: a byte-order mark"
    rows, _ = expected_rows(data)
    # UTF-8 throughout, as a CSV reader takes the file whole: a name that is
    # not has each maximal ill-formed subsequence as U+FFFD.
    try:
        table = list(csv.reader(io.StringIO(out.decode("utf-8"), newline="")))
    except UnicodeDecodeError as e:
        return "csv: not UTF-8 (%s)" % e
    if table[0] != ["nimi", "rahvaarv", "pindala", "tihedus", "erinevus"]:
        return "csv header: %r" % table[0]
    if len(table) - 1 != len(rows):
        return "csv: %d rows, expected %d" % (len(table) - 1, len(rows))
    problems = []
    for i, (got, want) in enumerate(zip(table[1:], rows), 2):
        if got[0] != utf8_replaced(want[0]):
            problems.append("csv line %d: name %r, expected %r" % (i, got[0], utf8_replaced(want[0])))
        if got[1:3] != [str(want[1]), str(want[2])]:
            problems.append("csv line %d: rahvaarv, pindala %r, expected %r" % (i, got[1:3], want[1:3]))
        for column, text, value in [("tihedus", got[3], want[3]), ("erinevus", got[4], want[4])]:
            problem = number_problem("csv line %d %s" % (i, column), text, value, csv_nonfinite)
            if problem:
                problems.append(problem)
    return "\n".join(problems)


def refuse(constant):
    raise ValueError("JSON has no %s" % constant)


def check_json(host, data):
    result = run_form(host, data, "json")
    if result.status != 0 or result.stderr:
        return "json: status %d, stderr %r" % (result.status, result.stderr)
    text = result.stdout.replace(b"\r\n", b"\n") if host.windows else result.stdout
    try:
        document = json.loads(text.decode("utf-8"), parse_constant=refuse)
    except ValueError as e:
        return "json: not RFC 8259 JSON (%s):\n%r" % (e, text[:400])
    rows, (keskmine, inimesi, pind) = expected_rows(data)
    if sorted(document) != ["inimesi", "keskmine", "pind", "riigid"]:
        return "json: keys %r" % sorted(document)
    if len(document["riigid"]) != len(rows):
        return "json: %d countries, expected %d" % (len(document["riigid"]), len(rows))
    if text.count(b"\n    {") != len(rows):
        return "json: not one country a line"
    problems = []
    null = lambda value: "null"
    for i, (got, want) in enumerate(zip(document["riigid"], rows)):
        if list(got) != ["nimi", "rahvaarv", "pindala", "tihedus", "erinevus"]:
            problems.append("json country %d: keys %r" % (i, list(got)))
            continue
        if got["nimi"] != utf8_replaced(want[0]):
            problems.append("json country %d: name %r, expected %r" % (i, got["nimi"], utf8_replaced(want[0])))
        if [got["rahvaarv"], got["pindala"]] != [want[1], want[2]] or \
                not all(type(got[k]) is int for k in ("rahvaarv", "pindala")):
            problems.append("json country %d: rahvaarv, pindala %r" % (i, [got["rahvaarv"], got["pindala"]]))
        for column, value in [("tihedus", want[3]), ("erinevus", want[4])]:
            shown = "null" if got[column] is None else json.dumps(got[column])
            raw = re.search(rb'"%s": (-?[0-9.eE+-]+|null)' % column.encode(),
                            text.split(b"\n")[2 + i]).group(1).decode()
            problem = number_problem("json country %d %s" % (i, column), raw, value, null)
            if problem or (shown == "null") != (raw == "null"):
                problems.append(problem or "json country %d %s: %r" % (i, column, shown))
    raw = re.search(rb'"keskmine": (\S+),', text).group(1).decode()
    problem = number_problem("json keskmine", raw, keskmine, null)
    if problem:
        problems.append(problem)
    if [document["inimesi"], document["pind"]] != [inimesi, pind]:
        problems.append("json totals %r, expected %r" % ([document["inimesi"], document["pind"]], [inimesi, pind]))
    return "\n".join(problems)


def required_tool(name):
    """A reader the case needs: in CI it must be there; elsewhere its absence
    skips the case, saying so."""
    path = shutil.which(name)
    if path is None and os.environ.get("CI") != "true":
        print("skipped: %s is not installed (CI installs it)" % name)
    return path


@case
def csv_and_json(host):
    """The sample and the edge cases read back with Python's csv and json as
    the report computed them: names as UTF-8, with U+FFFD for each maximal
    ill-formed subsequence of a name that is not, whole numbers as integers,
    densities and deviations as the shortest decimal of their float32, inf
    and nan as CSV writes them and null in JSON; an empty list too."""
    problems = []
    for what, data in [("the sample", sample()), ("the edges", edges()), ("an empty list", b"<riigid>\n</riigid>\n")]:
        for check in (check_csv, check_json):
            problem = check(host, data)
            if problem:
                problems.append("%s: %s" % (what, problem))
    return "\n".join(problems)


def check_json_lines(host, data):
    """JSON Lines: one object a line, each line the JSON's country as it is,
    and nothing else."""
    result = run_form(host, data, "jsonl")
    if result.status != 0 or result.stderr:
        return "jsonl: status %d, stderr %r" % (result.status, result.stderr)
    text = result.stdout.replace(b"\r\n", b"\n") if host.windows else result.stdout
    document = json.loads(run_form(host, data, "json").stdout.decode("utf-8"))
    if text and not text.endswith(b"\n"):
        return "jsonl: the last line has no line end: %r" % text[-40:]
    try:
        lines = [json.loads(line.decode("utf-8"), parse_constant=refuse) for line in text.split(b"\n")[:-1]]
    except ValueError as e:
        return "jsonl: a line that is not one JSON value (%s):\n%r" % (e, text[:400])
    if lines != document["riigid"]:
        return "jsonl: %d lines, not the JSON's %d countries:\n%r" % (len(lines), len(document["riigid"]), lines[:3])
    return ""


@case
def json_lines(host):
    """-f jsonl: each country's object of the JSON alone on its line, the
    same fields and numbers, no totals; the sample, the edge cases and an
    empty list (no line at all)."""
    problems = []
    for what, data in [("the sample", sample()), ("the edges", edges()), ("an empty list", b"<riigid>\n</riigid>\n")]:
        problem = check_json_lines(host, data)
        if problem:
            problems.append("%s: %s" % (what, problem))
    if run_form(host, b"<riigid>\n</riigid>\n", "jsonl").stdout:
        problems.append("an empty list: jsonl is not empty")
    return "\n".join(problems)


@case
def names_not_in_utf8(host):
    """The sample saved in Windows-1257, as an Estonian user's older files
    are: CSV, JSON, JSON Lines and the page all give each name the same, as
    UTF-8 with one U+FFFD for each byte sequence that is not (õ, ä, ü and š
    are single bytes there), and each document is UTF-8 that a strict reader
    takes whole."""
    data = sample().decode("utf-8").encode("cp1257")
    want = [utf8_replaced(r[0]) for r in expected_rows(data)[0]]
    if not any("\ufffd" in name for name in want):
        return "the sample in Windows-1257 has no byte that is not UTF-8"
    names = {}
    try:
        table = list(csv.reader(io.StringIO(run_form(host, data, "csv").stdout.decode("utf-8"), newline="")))
        names["csv"] = [row[0] for row in table[1:]]
        names["json"] = [c["nimi"] for c in json.loads(run_form(host, data, "json").stdout.decode("utf-8"))["riigid"]]
        names["jsonl"] = [json.loads(line)["nimi"] for line in run_form(host, data, "jsonl").stdout.decode("utf-8").splitlines()]
        page = run_form(host, data, "html").stdout.decode("utf-8")
    except UnicodeDecodeError as e:
        return "a form is not UTF-8: %s" % e
    names["html"] = [html.unescape(n) for n in re.findall(r'<tr><th scope="row"><bdi>(.*?)</bdi>', page)]
    return "\n".join("%s: %r, expected %r" % (form, got[:8], want[:8]) for form, got in names.items() if got != want)


# The manual's idioms for pandas, as a user runs them in a Python of their own
# (the suite's Python runs without its site packages).
PANDAS_IDIOMS = r"""
import json, math, sys
import pandas as pd
folder = sys.argv[1]
t = pd.read_csv(folder + "/t.csv", keep_default_na=False, na_values={"tihedus": ["nan"], "erinevus": ["nan"]})
l = pd.read_json(folder + "/t.jsonl", lines=True, precise_float=True)
j = pd.DataFrame(json.load(open(folder + "/t.json", encoding="utf-8"))["riigid"])
problems = []
if list(t.columns) != list(l.columns) or len(t) != len(l):
    problems.append("csv %r rows %d, jsonl %r rows %d" % (list(t.columns), len(t), list(l.columns), len(l)))
for column in t.columns:
    for i, (a, b) in enumerate(zip(t[column], l[column])):
        if isinstance(a, float) and not math.isfinite(a):
            same = b != b  # inf and nan are null in JSON: NaN
        else:
            same = a == b
        if not same:
            problems.append("row %d %s: csv %r, jsonl %r" % (i, column, a, b))
if not j.equals(l):
    problems.append("the JSON's table is not the JSON Lines' one")
print("\n".join(problems[:10]))
"""


def pandas_python():
    """A Python that imports pandas: the suite's, the one on PATH, or the
    system's."""
    for python in (sys.executable, shutil.which("python3"), "/usr/bin/python3"):
        if python and subprocess.run([python, "-c", "import pandas"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL).returncode == 0:
            return python
    return None


def documented_tries(host, tool, reads, in_ci=True):
    """Runs `reads(folder, rows)`, which returns a problem or "", on the
    forms of the sample with three names that trip readers (NA, null, a
    formula) and of the sample saved in Windows-1257, each saved as t.csv,
    t.json and t.jsonl in a folder of their own. A case without its `tool`
    is skipped, saying so (in CI it fails, unless CI does not install it:
    `in_ci` false)."""
    if tool is None:
        if os.environ.get("CI") == "true" and in_ci:
            return "a reader the case needs is not installed"
        return None
    tricky = record(b"NA", b"1,0", b"4") + record(b"null", b"1,0", b"0") + record(b"=1+1", b"0,0", b"0")
    files = [("the sample and three names", sample().replace(b"</riigid>", tricky + b"</riigid>")),
             ("the sample in Windows-1257", sample().decode("utf-8").encode("cp1257"))]
    problems = []
    for what, data in files:
        rows, _ = expected_rows(data)
        with tempfile.TemporaryDirectory() as folder:
            for form in ("csv", "json", "jsonl"):
                with open(os.path.join(folder, "t." + form), "wb") as f:
                    f.write(run_form(host, data, form).stdout)
            problem = reads(folder, rows)
            if problem:
                problems.append("%s: %s" % (what, problem))
    return "\n".join(problems)


@case(slow=True)  # pandas alone takes a second to import
def read_back_with_pandas(host):
    """The manual's idioms for pandas work as it says: pandas reads the CSV
    (names NA and null kept as names) and the JSON Lines to the same table,
    inf and nan aside, which JSON holds as null; the JSON's list is the same
    table too."""
    python = pandas_python()
    if python is None:
        print("skipped: no Python here imports pandas (CI installs python3-pandas)")

    def reads(folder, rows):
        said = subprocess.run([python, "-c", PANDAS_IDIOMS, folder], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if said.returncode != 0 or said.stdout.strip():
            return "pandas: %s" % said.stdout.decode(errors="replace")
        return ""
    return documented_tries(host, python, reads)


@case
def read_back_with_jq(host):
    """The manual's jq idiom works as it says: jq sorts by density once the
    nulls are left out."""
    jq = required_tool("jq")

    def reads(folder, rows):
        got = subprocess.run([jq, "-r", ".riigid | map(select(.tihedus != null)) | sort_by(-.tihedus) | .[0].nimi",
                              os.path.join(folder, "t.json")], stdout=subprocess.PIPE)
        densest = max((r for r in rows if math.isfinite(r[3])), key=lambda r: r[3])
        if got.returncode != 0 or got.stdout.decode().strip() != utf8_replaced(densest[0]):
            return "jq: status %d, %r" % (got.returncode, got.stdout)
        return ""
    return documented_tries(host, jq, reads)


@case
def read_back_with_sqlite3(host):
    """The manual's sqlite3 idiom works as it says: the table made with its
    types first, the CSV imported into it holds the densities that are
    numbers as real values, for avg() to take alone."""
    sqlite = required_tool("sqlite3")

    def reads(folder, rows):
        script = ("CREATE TABLE riigid (nimi TEXT, rahvaarv INTEGER, pindala INTEGER, tihedus REAL, "
                  "erinevus REAL);\n.import --csv --skip 1 t.csv riigid\n"
                  "SELECT count(*) FROM riigid WHERE typeof(tihedus) = 'real';\n")
        got = subprocess.run([sqlite, ":memory:"], input=script.encode(), cwd=folder,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        finite = sum(1 for r in rows if math.isfinite(r[3]))
        if got.returncode != 0 or got.stdout.decode().strip() != str(finite):
            return "sqlite3: %r, expected %d numbers" % (got.stdout, finite)
        return ""
    return documented_tries(host, sqlite, reads)


@case(slow=True)  # R takes a second to start, twice
def read_back_with_r(host):
    """The manual's R idiom works as it says: read.csv with na.strings =
    character(0) keeps the names NA and null as names and reads inf and nan
    as numbers. CI does not install R, so there the case is skipped."""
    rscript = shutil.which("Rscript")
    if rscript is None:
        print("skipped: Rscript is not installed (CI does not install R)")

    def reads(folder, rows):
        script = ('t <- read.csv("t.csv", na.strings = character(0), encoding = "UTF-8")\n'
                  'cat(class(t$tihedus), sum(is.finite(t$tihedus)), sum(is.nan(t$tihedus)),\n'
                  '    sum(is.infinite(t$tihedus)), sum(is.na(t$nimi)), "\\n")\n'
                  'cat(t$nimi, sep = "\\n")\n')
        got = subprocess.run([rscript, "-e", script], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        finite = sum(1 for r in rows if math.isfinite(r[3]))
        counts = "numeric %d %d %d 0" % (finite, sum(1 for r in rows if math.isnan(r[3])),
                                         sum(1 for r in rows if math.isinf(r[3])))
        lines = got.stdout.decode("utf-8", errors="replace").split("\n")
        if got.returncode != 0 or lines[0].strip() != counts or \
                lines[1:len(rows) + 1] != [utf8_replaced(r[0]) for r in rows]:
            return "R: %r, expected %r and the names" % (got.stdout[:300], counts)
        return ""
    return documented_tries(host, rscript, reads, in_ci=False)


@case
def json_through_jq(host):
    """jq reads the JSON as it is: the names, the densities' count, the
    average, and null where there is no number."""
    jq = required_tool("jq")
    if jq is None:
        return None if os.environ.get("CI") != "true" else "jq is not installed"
    result = run_form(host, edges(), "json")
    rows, (keskmine, _, pind) = expected_rows(edges())
    with tempfile.NamedTemporaryFile(suffix=".json") as f:
        f.write(result.stdout)
        f.flush()
        names = subprocess.run([jq, "-j", '.riigid[] | .nimi + "\\u0000"', f.name], stdout=subprocess.PIPE)
        nulls = subprocess.run([jq, "[.riigid[] | select(.tihedus == null)] | length", f.name],
                               stdout=subprocess.PIPE)
        total = subprocess.run([jq, ".pind", f.name], stdout=subprocess.PIPE)
    got = names.stdout.decode("utf-8").split("\0")[:-1]
    want = [utf8_replaced(r[0]) for r in rows]
    problems = []
    if names.returncode != 0 or got != want:
        problems.append("jq names (status %d): %r, expected %r" % (names.returncode, got, want))
    nonfinite = sum(1 for r in rows if not math.isfinite(r[3]))
    if nulls.stdout.strip() != str(nonfinite).encode():
        problems.append("jq: %r densities null, expected %d" % (nulls.stdout, nonfinite))
    if total.stdout.strip() != str(pind).encode():
        problems.append("jq: pind %r, expected %d" % (total.stdout, pind))
    return "\n".join(problems)


def page_of(host, data, env=None):
    result = blackbox.run(host, data, env=env, args=["--format=html"])
    if result.status != 0 or result.stderr:
        raise AssertionError("html: status %d, stderr %r" % (result.status, result.stderr))
    return result.stdout


NBSP = "\u00a0"
MINUS = "\u2212"
SUPERSCRIPTS = str.maketrans("0123456789-", "⁰¹²³⁴⁵⁶⁷⁸⁹⁻")


def grouped(digits, start=5):
    """Digits as Estonian writes a number: grouped by three with a no-break
    space from five digits on in prose, from four in a table's column."""
    if len(digits) < start:
        return digits
    head = len(digits) % 3 or 3
    return NBSP.join([digits[:head]] + [digits[i:i + 3] for i in range(head, len(digits), 3)])


def page_integer(value, start=5):
    return (MINUS if value < 0 else "") + grouped(str(abs(value)), start)


def column_integer(value):
    return page_integer(value, 4)


def beyond_digits(value, sign):
    """What the page writes alike in a column and in a sentence, where its
    digits would not do: määramata for a nan, with no sign; `sign` and
    lõpmatu for an infinity; `sign` and d,d × 10ⁿ from 10⁹ on. None for
    any other value."""
    if math.isnan(value):
        return "määramata"
    m = abs(value)
    if math.isinf(m):
        return sign + "lõpmatu"
    if m >= 1e9:
        mantissa, exponent = ("%.1e" % m).split("e")
        return sign + mantissa.replace(".", ",") + " × 10" + str(int(exponent)).translate(SUPERSCRIPTS)
    return None


def column_number(value, sign=None):
    """A float32 in a column of the page's table or chart: one decimal
    throughout, grouped from four digits, 0,0 for what rounds to zero, a
    power of ten from 10⁹ on, words for inf and nan; `sign` (by default the
    value's minus) before any other number and before lõpmatu."""
    if sign is None:
        sign = MINUS if value < 0 else ""
    beyond = beyond_digits(value, sign)
    if beyond is not None:
        return beyond
    integer, fraction = ("%.1f" % abs(value)).split(".")
    return ("" if integer + fraction == "00" else sign) + grouped(integer, 4) + "," + fraction


def side(tihedus, keskmine):
    """A deviation's sign on the page: + above the average, − below it."""
    return "+" if tihedus > keskmine else MINUS if tihedus < keskmine else ""


def table_cells(row, keskmine):
    """A row's cells on the page, after the name: the density and the
    deviation beside it, then the population and the area."""
    nimi, rahvaarv, pindala, tihedus, erinevus = row
    return (column_number(tihedus), column_number(erinevus, side(tihedus, keskmine)),
            column_integer(rahvaarv), column_integer(pindala))


def page_totals(inimesi, pind, keskmine):
    return "<td>keskmine %s</td><td></td><td>%s</td><td>%s</td>" % (
        page_number(keskmine), column_integer(inimesi), column_integer(pind))


def page_number(value):
    """A float32 as a sentence on the page writes it: the average, whole
    as the report makes it, grouped from five digits; d,d × 10ⁿ from 10⁹ on;
    words for an infinity (lõpmatu) and a nan (määramata)."""
    sign = MINUS if value < 0 else ""
    beyond = beyond_digits(value, sign)
    if beyond is not None:
        return beyond
    return sign + grouped(str(int(abs(value))))


@case
def html_valid(host):
    """The page is valid HTML5 as tidy reads it (no error, no warning), is
    UTF-8 with lang="et", names the data file in its title, fetches nothing
    and runs no script."""
    tidy = required_tool("tidy")
    if tidy is None:
        return None if os.environ.get("CI") != "true" else "tidy is not installed"
    problems = []
    for what, data in [("the sample", sample()), ("the edges", edges()), ("an empty list", b"<riigid>\n</riigid>\n"),
                       ("150 countries", many(150))]:
        page = page_of(host, data)
        with tempfile.NamedTemporaryFile(suffix=".html") as f:
            f.write(page)
            f.flush()
            # An empty element (a bar, an empty name) is valid HTML, which tidy
            # would only report that it would drop.
            checked = subprocess.run([tidy, "-q", "-e", "--show-warnings", "yes", "--drop-empty-elements", "no",
                                      "-utf8", f.name],
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if checked.returncode != 0:
            problems.append("%s: tidy says (status %d):\n%s" % (what, checked.returncode, checked.stdout.decode()))
        text = page.decode("utf-8")
        fixed = "..\\..\\EuroopaRiigid.xml" if host.windows else "../../EuroopaRiigid.xml"
        for part in ['<html lang="et">', '<meta charset="utf-8">', "<title>Rahvastikutihedus: %s</title>" % fixed]:
            if part not in text:
                problems.append("%s: the page lacks %r" % (what, part))
        for fetched in ["<script", "src=", "href=", "url(", "@import"]:
            if fetched in text.replace("src=x", ""):
                problems.append("%s: the page has %r" % (what, fetched))
    return "\n".join(problems)


def many(count):
    """`count` countries, Riik 0 the least dense and each denser than the last,
    and one of area 0 at the end."""
    return b"<riigid>\n" + b"".join(record(b"Riik %d" % i, b"%d,0" % (i + 1), b"10") for i in range(count)) + \
        record(b"Nullpindala", b"1,0", b"0") + b"</riigid>\n"


def dom_of(page):
    """The page as headless Chromium has built it: its DOM after parsing and
    rendering, serialised."""
    chromium = browser()
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "tihedus.html")
        with open(path, "wb") as f:
            f.write(page)
        result = subprocess.run([chromium, "--headless=new", "--no-sandbox", "--disable-gpu", "--dump-dom",
                                 "--user-data-dir=" + os.path.join(scratch, "profile"), "file://" + path],
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    return result.stdout.decode("utf-8")


@case(slow=True)
def html_in_a_browser(host):
    """Chromium builds the page as meant: one table row and one bar per
    country of the sample with a finite density, densest first, the ones
    with an area of 0 listed below the chart; a name with markup stays text;
    a list too long for a chart shows its densest hundred and says so, with
    every country in the table."""
    if browser() is None:
        print("skipped: chromium is not installed (CI installs it)")
        return None if os.environ.get("CI") != "true" else "chromium is not installed"
    problems = []
    rows, _ = expected_rows(sample())
    dom = dom_of(page_of(host, sample()))
    body_rows = re.findall(r"<tr><th scope=\"row\"><bdi>(.*?)</bdi>", dom)
    if body_rows != [r[0].decode("utf-8") for r in rows]:
        problems.append("the sample: table rows %r" % body_rows)
    bars = re.findall(r'<span class="name"><bdi>(.*?)</bdi></span>', dom)
    finite = sorted((r for r in rows if math.isfinite(r[3])), key=lambda r: -r[3])
    if bars != [r[0].decode("utf-8") for r in finite]:
        problems.append("the sample: bars %r, expected %r" % (bars, [r[0] for r in finite]))
    left = re.findall(r"<li><bdi>(.*?)</bdi>: tihedus (\S+)</li>", dom)
    if left != [(r[0].decode(), page_number(r[3])) for r in rows if not math.isfinite(r[3])]:
        problems.append("the sample: left out of the chart %r" % left)

    # The DOM serialised again escapes a text's '&' and '>': each name shows,
    # in a bar and in a row, as the text it is.
    dom = dom_of(page_of(host, edges()))
    if "<script" in dom or "<img" in dom:
        problems.append("the edges: a name became markup")
    for shown in ["&amp;lt;script&amp;gt;alert(1)&amp;lt;/script&amp;gt;", "/td&gt;img src=x onerror=alert(1)&gt;",
                  "A &amp; B"]:
        if dom.count("<bdi>%s</bdi>" % shown) != 2:
            problems.append("the edges: %r is not shown as text in a bar and a row" % shown)

    dom = dom_of(page_of(host, many(150)))
    bars = re.findall(r'<span class="name"><bdi>(.*?)</bdi></span>', dom)
    if bars != ["Riik %d" % i for i in range(149, 49, -1)]:
        problems.append("150 countries: bars %r ... %r (%d)" % (bars[:2], bars[-2:], len(bars)))
    if len(re.findall(r"<tr><th scope=\"row\"><bdi>", dom)) != 151:
        problems.append("150 countries: not 151 rows in the table")
    if "Joonisel on 100 kõige tihedamini asustatud riiki nende 150 seast, mille pindala pole 0," not in dom or \
            "Ülejäänud 50 on ainult allolevas tabelis" not in dom:
        problems.append("150 countries: the page does not say what the chart left out")
    # The figure is named by its caption, and the table's scroll box, which a
    # keyboard reaches, by the table's.
    figure = re.search(r'<figure(?: class="short")? aria-labelledby="([^"]+)">.*<figcaption id="([^"]+)">Joonisel on '
                       r'.*</figcaption>\s*</figure>', dom, re.S)
    if not figure or figure.group(1) != figure.group(2):
        problems.append("150 countries: no figure named by its caption")
    region = re.search(r'<div class="table" role="region" aria-labelledby="([^"]+)" tabindex="0">\s*<table>\s*'
                       r'<caption id="([^"]+)">Tabel: 151 riiki failis oleva järjekorra järgi', dom)
    if not region or region.group(1) != region.group(2):
        problems.append("150 countries: no table caption that names the table's scroll box")
    return "\n".join(problems)


def browser():
    return shutil.which("chromium") or shutil.which("chromium-browser")


# Measured in each frame of the wrapper page: whether the page scrolls
# sideways, and on a phone, each fault of the table and the names as a line
# of its own. A word is broken where its characters lie on more than one
# line; the box's visible part is its client rectangle.
PHONE_SCRIPT = r"""
function wordsBroken(doc, element) {
  const broken = [];
  const walker = doc.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node; (node = walker.nextNode()); ) {
    for (const m of node.data.matchAll(/[^\s\-\u2010]+/gu)) {
      const range = doc.createRange();
      range.setStart(node, m.index);
      range.setEnd(node, m.index + m[0].length);
      const lines = new Set([...range.getClientRects()].filter(r => r.width > 0).map(r => Math.round(r.bottom)));
      if (lines.size > 1) broken.push(m[0]);
    }
  }
  return broken;
}
function phoneFaults(doc, names) {
  const faults = [];
  const box = doc.querySelector(".table");
  const r = box.getBoundingClientRect();
  const left = r.left + box.clientLeft, right = left + box.clientWidth;
  const inside = rect => rect.left >= left - 0.5 && rect.right <= right + 0.5;
  if (names) {
    for (const name of doc.querySelectorAll("tbody th bdi, .chart .name, .left-out bdi")) {
      const broken = wordsBroken(doc, name);
      if (broken.length) faults.push("the name " + JSON.stringify(name.textContent) + " breaks inside " + broken);
    }
  }
  const caption = doc.querySelector("caption");
  const range = doc.createRange();
  range.selectNodeContents(caption);
  if (![...range.getClientRects()].every(inside))
    faults.push("the caption runs past the box's edge");
  const rows = [...doc.querySelectorAll("tbody tr")].filter(row => row.cells.length == 5);
  for (const row of rows) {
    if (!inside(row.cells[0].getBoundingClientRect()) || !inside(row.cells[1].getBoundingClientRect())) {
      faults.push("the density of " + JSON.stringify(row.cells[0].textContent) + " is not in view beside it");
      break;
    }
  }
  if (box.scrollWidth > box.clientWidth) {
    const style = getComputedStyle(box);
    if (!/gradient/.test(style.backgroundImage) || !/scroll/.test(style.backgroundAttachment))
      faults.push("the box scrolls, with no shade at its edge");
    box.scrollLeft = box.scrollWidth;
    for (const row of rows) {
      if (!inside(row.cells[0].getBoundingClientRect())) {
        faults.push("scrolled, the name " + JSON.stringify(row.cells[0].textContent) + " is out of view");
        break;
      }
    }
    if (!inside(rows[0].cells[4].getBoundingClientRect()))
      faults.push("scrolled to its end, the last column is not in view");
    box.scrollLeft = 0;
  }
  return faults;
}
window.addEventListener("load", () => {
  const lines = [];
  for (const frame of document.querySelectorAll("iframe")) {
    const doc = frame.contentDocument, root = doc.documentElement;
    lines.push(frame.dataset.case + ": " + root.scrollWidth + " " + root.clientWidth);
    if (frame.dataset.phone)
      for (const fault of phoneFaults(doc, frame.dataset.names == "whole")) lines.push(frame.dataset.case + ": " + fault);
  }
  document.getElementById("widths").textContent = lines.join("\n");
});
"""


@case(slow=True)
def html_fits_every_screen(host):
    """No screen scrolls the page sideways: at 320, 375, 400, 1000 and 1600
    px, with the sample, with one real 44-character name, with names in
    other scripts (Arabic's letters joined, Greek, Cyrillic, Georgian) and
    with a 200-character one, the page is no wider than its viewport (a name
    wraps, the chart keeps its values in view, the table may scroll inside
    its own box). On a phone, at 320, 375 and 400 px: every real name wraps
    only between its words (at a space or a hyphen), in the table, the chart
    and the list of area 0; the table's caption stays inside the box; each
    country's density is in view beside its name; a box that scrolls shows a
    shade at its edge, and scrolled to its end it still shows every name.
    Each page is laid out in an iframe of that width, since a browser window
    has a minimum width of its own, and a script in the wrapper page measures
    each frame."""
    if browser() is None:
        print("skipped: chromium is not installed (CI installs it)")
        return None if os.environ.get("CI") != "true" else "chromium is not installed"
    longest = record("Suurbritannia ja Põhja-Iiri Ühendkuningriik".encode(), b"67,0", b"244")
    scripts = b"".join(record(name.encode(), b"10,0", b"100") for name in [
        "الإمارات العربية المتحدة", "Ελληνική Δημοκρατία", "Российская Федерация", "საქართველოს რესპუბლიკა",
        "Bosnia ja Hertsegoviina"]) + record("Liechtensteini Vürstiriik".encode(), b"0,0", b"0")
    absurd = record(("Väga" * 50).encode(), b"1,0", b"1")
    files = {"the sample": (sample(), True),
             "a 44-character name": (sample().replace(b"<riigid>\n", b"<riigid>\n" + longest, 1), True),
             "names in five scripts": (b"<riigid>\n" + scripts + longest + b"</riigid>\n", True),
             "a 200-character name": (sample().replace(b"<riigid>\n", b"<riigid>\n" + absurd, 1), False)}
    frames = []
    for what, (data, whole) in files.items():
        page = html.escape(page_of(host, data).decode("utf-8"), quote=True)
        for width in (320, 375, 400, 1000, 1600):
            frames.append('<iframe data-case="%s at %d px"%s%s width="%d" height="300" srcdoc="%s"></iframe>'
                          % (what, width, ' data-phone="1"' if width <= 400 else "",
                             ' data-names="whole"' if whole else "", width, page))
    wrapper = ('<!DOCTYPE html><html><body>%s<pre id="widths"></pre><script>%s</script></body></html>'
               % ("\n".join(frames), PHONE_SCRIPT))
    dom = dom_of(wrapper.encode("utf-8"))
    found = re.search(r'<pre id="widths">(.*?)</pre>', dom, re.S)
    lines = html.unescape(found.group(1)).strip().split("\n") if found else []
    widths = [line for line in lines if re.search(r": \d+ \d+$", line)]
    if len(widths) != len(frames):
        return "the browser measured %d of %d frames:\n%s" % (len(widths), len(frames), dom[-400:])
    problems = [line for line in lines if line not in widths]
    for line in widths:
        what, sizes = line.rsplit(": ", 1)
        scroll, client = map(int, sizes.split())
        if scroll > client:
            problems.append("%s: the page is %d px wide in a viewport of %d" % (what, scroll, client))
    return "\n".join(problems)


def printed_pages(page):
    """The page printed by headless Chromium to a PDF, as the text of each
    printed page (pdftotext)."""
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "tihedus.html")
        pdf = os.path.join(scratch, "tihedus.pdf")
        with open(path, "wb") as f:
            f.write(page)
        subprocess.run([browser(), "--headless=new", "--no-sandbox", "--disable-gpu", "--no-pdf-header-footer",
                        "--user-data-dir=" + os.path.join(scratch, "profile"), "--print-to-pdf=" + pdf,
                        "file://" + path], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        if not os.path.exists(pdf):
            raise AssertionError("chromium printed no PDF")
        text = subprocess.run(["pdftotext", "-layout", pdf, "-"], stdout=subprocess.PIPE, check=True,
                              timeout=60).stdout.decode("utf-8")
    return text.split("\f")[:-1] if text.endswith("\f") else text.split("\f")


@case(slow=True)
def html_prints_its_chart(host):
    """Printed, a chart of a hundred bars (120 countries) starts on page 1,
    below the title, with its densest bars, and each page it goes on to
    starts again with its heading and the average's label; every bar is
    printed once, in order. The sample's chart of 39 bars is whole on page
    1, its caption below it."""
    for tool, found in (("chromium", browser()), ("pdftotext", shutil.which("pdftotext"))):
        if found is None:
            print("skipped: %s is not installed (CI installs it)" % tool)
            return None if os.environ.get("CI") != "true" else "%s is not installed" % tool
    problems = []
    data = b"<riigid>\n" + b"".join(record(b"Riik %d" % i, b"%d,0" % (i + 1), b"10") for i in range(120)) + \
        b"</riigid>\n"
    # 7 260 000 people over 1200 km^2 is 6050, written whole in running text
    # (grouped from five digits). A bar's line is its name and one number;
    # a row of the table has five.
    head = ["Tihedus, inimest km² kohta", "keskmine 6050"]
    bar = re.compile(r"^(Riik \d+) {2,}\d{1,3}(?:[ \u00a0]\d{3})*,\d$")
    pages = [[line.strip() for line in text.split("\n") if line.strip()] for text in printed_pages(page_of(host, data))]
    on = [[m.group(1) for m in map(bar.match, lines) if m] for lines in pages]
    chart = [i for i, names in enumerate(on) if names]
    if not chart or chart[0] != 0 or on[0][:3] != ["Riik 119", "Riik 118", "Riik 117"]:
        problems.append("120 countries: page 1 does not start the chart with its densest bars: %r" % pages[:1])
    if len(chart) < 2:
        problems.append("120 countries: the chart is printed on %d page(s), not on more than one" % len(chart))
    for i in chart:
        first = pages[i].index(head[0]) if head[0] in pages[i] else None
        if first is None or pages[i][first + 1:first + 2] != head[1:] or \
                not pages[i][first + 2].startswith(on[i][0]):
            problems.append("120 countries, page %d: the chart goes on with no %r above its bars: %r"
                            % (i + 1, head, pages[i][:4]))
    printed = [name for i in chart for name in on[i]]
    if printed != ["Riik %d" % i for i in range(119, 19, -1)]:
        problems.append("120 countries: bars printed %r ... %r (%d)" % (printed[:2], printed[-2:], len(printed)))

    rows, _ = expected_rows(sample())
    finite = [r[0].decode("utf-8") for r in sorted((r for r in rows if math.isfinite(r[3])), key=lambda r: -r[3])]
    pages = [text.split("\n") for text in printed_pages(page_of(host, sample()))]
    named = [line.strip().split("  ")[0] for line in pages[0]]
    bars = [name for name in named if name in finite][:len(finite)]
    if bars != finite or not any(line.strip().startswith("Joonisel on 39 riigi tihedus") for line in pages[0]):
        problems.append("the sample: its chart is not whole on page 1: %r" % pages[0])
    return "\n".join(problems)


@case
def html_big_lists(host):
    """A long list does not swamp the page: the countries the chart cannot
    show are named up to a hundred and counted past that; past a thousand
    countries the table holds the 500 densest and the 500 least dense,
    densest first, says how many it left out and that tihedus -f csv gives
    them all, and the totals are still every country's."""
    count, zero = 3000, 150
    data = b"<riigid>\n" + b"".join(record(b"Riik %d" % i, b"%d,0" % (i % 997 + 1), b"%d" % (i % 1009 + 1))
                                     for i in range(count - zero)) + \
        b"".join(record(b"Null %d" % i, b"1,0", b"0") for i in range(zero)) + b"</riigid>\n"
    text = page_of(host, data).decode("utf-8")
    rows, (keskmine, inimesi, pind) = expected_rows(data)
    problems = []
    named = re.findall(r"<li><bdi>(Null \d+)</bdi>", text)
    if named != ["Null %d" % i for i in range(100)] or "<li>… ja veel 50 riiki</li>" not in text:
        problems.append("the left-out list: %d named, then %r" % (len(named), re.findall(r"<li>….*?</li>", text)))
    finite = [r for r in rows if math.isfinite(r[3])]
    order = {r[0]: i for i, r in enumerate(rows)}
    densest = sorted(finite, key=lambda r: (-r[3], order[r[0]]))[:500]
    sparsest = sorted(finite, key=lambda r: (r[3], order[r[0]]))[:500][::-1]
    table = re.findall(r"<tr><th scope=\"row\"><bdi>(.*?)</bdi>", text)
    if table != [r[0].decode() for r in densest + sparsest]:
        problems.append("the table: %d rows, %r ... %r" % (len(table), table[:3], table[-3:]))
    # The rows left out are the 2850 with an area other than 0 but for the
    # 1000 shown; the 150 of area 0 were never the table's to leave out.
    if "<td colspan=\"5\">… 1850 riiki jäi tabelist välja …</td>" not in text:
        problems.append("the table does not say how many it left out")
    caption = ("<caption id=\"tabeli-pealkiri\">Tabel: 500 kõige tihedamini ja 500 kõige hõredamalt asustatud "
               "riiki nende 2850 seast, mille pindala pole 0, tiheduse järgi kahanevas järjekorras, ning kõigi "
               "3000 riigi kogusummad ja keskmine; kõik riigid annab käsk „tihedus -f csv“.</caption>")
    if caption not in text:
        problems.append("the table's caption is not %r" % caption)
    if "Joonisel on 100 kõige tihedamini asustatud riiki nende 2850 seast, mille pindala pole 0," not in text:
        problems.append("the chart's caption does not say which countries it picked from")
    total = page_totals(inimesi, pind, keskmine)
    if total not in text:
        problems.append("the totals are not every country's: no %r" % total)

    # Past a thousand countries, but no more than a thousand with an area
    # other than 0: those, densest first, each once, and no gap.
    data = b"<riigid>\n" + b"".join(record(b"Riik %d" % i, b"%d,0" % (i % 97 + 1), b"%d" % (i % 2))
                                     for i in range(1500)) + b"</riigid>\n"
    text = page_of(host, data).decode("utf-8")
    rows, _ = expected_rows(data)
    order = {r[0]: i for i, r in enumerate(rows)}
    want = sorted((r for r in rows if math.isfinite(r[3])), key=lambda r: (-r[3], order[r[0]]))
    table = re.findall(r"<tr><th scope=\"row\"><bdi>(.*?)</bdi>", text)
    if table != [r[0].decode() for r in want] or '<tr class="gap">' in text:
        problems.append("1500 countries, 750 of an area other than 0: %d rows, %r ... %r" % (
            len(table), table[:3], table[-3:]))
    if "<caption id=\"tabeli-pealkiri\">Tabel: kõik 750 riiki, mille pindala pole 0, tiheduse järgi kahanevas " \
            "järjekorras, ning kõigi 1500 riigi kogusummad ja keskmine;" not in text:
        problems.append("1500 countries, 750 of an area other than 0: the caption %r" %
                        re.search(r"<caption.*?</caption>", text).group(0))
    return "\n".join(problems)


@case
def html_values(host):
    """The page's table holds every country in file order with the report's
    numbers written for an Estonian reader: the density beside the name, the
    deviation with its side of the average (+ above, − below), one decimal
    a column and digits grouped from four (column_number above), the same
    in the chart, and the totals and the average; the numbers that are not
    numbers in words, a minus sign among them as a word; the unit in the
    chart's heading."""
    problems = []
    for what, data in [("the edges", edges()), ("the sample", sample())]:
        text = page_of(host, data).decode("utf-8")
        rows, (keskmine, inimesi, pind) = expected_rows(data)
        got = re.findall(r"<tr><th scope=\"row\"><bdi>.*?</bdi></th><td>(.*?)</td><td>(.*?)</td>"
                         r"<td>(.*?)</td><td>(.*?)</td></tr>", text)
        want = [table_cells(r, keskmine) for r in rows]
        if got != want:
            problems.append("%s: rows %r, expected %r" % (what, got, want))
        total = page_totals(inimesi, pind, keskmine)
        if total not in text:
            problems.append("%s: no %r" % (what, total))
        values = re.findall(r'<span class="value">(.*?)</span>', text)
        finite = sorted((r for r in rows if math.isfinite(r[3])), key=lambda r: -r[3])
        if values != [column_number(r[3]) for r in finite]:
            problems.append("%s: the chart's values %r" % (what, values))
        if "<h2>Tihedus, inimest km² kohta</h2>" not in text:
            problems.append("%s: the chart's heading has no unit" % what)
        left = re.findall(r"<li><bdi>.*?</bdi>: tihedus (.*?)</li>", text)
        words = {"inf": "lõpmatu", "-inf": "miinus lõpmatu", "nan": "määramata"}
        if left != [words[str(r[3])] for r in rows if not math.isfinite(r[3])]:
            problems.append("%s: the countries left out of the chart: %r" % (what, left))
    # The form itself, on the values where it changes: each as the page
    # must write it, worked out by hand.
    for value, written in [(32.0, "32"), (1234.0, "1234"), (144400.0, "144" + NBSP + "400"),
                           (-500.0, MINUS + "500"), (-0.0, "0"), (2147483647000.0, "2,1 × 10¹²"),
                           (float("inf"), "lõpmatu"), (float("-inf"), MINUS + "lõpmatu"),
                           (float("nan"), "määramata")]:
        if page_number(value) != written:
            problems.append("the model writes %r as %r, not %r" % (value, page_number(value), written))
    # And in a column, the sign given or the value's own.
    for value, sign, written in [(426.19, None, "426,2"), (0.888889, None, "0,9"), (0.0012345, None, "0,0"),
                                 (-0.04, None, "0,0"), (0.0, "+", "0,0"), (2800.0, None, "2" + NBSP + "800,0"),
                                 (999.95, "+", "+1" + NBSP + "000,0"), (28.1, MINUS, MINUS + "28,1"),
                                 (-500.0, None, MINUS + "500,0"), (144400.0, None, "144" + NBSP + "400,0"),
                                 (2147483647000.0, None, "2,1 × 10¹²"), (float("inf"), "+", "+lõpmatu"),
                                 (float("inf"), MINUS, MINUS + "lõpmatu"), (float("nan"), "+", "määramata")]:
        if column_number(value, sign) != written:
            problems.append("the model writes %r in a column as %r, not %r" % (value, column_number(value, sign),
                                                                              written))
    # What the average is, said where it is given: the quotient of the totals
    # with its fraction dropped, the quotient beside it (two decimals, cut)
    # where it is not whole; after 1 and −1 the noun is singular. Worked out
    # by hand: (1000 + 500) / 1000 = 1,5; "-2,5" is −2000 + 500, so −1,5;
    # 2000 / 3 = 666,666…, cut to 666,66.
    said = " ruutkilomeetri kohta. Keskmine tihedus on kõigi riikide kogurahvaarvu ja kogupindala jagatis"
    for populations, areas, sentence in [
            ([b"1,0"], [b"1000"], "1 riik, keskmine tihedus 1 inimene" + said + ".</p>"),
            ([b"-1,0"], [b"1000"], "1 riik, keskmine tihedus " + MINUS + "1 inimene" + said + ".</p>"),
            ([b"1,0", b"0,5"], [b"600", b"400"], "2 riiki, keskmine tihedus 1 inimene" + said +
             "e (1,50) täisosa, nagu aruanne selle kirjutab.</p>"),
            ([b"-2,5"], [b"1000"], "1 riik, keskmine tihedus " + MINUS + "1 inimene" + said +
             "e (" + MINUS + "1,50) täisosa, nagu aruanne selle kirjutab.</p>"),
            ([b"2,0"], [b"1000"], "1 riik, keskmine tihedus 2 inimest" + said + ".</p>"),
            ([b"2,0"], [b"3"], "1 riik, keskmine tihedus 666 inimest" + said +
             "e (666,66) täisosa, nagu aruanne selle kirjutab.</p>"),
            ([b"0,5"], [b"-1000"], "1 riik, keskmine tihedus 0 inimest" + said +
             "e (" + MINUS + "0,50) täisosa, nagu aruanne selle kirjutab.</p>")]:
        data = b"<riigid>\n" + b"".join(record(b"R", p, a) for p, a in zip(populations, areas)) + b"</riigid>\n"
        text = page_of(host, data).decode("utf-8")
        if sentence not in text:
            problems.append("%r over %r: no %r in\n%s" % (populations, areas, sentence,
                                                           re.search(r"<p>Andmefail.*?</p>", text).group(0)))
    text = page_of(host, b"<riigid>\n</riigid>\n").decode("utf-8")
    if "0 riiki; keskmist tihedust ei saa arvutada, sest kogupindala on 0." not in text:
        problems.append("an empty list: no sentence for the average that cannot be computed")
    return "\n".join(problems)


@case
def form_failures(host):
    """A script that reads a form gets the whole document or nothing: the
    data file's messages go to standard error with status 1 and nothing to
    standard output, a read that fails part way included; a full standard
    output is the report's output error."""
    problems = []
    for form in ("csv", "json", "jsonl", "html"):
        for setup, stderr, status in [("directory", "Faili ei saa avada!\n", 1),
                                      ("read-error", "Faili ei saa lugeda!\n", 1),
                                      ("stdout-full", "Väljundit ei saa kirjutada!\n", 1)]:
            if host.windows and setup in blackbox.POSIX_ONLY_SETUPS:
                continue
            result = blackbox.run(host, sample(), setup=setup, args=["--format=" + form])
            if result.stdout or result.stderr != host.text(stderr.encode()) or result.status != status:
                problems.append("%s, %s: status %d, stdout %r, stderr %r" % (
                    form, setup, result.status, result.stdout[:60], result.stderr))
    return "\n".join(problems)


@case
def format_option(host):
    """--format as getopt_long reads an option's value: after '=', as the
    next argument, after -f in the same argument or the next, and any start
    of the option's name that names it alone (--f names --fix too); a form's name in any case; text is the report. A missing, empty or unknown
    form, or a form beside --check, is a usage error that names the forms."""
    data = b"<riigid>\n" + record(b"Eesti", b"1,3", b"45") + b"</riigid>\n"
    report, _ = model.report(data)
    csv_text = run_form(host, data, "csv").stdout
    forms = "; võimalikud vormingud on text, csv, json, jsonl ja html"
    problems = []
    for args, stdout, stderr, status in [
            (["--format", "csv"], csv_text, "", 0), (["-f", "csv"], csv_text, "", 0), (["-fcsv"], csv_text, "", 0),
            (["--form=csv"], csv_text, "", 0), (["--fo", "csv"], csv_text, "", 0),
            (["--f", "csv"], b"", "võti --f on mitmetähenduslik: --fix või --format", 2), (["-f", "text"], report, "", 0),
            (["--format=text"], report, "", 0), (["-f", "CSV"], csv_text, "", 0), (["-fCsv"], csv_text, "", 0),
            (["--format=TEXT"], report, "", 0),
            (["--format=xml"], b"", "tundmatu vorming „xml“" + forms, 2),
            (["--format="], b"", "võti --format vajab väärtust", 2),
            (["-f", ""], b"", "võti -f vajab väärtust", 2),
            (["-f"], b"", "võti -f vajab väärtust", 2),
            (["--format"], b"", "võti --format vajab väärtust", 2),
            (["-f", "\x1b]0;x\x07"], b"", "tundmatu vorming „\\x1b]0;x\\x07“" + forms, 2),
            (["--check", "-f", "json"], b"", "võtmeid --check ja --format=json ei saa koos kasutada", 2),
            (["-cfhtml"], b"", "võtmeid --check ja --format=html ei saa koos kasutada", 2),
            (["-f", "text", "--check"], None, "", 0)]:
        result = blackbox.run(host, data, args=args)
        want_err = blackbox.usage_error(stderr).encode() if stderr else b""
        if stdout is None:  # --check with the text form: the check
            ok = result.status == 0 and result.stdout.startswith((b"../../", b"..\\..\\"))
        else:
            ok = (result.stdout == (host.text(stdout) if stdout is report else stdout)
                  and result.stderr == host.text(want_err) and result.status == status)
        if not ok:
            problems.append("%r: status %d, stdout %r, stderr %r" % (args, result.status, result.stdout[:80],
                                                                    result.stderr))
    return "\n".join(problems)


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
