#!/usr/bin/env python3
"""Cases whose data file is made at test time: too large to commit, random, or
needing a conversation with the running program. Each expected output comes
from the exact model in model.py, or is built from a few values worked out in
the comments.

  generated.py --list                    names, one a line
  generated.py --program P [...] NAME    run one; exit 0 pass, 77 skipped, 1 fail
"""

import contextlib
import os
import pty
import random
import re
import select
import resource
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import tty

import blackbox
import model

from blackbox import SKIPPED, record, sample

CASES = {}


def case(function):
    CASES[function.__name__.replace("_", "-")] = function
    return function


def against_model(host, data, env=None, exponent_digits=3):
    expected, status = model.report(data, exponent_digits)
    return blackbox.check(blackbox.run(host, data, env=env), host.text(expected), status)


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


@case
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


@case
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


@contextlib.contextmanager
def fed_through_pipe(host, stdout, stderr, seconds, preexec_fn=None):
    """The program started with a named pipe as its data file, for a test to
    write to as it likes; the run is killed after `seconds` at the most, and
    waited for, and its folders removed, when the test is done."""
    with blackbox.laid_out(host, None) as (scratch, workdir, environment):
        fifo = os.path.join(scratch, "EuroopaRiigid.xml")
        os.mkfifo(fifo)
        proc = subprocess.Popen(blackbox.command(host), cwd=workdir, env=environment, stdout=stdout,
                                stderr=stderr, stdin=subprocess.DEVNULL, preexec_fn=preexec_fn)
        killer = threading.Timer(seconds, proc.kill)
        killer.start()
        try:
            yield proc, fifo
        finally:
            killer.cancel()
            if proc.poll() is None:
                proc.kill()
            proc.wait()


@case
def streaming(host):
    """Each density line is written and flushed as soon as its area line has
    been read: with the data file a pipe, the first country's line arrives
    while the rest of the file has not been written yet."""
    if host.windows:
        print("skipped on Windows: a named pipe at the data file's path is POSIX only")
        return None
    with fed_through_pipe(host, subprocess.PIPE, subprocess.PIPE, 30) as (proc, fifo):
        with open(fifo, "wb", buffering=0) as pipe:
            pipe.write(b"<riigid>\n" + record(b"Saksamaa", b"82,1", b"357"))
            first = proc.stdout.readline()
            if first != b"229.972\tSaksamaa\n":
                return "first line %r before the file went on" % first
            pipe.write(record(b"Eesti", b"1,3", b"45") + b"</riigid>\n")
        rest = proc.stdout.read()
        proc.wait()
        result = blackbox.Result(rest, proc.stderr.read(), proc.returncode)
    expected = b"28.8889\tEesti\n\nKeskmine tihedus 207\n22.972\tSaksamaa\n178.111\tEesti\n"
    return blackbox.check(result, expected, 0)


def read_until(fd, have: bytes, size: int, seconds: float):
    """Reads from `fd` until `have` is `size` bytes long or more, the output ends
    or `seconds` pass: returns what it has then."""
    deadline = time.monotonic() + seconds
    while len(have) < size:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:  # a terminal whose other end has closed: EIO
            chunk = b""
        if not chunk:
            break
        have += chunk
    return have


