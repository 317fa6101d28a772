"""An independent model of the report, written from the program's documented
rules rather than from its code, in exact arithmetic: it gives the expected
output of the cases made at test time (large inputs, random bytes) that no one could
write out by hand.

float32 values are held as Python floats (every float32 is a double) and every
single-precision result is rounded from the exact value with f32().
"""

from fractions import Fraction
import math

INT32_MIN, INT32_MAX = -(2**31), 2**31 - 1
INT64_MIN, INT64_MAX = -(2**63), 2**63 - 1
NAN = float("nan")
INF = float("inf")


def f32(value):
    """Round an exact rational (int or Fraction) to the nearest float32, ties to even."""
    value = Fraction(value)
    if value == 0:
        return 0.0
    sign = -1.0 if value < 0 else 1.0
    a = abs(value)
    # Exponent e with 2^e <= a < 2^(e+1).
    e = a.numerator.bit_length() - a.denominator.bit_length()
    if Fraction(2) ** e > a:
        e -= 1
    e = max(e, -126)  # below that, subnormal spacing
    scale = Fraction(2) ** (e - 23)
    m = a / scale
    whole = m.numerator // m.denominator
    rest = m - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
    result = whole * scale
    if result >= Fraction(2) ** 128:
        return sign * INF
    return sign * float(result)


def leading_int(text: bytes) -> int:
    """atoi, saturating at the 32-bit limits."""
    i = 0
    while i < len(text) and text[i] in b" \t\n\v\f\r":
        i += 1
    negative = False
    if i < len(text) and text[i] in b"+-":
        negative = text[i] == ord("-")
        i += 1
    j = i
    while j < len(text) and 48 <= text[j] <= 57:
        j += 1
    value = int(text[i:j]) if j > i else 0
    if negative:
        value = -value
    return min(max(value, INT32_MIN), INT32_MAX)


def parse(line: bytes) -> bytes:
    gt = line.find(b">")
    rest = line[gt + 1 :] if gt >= 0 else line
    lt = rest.find(b"<")
    return rest[:lt] if lt >= 0 else rest


def population(value: bytes) -> float:
    comma = value.find(b",")
    if comma < 0:
        return f32(1000 * leading_int(value))
    return f32(1000 * leading_int(value[:comma]) + 100 * leading_int(value[comma + 1 :]))


def density(rahvaarv: float, pindala: int) -> float:
    if pindala == 0:
        if rahvaarv == 0:
            return NAN
        return math.copysign(INF, rahvaarv)
    if rahvaarv == 0:
        return math.copysign(0.0, pindala)
    return f32(Fraction(int(rahvaarv), pindala))


def saturate64(value: int) -> int:
    return min(max(value, INT64_MIN), INT64_MAX)


def average(inimesi: int, pind: int) -> float:
    """The 64-bit quotient truncated toward zero; no value for a zero area."""
    if pind == 0:
        return NAN
    q = abs(inimesi) // abs(pind)
    return f32(q if (inimesi < 0) == (pind < 0) else -q)


def deviation(tihedus: float, keskmine: float) -> float:
    """|tihedus - keskmine| as float32 arithmetic gives it: a difference below 0 is negated."""
    if math.isnan(tihedus) or math.isnan(keskmine):
        delta = NAN
    elif math.isinf(tihedus) or math.isinf(keskmine):
        delta = tihedus - keskmine
    elif tihedus == keskmine:
        # x - x is +0, except that -0 - 0 is -0.
        delta = -0.0 if (math.copysign(1, tihedus) < 0 and math.copysign(1, keskmine) > 0) else 0.0
    else:
        delta = f32(Fraction(tihedus) - Fraction(keskmine))
    return -delta if delta < 0 else delta


def form(value: float, exponent_digits: int = 3) -> str:
    """%g with six significant digits, the exponent widened to `exponent_digits`."""
    if math.isnan(value):
        return "nan"
    text = "%.6g" % value
    if "e" in text:
        mantissa, exponent = text.split("e")
        text = "%se%s%s" % (mantissa, exponent[0], exponent[1:].rjust(exponent_digits, "0"))
    return text


class Lines:
    """The line reader: LF ends a line and a CR just before it goes with it,
    Ctrl-Z ends the input, and after the end every read leaves the line as it was."""

    def __init__(self, data: bytes):
        z = data.find(b"\x1a")
        self.data = data[:z] if z >= 0 else data
        self.pos = 0
        self.good = True
        self.line = b""
        self.nothing = False  # the last read found nothing left to read

    def read(self):
        if not self.good:
            self.nothing = True
            return
        end = self.data.find(b"\n", self.pos)
        if end < 0:
            self.line = self.data[self.pos :]
            self.nothing = self.pos == len(self.data)
            self.pos = len(self.data)
            self.good = False
            return
        self.nothing = False
        line = self.data[self.pos : end]
        self.line = line[:-1] if line.endswith(b"\r") else line
        self.pos = end + 1


def values(data):
    """What the report computes of a data file's bytes: each country's (nimi,
    rahvaarv, pindala, tihedus) in file order, the population and area totals
    and the average; rahvaarv in thousands as a float32 holds it."""
    src = Lines(data)
    inimesi = pind = 0
    riigid = []
    src.read()
    while src.good:
        src.read()
        if src.nothing or (len(src.line) > 1 and src.line[1:2] == b"/"):
            break
        src.read()
        nimi = parse(src.line)
        src.read()
        rahvaarv = population(parse(src.line))
        src.read()
        pindala = leading_int(parse(src.line))
        riigid.append((nimi, rahvaarv, pindala, density(rahvaarv, pindala)))
        inimesi = saturate64(inimesi + int(rahvaarv))
        pind = saturate64(pind + pindala)
        src.read()
    return riigid, inimesi, pind, average(inimesi, pind)


def report(data, exponent_digits=3):
    """The program's standard output and exit status for a data file's bytes
    (None: there is no data file)."""
    if data is None:
        return "Faili ei saa avada!\n".encode(), 1
    riigid, _, _, keskmine = values(data)
    out = [form(tihedus, exponent_digits).encode() + b"\t" + nimi + b"\n" for nimi, _, _, tihedus in riigid]
    out.append(b"\nKeskmine tihedus " + form(keskmine, exponent_digits).encode() + b"\n")
    for nimi, _, _, tihedus in riigid:
        out.append(form(deviation(tihedus, keskmine), exponent_digits).encode() + b"\t" + nimi + b"\n")
    return b"".join(out), 0
