#!/usr/bin/env python3
"""Reports of data files made at test time, too large to commit or random,
against the exact model in model.py or a few values worked out in the
comments: the sample, the exponent's width, files cut at every point of the
reader's block, random and degenerate files, a table of divisions, a million
countries and a name of 50 MB."""

import random
import sys

import blackbox
import model
from blackbox import against_model, case, record, sample


@case
def sample_data(host):
    """The bundled sample file gives the report the model gives for it."""
    data = sample()
    expected, _ = model.report(data)
    assert expected.count(b"\n") == 2 * 45 + 2, "the sample lists 45 countries"
    return against_model(host, data)


@case
def exponent_width(host):
    """PRINTF_EXPONENT_DIGITS narrows the exponent to two digits when its value
    begins with 0, 1 or 2; anything else, or nothing, leaves three."""
    data = b"<riigid>\n" + record(b"suur", b"5000,0", b"1") + record(b"pisike", b"0,1", b"10000000") + b"</riigid>\n"
    # 5000000 / 1 and 100 / 10000000; the average 5000100 / 10000001 is 0.
    # A fullwidth two (U+FF12) is no digit: Windows' narrow environment would
    # best-fit it to '2'. Wine reads the environment as the locale's charset.
    for value, digits in [("2", 2), ("0", 2), ("1", 2), ("19", 2), ("2x", 2),
                          ("3", 3), ("", 3), ("x2", 3), (" 2", 3), (None, 3), ("\uff12", 3)]:
        e = "e+06" if digits == 2 else "e+006"
        small = "e-05" if digits == 2 else "e-005"
        expected = ("5%s\tsuur\n1%s\tpisike\n\nKeskmine tihedus 0\n5%s\tsuur\n1%s\tpisike\n"
                    % (e, small, e, small)).encode()
        env = {} if value is None else {"PRINTF_EXPONENT_DIGITS": value, "LC_ALL": "C.UTF-8"}
        problems = blackbox.check(blackbox.run(host, data, env=env), host.text(expected), 0)
        if problems:
            return "with PRINTF_EXPONENT_DIGITS=%r:\n%s" % (value, problems)
        if against_model(host, data, env, digits):
            return "the model disagrees with the worked values for %r" % value
    return ""


def random_file(rng: random.Random) -> bytes:
    """A data file built from the pieces that steer the reader: well-formed and
    malformed records, odd numbers, CR, NUL, Ctrl-Z, early ends."""
    numbers = [b"0", b"1", b"-1", b"82,1", b"1,25", b"-1,5", b" 7", b"12", b"", b"x", b"2147483647",
               b"99999999999", b"-2147483648", b"0,0", b"4,", b",9", b"1e5", b"+3,3", b"16777217",
               b"536870913", b"2000000000"]

    def value():
        return rng.choice(numbers) + rng.choice([b"", b"", b"", b"km", b",5", b"\r"])

    lines = [rng.choice([b"<riigid>", b"", b"</riigid>", b"\xef\xbb\xbf<riigid>"])]
    for _ in range(rng.randrange(0, 12)):
        kind = rng.random()
        if kind < 0.7:
            lines += [rng.choice([b"  <riik>", b"<riik>", b"", b"/", b"x"]),
                      b"<nimi>" + rng.choice([b"Eesti", b"L\xc3\xa4ti", b"", b"a>b", b"a\rb", b"n\0l"]) + b"</nimi>",
                      b"<rahvaarv>" + value() + b"</rahvaarv>",
                      b"<pindala>" + value() + b"</pindala>",
                      b"  </riik>"]
        else:
            lines.append(rng.choice([b"", b"\r", b" </riigid>", b"<a>" + value() + b"<", b"\x1a", b"x" * 40]))
    if rng.random() < 0.8:
        lines.append(rng.choice([b"</riigid>", b"</x>", b"  </riigid>"]))
    eol = rng.choice([b"\n", b"\r\n", b"\r\r\n"])
    data = eol.join(lines)
    if rng.random() < 0.5:
        data += eol
    return data


BLOCK = 1 << 16  # the reader's block: a regular file comes in reads of this size


@case(slow=True)
def block_boundaries(host):
    """Line feeds, CR LF pairs, lone CRs and Ctrl-Z bytes just before, on and just
    after the reader's block boundaries: the first one, and the second after a
    name longer than a whole block. The name line has no closing tag, so a CR
    left in the line would show in the name."""
    rest = b"    <rahvaarv>1,3</rahvaarv>\n    <pindala>45</pindala>\n  </riik>\n</riigid>\n"
    for marker in [b"\n", b"\r\n", b"\r", b"\x1a", b"\r\r\n", b"\n\r"]:
        for boundary, first in [(BLOCK, b""),
                                (2 * BLOCK, record(b"P" * (BLOCK + 1000), b"82,1", b"357"))]:
            for delta in range(-3, 4):
                # The header line's length puts the marker's first byte at boundary + delta.
                head = b"<riigid>\n" + first + b"  <riik>\n    <nimi>Eesti"
                pad = boundary + delta - len(head)
                data = b"<riigid>" + b"x" * pad + head[len(b"<riigid>"):] + marker + rest
                assert data.rindex(b"Eesti" + marker) + len(b"Eesti") == boundary + delta
                problems = against_model(host, data)
                if problems:
                    return "marker %r at %d%+d:\n%s" % (marker, boundary, delta, problems)
    return ""