@case
def lock_step(host):
    """Standard input fed one country at a time, the next only once the last
    one's line has come out: a program that held its lines while it waits for
    input would never answer, and the case would end within seconds. Standard
    output a pipe, where lines go out in blocks written before each read, and a
    terminal, written a line at a time."""
    countries = [(b"Saksamaa", b"82,1", b"357"), (b"Eesti", b"1,3", b"45"), (b"L\xc3\xa4ti", b"1,9", b"65"),
                 (b"Soome", b"5,5", b"338"), (b"Andorra", b"0,1", b"0")]
    records = [record(*c) for c in countries]
    data = b"<riigid>\n" + b"".join(records) + b"</riigid>\n"
    expected, _ = model.report(data)
    density_lines = expected.splitlines(keepends=True)[:len(countries)]
    for terminal in [False, True]:
        if terminal and host.windows:
            continue  # Wine makes a terminal a console, which the windows-console case covers
        reader, writer = pty.openpty() if terminal else os.pipe()
        if terminal:
            tty.setraw(writer)  # the bytes as the program writes them, LF not made CR LF
        with blackbox.laid_out(host, None) as (scratch, workdir, environment):
            proc = subprocess.Popen(blackbox.command(host, ["-"]), cwd=workdir, env=environment,
                                    stdin=subprocess.PIPE, stdout=writer, stderr=subprocess.PIPE)
            os.close(writer)
            try:
                got = b""
                proc.stdin.write(b"<riigid>\n")
                for i, lines in enumerate(records):
                    proc.stdin.write(lines)
                    proc.stdin.flush()
                    want = host.text(b"".join(density_lines[:i + 1]))
                    got = read_until(reader, got, len(want), 5)
                    if got != want:
                        return "%s: after country %d's lines, 5 s later, the output is %r, not %r" % (
                            "terminal" if terminal else "pipe", i + 1, got, want)
                proc.stdin.write(b"</riigid>\n")
                proc.stdin.close()
                got = read_until(reader, got, len(host.text(expected)) + 1, 10)
                proc.wait(timeout=10)
                result = blackbox.Result(got, proc.stderr.read(), proc.returncode)
            finally:
                if proc.poll() is None:
                    proc.kill()
                    proc.wait()
                os.close(reader)
        problems = blackbox.check(result, host.text(expected), 0)
        if problems:
            return "%s:\n%s" % ("terminal" if terminal else "pipe", problems)
    return ""


@case
def non_blocking_input(host):
    """Standard input a pipe that the parent left non-blocking, its writer
    slower than the program: the program waits for the input, and the whole
    report comes out, with status 0."""
    if host.windows:
        print("skipped on Windows: the C runtime has no non-blocking descriptors")
        return None
    data = random_list(300)
    expected, status = model.report(data)
    with blackbox.laid_out(host, None) as (scratch, workdir, environment):
        r, w = os.pipe()
        os.set_blocking(r, False)
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            proc = subprocess.Popen(blackbox.command(host, ["-"]), cwd=workdir, env=environment, stdin=r,
                                    stdout=out, stderr=err)
            os.close(r)
            try:
                # In pieces that end mid-line, with pauses in which the program finds the pipe empty.
                for start in range(0, len(data), 4000):
                    os.write(w, data[start:start + 4000])
                    time.sleep(0.02)
            except BrokenPipeError:
                pass  # the program has ended early: its output tells
            finally:
                os.close(w)
            proc.wait(timeout=60)
            out.seek(0)
            err.seek(0)
            result = blackbox.Result(out.read(), err.read(), proc.returncode)
    return blackbox.check(result, expected, status)


def is_32_bit_elf(path):
    with open(path, "rb") as f:
        ident = f.read(5)
    return ident[:4] == b"\x7fELF" and ident[4] == 1


@case
def out_of_memory(host):
    """Memory that runs out (here a name that never ends, read from a pipe under a
    1 GiB address-space limit, or past what a 32-bit string can hold) is
    reported as such, after the lines already written: no abort, no core dump."""
    if host.windows:
        print("skipped on Windows: a named pipe at the data file's path and setrlimit are POSIX only")
        return None
    if host.sanitized:
        print("skipped with the sanitizers: their shadow memory does not fit in a 1 GiB address space")
        return None

    # qemu-user reserves a 32-bit guest's whole 4 GiB address space as it
    # starts, which a 1 GiB limit refuses; such a guest runs out of its own
    # address space (or of a string's length) long before 8 GiB.
    most = 8 << 30 if host.emulator and is_32_bit_elf(host.program) else 1 << 30

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (most, most))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        with fed_through_pipe(host, out, err, 60, limit) as (proc, fifo):
            try:
                with open(fifo, "wb") as pipe:
                    pipe.write(b"<riigid>\n" + record(b"Saksamaa", b"82,1", b"357")
                               + record(b"Eesti", b"1,3", b"45") + b"  <riik>\n    <nimi>")
                    chunk = b"x" * (1 << 20)
                    while proc.poll() is None:
                        pipe.write(chunk)
            except BrokenPipeError:
                pass
            proc.wait()
        out.seek(0)
        err.seek(0)
        result = blackbox.Result(out.read(), err.read(), proc.returncode)
    expected = b"229.972\tSaksamaa\n28.8889\tEesti\n"
    return blackbox.check(result, expected, 1, "M\u00e4lu ei j\u00e4tku!\n".encode())


def sparse_data_file(host, head: bytes, size: int):
    """The program run on `head`, then zero bytes up to `size`, which take no
    disk: the file is sparse."""
    with blackbox.laid_out(host, head) as (scratch, workdir, environment):
        os.truncate(os.path.join(scratch, "EuroopaRiigid.xml"), size)
        return blackbox.run_there(host, workdir, environment, timeout=300)


@case
def data_file_past_2_gib(host):
    """A data file of more than 2 GiB opens and is reported (here the sample,
    its list closed long before the file ends): a 32-bit host's open() refuses
    one unless the build asks for the 64-bit file interface."""
    expected, _ = model.report(sample())
    return blackbox.check(sparse_data_file(host, sample(), (1 << 31) + 4096), host.text(expected), 0)


@case
def line_longer_than_a_string(host):
    """A name line longer than a string can hold (on a 32-bit host, 2^30 bytes:
    here zero bytes up to past 1 GiB, with no line feed) is memory run out,
    like any other: the lines before it stay written."""
    if not is_32_bit_elf(host.program):
        print("skipped: only a 32-bit program's strings stop short of a gigabyte")
        return None
    head = b"<riigid>\n" + record(b"Saksamaa", b"82,1", b"357") + b"  <riik>\n    <nimi>"
    result = sparse_data_file(host, head, (1 << 30) + (1 << 20))
    return blackbox.check(result, b"229.972\tSaksamaa\n", 1, "M\u00e4lu ei j\u00e4tku!\n".encode())


def random_list(count, seed=9):
    """A well-formed list of `count` countries with random populations and areas."""
    rng = random.Random(seed)
    return b"<riigid>\n" + b"".join(
        record(b"Riik %d" % i, b"%d,%d" % (rng.randrange(2000), rng.randrange(10)), b"%d" % rng.randrange(1, 20000))
        for i in range(count)) + b"</riigid>\n"


@case
def non_blocking_output(host):
    """A standard output that the parent left non-blocking, a pipe whose reader
    is slower than the program: the whole report arrives, with status 0."""
    if host.windows:
        print("skipped on Windows: the C runtime has no non-blocking descriptors")
        return None
    data = random_list(10000)
    expected, status = model.report(data)
    assert len(expected) > 4 * 65536, "more than a pipe holds"
    with blackbox.laid_out(host, data) as (scratch, workdir, environment):
        r, w = os.pipe()
        os.set_blocking(w, False)
        with tempfile.TemporaryFile() as err:
            proc = subprocess.Popen(blackbox.command(host), cwd=workdir, env=environment, stdout=w,
                                    stderr=err, stdin=subprocess.DEVNULL)
            os.close(w)
            time.sleep(0.2)  # the pipe fills, and the program meets EAGAIN
            chunks = []
            while True:
                chunk = os.read(r, 4096)
                if not chunk:
                    break
                chunks.append(chunk)
                time.sleep(0.001)
            os.close(r)
            proc.wait(timeout=60)
            err.seek(0)
            result = blackbox.Result(b"".join(chunks), err.read(), proc.returncode)
    return blackbox.check(result, expected, status)