@case(slow=True)
def random_files(host):
    """Seeded random data files agree with the model, byte for byte."""
    rng = random.Random(20261216)
    for i in range(150):
        data = random_file(rng)
        problems = against_model(host, data)
        if problems:
            return "random file %d, %r:\n%s" % (i, data, problems)
    return ""


@case
def division_table(host):
    """Densities over areas of every magnitude, past 2^24 and 2^29 and of
    either sign, are the exact quotient rounded once to single precision."""
    rng = random.Random(29)
    records = []
    for i in range(3000):
        x = rng.choice([rng.randrange(0, 100), rng.randrange(0, 100000), rng.randrange(0, 2**31)])
        y = rng.randrange(0, 10)
        bits = rng.randrange(0, 32)
        area = rng.randrange(2**bits, 2**(bits + 1)) * rng.choice([1, -1])
        records.append(record(b"%d" % i, b"%d,%d" % (x, y), b"%d" % max(area, -2**31)))
    data = b"<riigid>\n" + b"".join(records) + b"</riigid>\n"
    return against_model(host, data)


@case(slow=True)
def million_countries(host):
    """1 000 000 countries, cycling through a few populations and areas, each
    name its own; every line in place, the totals far past 32 bits."""
    pairs = [(b"82,1", b"357"), (b"1,3", b"45"), (b"0,4", b"103"), (b"-1,5", b"7"), (b"144,4", b"17098"),
             (b"12", b"0"), (b"0,0", b"0")]
    decoded = [(model.population(p), model.leading_int(a)) for p, a in pairs]
    tihedus = [model.density(r, a) for r, a in decoded]
    count, cycle = 1_000_000, len(pairs)
    per_cycle, rest = divmod(count, cycle)
    inimesi = sum(int(decoded[j][0]) * (per_cycle + (j < rest)) for j in range(cycle))
    pind = sum(decoded[j][1] * (per_cycle + (j < rest)) for j in range(cycle))
    keskmine = model.average(inimesi, pind)
    # A record and a line of each list for each pair, in which only the name
    # is filled in a million times; the file and its report, which take
    # longer to make than the program takes to read and write them, are
    # made once for the build.
    records = [record(b"Riik %07d", *pair) for pair in pairs]
    densities = [model.form(t).encode() + b"\tRiik %07d\n" for t in tihedus]
    deviations = [model.form(model.deviation(t, keskmine)).encode() + b"\tRiik %07d\n" for t in tihedus]
    data = blackbox.made(host, "million-countries.xml", lambda: (
        b"<riigid>\n" + b"".join(records[i % cycle] % i for i in range(count)) + b"</riigid>\n"))
    expected = blackbox.made(host, "million-countries.report", lambda: (
        b"".join(densities[i % cycle] % i for i in range(count))
        + b"\nKeskmine tihedus " + model.form(keskmine).encode() + b"\n"
        + b"".join(deviations[i % cycle] % i for i in range(count))))
    return blackbox.check(blackbox.run(host, data), host.text(expected), 0)


@case(slow=True)
def name_of_50_mb(host):
    """A 50 MB name line is read, stored and written whole, twice."""
    nimi = b"Suurriik" * 6_250_000
    data = b"<riigid>\n" + record(nimi, b"82,1", b"357") + b"</riigid>\n"
    expected = b"229.972\t" + nimi + b"\n\nKeskmine tihedus 229\n0.971985\t" + nimi + b"\n"
    return blackbox.check(blackbox.run(host, data), host.text(expected), 0)


@case(slow=True)
def degenerate_files(host):
    """Files with no structure at all: no line feed, nothing but line feeds or
    carriage returns, and random bytes."""
    rng = random.Random(7)
    files = {
        "no line feed, 5 MB": b"<riigid><riik><nimi>Eesti</nimi>" * 160_000,
        "only line feeds": b"\n" * 1_000_000,
        "every line a carriage return": b"\r\n" * 500_000,
        "every line a lone carriage return": b"\r\r\n" * 500_000,
        "only carriage returns": b"\r" * 1_000_000,
        "random bytes": bytes(rng.getrandbits(8) for _ in range(1_000_000)),
        "random bytes, one line in 20 a line feed": bytes(
            10 if rng.random() < 0.05 else rng.getrandbits(8) for _ in range(500_000)),
    }
    for what, data in files.items():
        problems = against_model(host, data)
        if problems:
            return "%s:\n%s" % (what, problems)
    return ""


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