@case
def output_refused(host):
    """Standard output that stops taking the report part way: a pipe whose
    reader has gone, and a file past the process's file-size limit. Left to
    their signals, SIGPIPE and SIGXFSZ end the program as they end other tools;
    with the signal ignored the write fails and the program says so, status 1,
    keeping what was written."""
    if host.windows:
        print("skipped on Windows: there is no SIGPIPE or SIGXFSZ")
        return None
    message = "V\u00e4ljundit ei saa kirjutada!\n".encode()
    small, large = sample(), random_list(10000)
    report = {small: model.report(small)[0], large: model.report(large)[0]}
    # The sample's report is one block; the large one's limit falls inside its
    # second block, after a whole block has been written.
    assert len(report[small]) > 1000 and len(report[large]) > 100000
    for what, data, limit, signum, ignored, status, stderr in [
            ("no reader", small, None, signal.SIGPIPE, False, -signal.SIGPIPE, b""),
            ("no reader", small, None, signal.SIGPIPE, True, 1, message),
            ("file-size limit 1000", small, 1000, signal.SIGXFSZ, False, -signal.SIGXFSZ, b""),
            ("file-size limit 1000", small, 1000, signal.SIGXFSZ, True, 1, message),
            ("file-size limit 100000", large, 100000, signal.SIGXFSZ, False, -signal.SIGXFSZ, b""),
            ("file-size limit 100000", large, 100000, signal.SIGXFSZ, True, 1, message)]:
        stdout = report[data][:limit] if limit else b""

        def prepare():
            if ignored:
                signal.signal(signum, signal.SIG_IGN)
            if signum == signal.SIGXFSZ:
                resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            if signum == signal.SIGPIPE:
                r, w = os.pipe()
                os.close(r)
                try:
                    result = blackbox.run_there(host, workdir, environment, stdout=w, preexec_fn=prepare, timeout=60)
                finally:
                    os.close(w)
            else:
                result = blackbox.run_there(host, workdir, environment, preexec_fn=prepare, timeout=60)
        problems = blackbox.check(result, stdout, status, stderr)
        if problems:
            return "%s, %s %s:\n%s" % (what, signum.name, "ignored" if ignored else "left as it is", problems)
    return ""


@case
def windows_console(host):
    """Written to a console, the report is text whatever the console's code
    page: run in a pseudo-terminal (Wine makes it the program's console), the
    names reach the terminal as UTF-8, and a name that is not UTF-8 (Latin-1
    here) goes out as its bytes without failing."""
    if not host.windows:
        print("skipped: only a Windows program writes to a console of its own")
        return None
    if not host.emulator or shutil.which("script") is None:
        print("skipped: needs Wine and script(1) to give the program a console")
        return None
    data = sample().replace(b"</riigid>", record(b"Ladina-1 \xfc", b"1,3", b"9").rstrip(b"\n") + b"\n</riigid>")
    with blackbox.laid_out(host, data, env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}) as (scratch, workdir, env):
        shown = subprocess.run(["script", "-qec", " ".join(blackbox.command(host)), "/dev/null"], cwd=workdir,
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=120)
    if shown.returncode != 0:
        return "status %d in a console; the terminal showed:\n%r" % (shown.returncode, shown.stdout[-400:])
    # 1300 / 9 = 144.444; its name's bytes are the console code page's to show.
    for name in ["K\u00fcpros", "\u0160veits", "P\u00f5hja-Makedoonia", "Keskmine tihedus"]:
        if shown.stdout.count(name.encode()) != (1 if name.startswith("Keskmine") else 2):
            return "%r is not shown as UTF-8 in each listing; the terminal showed:\n%r" % (name, shown.stdout[:600])
    if shown.stdout.count(b"144.444") != 1 or shown.stdout.count(b"Ladina-1 ") != 2:
        return "the Latin-1 name's line is missing; the terminal showed:\n%r" % shown.stdout[-600:]
    return ""


USAGE = "Kasutamine: tihedus [V\u00d5TI]... [FAIL]\n".encode()
HINT = "Lisateavet annab k\u00e4sk \u201etihedus --help\u201c.\n".encode()


def usage_error(message):
    return ("tihedus: " + message + "\n").encode() + USAGE + HINT




@case
def command_line(host):
    """A FILE named on the command line is reported instead of the fixed path,
    byte for byte as that path would give it; "-" is standard input; --help and
    --version answer on standard output; anything else the program does not
    know is a usage error (status 2) on standard error that reads no file. A
    decoy data file lies at the fixed path wherever a FILE is named, so that
    reading the wrong one shows."""
    data = b"<riigid>\n" + record(b"Saksamaa", b"82,1", b"357") + record(b"Eesti", b"1,3", b"45") + b"</riigid>\n"
    decoy = b"<riigid>\n" + record(b"Vale", b"1,0", b"1") + b"</riigid>\n"
    report, _ = model.report(data)
    not_opened = "Faili ei saa avada!\n".encode()
    version = ("tihedus %s\n" % host.version).encode()
    fixed = "..\\..\\EuroopaRiigid.xml" if host.windows else "../../EuroopaRiigid.xml"
    # name: (arguments, decoy at the fixed path, how standard input is fed, stdout, stderr, status);
    # "{abs}" stands for the scratch folder's absolute path. `help` is checked for its parts below.
    rows = {
        "relative FILE": (["../../data/minu riigid.xml"], True, None, report, b"", 0),
        "absolute FILE, nothing at the fixed path": (["{abs}/data/minu riigid.xml"], False, None, report, b"", 0),
        "- from a file": (["-"], True, "file", report, b"", 0),
        "- from a pipe": (["-"], True, "pipe", report, b"", 0),
        "- with standard input closed": (["-"], True, "closed", not_opened, b"", 1),
        "-- before a name that starts with -": (["--", "-riigid.xml"], True, None, report, b"", 0),
        "missing FILE": (["puudub.xml"], True, None, not_opened, b"", 1),
        "FILE a directory": (["../../data"], True, None, not_opened, b"", 1),
        "two FILEs": (["../../data/minu riigid.xml", "puudub.xml"], True, None, b"",
                      usage_error("\u00fcleliigne fail: puudub.xml"), 2),
    }
    # Options as getopt_long takes them: grouped short ones, of which the first
    # decides; any start of a long one's name; "/?" and "-?" for help on Windows,
    # where a file name cannot hold '?', and elsewhere a file and an unknown option.
    for args, answer in [(["--help"], "help"), (["-h"], "help"), (["--hel"], "help"), (["--h"], "help"),
                         (["-hV"], "help"), (["-hx"], "help"), (["-Vh"], "version"), (["--vers"], "version"),
                         (["--v"], "version"), (["-V"], "version"), (["--version"], "version"),
                         (["../../data/minu riigid.xml", "--version"], "version"),
                         (["--bogus"], "--bogus"), (["--helpx"], "--helpx"), (["--bogus=1"], "--bogus=1"),
                         (["--help=1"], "=help"), (["--hel="], "=help"), (["--vers=x"], "=version"),
                         (["--=x"], "--=x"),
                         (["---help"], "---help"), (["-x", "../../data/minu riigid.xml"], "-x"),
                         (["-xh"], "-x"),
                         (["/?"], "help" if host.windows else "not opened"),
                         (["-?"], "help" if host.windows else "-?")]:
        if answer == "help":
            rows[" ".join(args)] = (args, True, None, "help", b"", 0)
        elif answer == "version":
            rows[" ".join(args)] = (args, True, None, version, b"", 0)
        elif answer == "not opened":
            rows[" ".join(args)] = (args, True, None, not_opened, b"", 1)
        elif answer.startswith("="):
            rows[" ".join(args)] = (args, True, None, b"",
                                    usage_error("v\u00f5ti --%s ei v\u00f5ta v\u00e4\u00e4rtust" % answer[1:]), 2)
        else:
            rows[" ".join(args)] = (args, True, None, b"", usage_error("tundmatu v\u00f5ti: " + answer), 2)
    helps = []
    for what, (args, with_decoy, stdin, stdout, stderr, status) in rows.items():
        if stdin == "closed" and host.emulator:
            # Wine opens files of its own as it starts, and the first takes the free
            # descriptor 0: the program is handed that file as its standard input.
            print("%s: skipped under an emulator, which takes the closed descriptor for itself" % what)
            continue
        with blackbox.laid_out(host, decoy if with_decoy else None) as (scratch, workdir, environment):
            os.mkdir(os.path.join(scratch, "data"))
            for name in ["minu riigid.xml", "-riigid.xml"]:
                with open(os.path.join(scratch, "data", name), "wb") as f:
                    f.write(data)
            shutil.copy(os.path.join(scratch, "data", "-riigid.xml"), workdir)
            result = blackbox.run_there(
                host, workdir, environment, [a.replace("{abs}", scratch) for a in args],
                stdin_path=os.path.join(scratch, "data", "minu riigid.xml") if stdin == "file" else None,
                feed=data if stdin == "pipe" else None,
                preexec_fn=(lambda: os.close(0)) if stdin == "closed" else None, timeout=60)
        if stdout == "help":
            helps.append(result.stdout)
            shown = result.stdout.replace(b"\r\n", b"\n") if host.windows else result.stdout
            more = [b"README.txt", b"/?, -?"] if host.windows else [b"man tihedus", b"man -L et tihedus"]
            parts = [USAGE, fixed.encode(), b"-h, --help", b"-V, --version", b"--  ", b"ka siis, kui"] + more
            missing = [p for p in parts if p not in shown]
            # Phrases that read wrongly to an Estonian reader.
            stumbles = [p for p in ["loeb tihedus", "kaks kausta", "seda abi ja", "ka kui"] if p.encode() in shown]
            if missing or stumbles or not shown.startswith(USAGE) or result.status != 0 or result.stderr:
                return "%s: status %d, stderr %r, lacks %r, has %r in:\n%r" % (
                    what, result.status, result.stderr, missing, stumbles, result.stdout)
            continue
        problems = blackbox.check(result, host.text(stdout), status, host.text(stderr))
        if problems:
            return "%s, %r:\n%s" % (what, args, problems)
    if any(h != helps[0] for h in helps):
        return "the ways of asking for help do not all give the same text"
    return ""


# Words a native speaker flagged in the Estonian texts, and what the texts say
# instead (doc/glossary-et.md).
FLAGGED = ["tr\u00fcki", "kasutusjuhis", "l\u00f5petamise olek", "kokkuv\u00f5te", "avarida", "sulgemisrida",
           "standardveas", "erinevus", "T\u00e4psemalt:", "liiga palju faile",
           # the second review
           "C funktsioon", "t\u00e4isarvuks miljoniteks", "ilma komata", "V\u00f5i \u00fcks j\u00e4rgmistest",
           "ees v\u00f5ivad olla t\u00fchikud", "Iga aruande arv", "asemel selle vead", "iga viga eraldi",
           "sest punkt pole koma", "koma ees olevale", "on taandega", "on ilma m\u00e4rgenditeta",
           "on ilma l\u00f5pum\u00e4rgendita", "selle riigi tihedus", ".SH HOIATUSED", "Selleks loo",
           "sisemises neist", "KiB kaupa", "loetakse alates 1", "\u00f6eldakse", "alguse t\u00fchim\u00e4rgid",
           "eiratakse, kirjutamine", "koosta n\u00e4idisfaili", "nii et alla 500", "seega on selle",
           "mis tahes alguseni", "koha kohta", "t\u00e4pit\u00e4htedega", "Igal real on"]
# The calque "aruanne loeb N" of the second review, where a number follows
# with no „väärtuseks“.
FLAGGED_PATTERNS = [r"aruanne loeb -?[0-9]"]

ROFF_LETTERS = {r"\(:a": "\u00e4", r"\(:o": "\u00f6", r"\(:u": "\u00fc", r"\(~o": "\u00f5", r"\(:A": "\u00c4",
                r"\(:O": "\u00d6", r"\(:U": "\u00dc", r"\(~O": "\u00d5", r"\(vs": "\u0161", r"\(vS": "\u0160"}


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
    with open(os.path.join(blackbox.HERE, "..", "doc", "tihedus.et.1"), encoding="ascii") as f:
        page = f.read()
    for escape, letter in ROFF_LETTERS.items():
        page = page.replace(escape, letter)
    texts["doc/tihedus.et.1"] = page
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
def wide_file_name(host):
    """A FILE whose name lies outside Windows' ANSI code page (Greek here) is
    read by its own name: on Windows the program takes its arguments as UTF-16."""
    name = "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1.xml"  # Ελλάδα.xml
    data = b"<riigid>\n" + record("Kreeka".encode(), b"10,4", b"132") + b"</riigid>\n"
    expected, status = model.report(data)
    with blackbox.laid_out(host, None, env={"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}) as (scratch, workdir, env):
        try:
            with open(os.path.join(workdir, name), "wb") as f:
                f.write(data)
        except (OSError, UnicodeEncodeError) as e:
            print("skipped: this file system cannot hold the name %r (%s)" % (name, e))
            return None
        result = blackbox.run_there(host, workdir, env, [name], timeout=60)
    return blackbox.check(result, host.text(expected), status)


def listing(values_and_names, keskmine, exponent_digits=3):
    """The whole expected report for (tihedus, nimi) pairs and their average."""
    density, deviation = {}, {}  # by the value's bits: repeated values are worked out once
    for t, _ in values_and_names:
        key = struct.pack("<d", t)
        if key not in density:
            density[key] = model.form(t, exponent_digits).encode() + b"\t"
            deviation[key] = model.form(model.deviation(t, keskmine), exponent_digits).encode() + b"\t"
    dens = [density[struct.pack("<d", t)] + n + b"\n" for t, n in values_and_names]
    devs = [deviation[struct.pack("<d", t)] + n + b"\n" for t, n in values_and_names]
    return b"".join(dens) + b"\nKeskmine tihedus " + model.form(keskmine).encode() + b"\n" + b"".join(devs)


@case
def million_countries(host):
    """1 000 000 countries, cycling through a few populations and areas, each
    name its own; every line in place, the totals far past 32 bits."""
    pairs = [(b"82,1", b"357"), (b"1,3", b"45"), (b"0,4", b"103"), (b"-1,5", b"7"), (b"144,4", b"17098"),
             (b"12", b"0"), (b"0,0", b"0")]
    decoded = [(model.population(p), model.leading_int(a)) for p, a in pairs]
    tihedus = [model.density(r, a) for r, a in decoded]
    count = 1_000_000
    names = [b"Riik %07d" % i for i in range(count)]
    data = b"<riigid>\n" + b"".join(record(names[i], *pairs[i % len(pairs)]) for i in range(count)) + b"</riigid>\n"
    per_cycle, rest = divmod(count, len(pairs))
    inimesi = sum(int(decoded[j][0]) * (per_cycle + (j < rest)) for j in range(len(pairs)))
    pind = sum(decoded[j][1] * (per_cycle + (j < rest)) for j in range(len(pairs)))
    expected = listing([(tihedus[i % len(pairs)], names[i]) for i in range(count)], model.average(inimesi, pind))
    return blackbox.check(blackbox.run(host, data), host.text(expected), 0)


@case
def name_of_50_mb(host):
    """A 50 MB name line is read, stored and written whole, twice."""
    nimi = b"Suurriik" * 6_250_000
    data = b"<riigid>\n" + record(nimi, b"82,1", b"357") + b"</riigid>\n"
    expected = b"229.972\t" + nimi + b"\n\nKeskmine tihedus 229\n0.971985\t" + nimi + b"\n"
    return blackbox.check(blackbox.run(host, data), host.text(expected), 0)


@case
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
    sys.exit(blackbox.run_cases(CASES, __doc__))
