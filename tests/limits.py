#!/usr/bin/env python3
"""The limits of the machine the program runs on: memory that runs out, a
long line checked in little memory, a data file past 2 GiB, and a line longer
than a 32-bit program's string can hold."""

import os
import resource
import sys
import tempfile

import blackbox
import model
from blackbox import case, fed_through_pipe, record, sample


def is_32_bit_elf(path):
    with open(path, "rb") as f:
        ident = f.read(5)
    return ident[:4] == b"\x7fELF" and ident[4] == 1


@case(slow=True)
def out_of_memory(host):
    """Memory that runs out (here a name that never ends, read from a pipe under a
    256 MiB address-space limit, or past what a 32-bit string can hold) is
    reported as such, after the lines already written: no abort, no core dump."""
    if host.windows:
        print("skipped on Windows: a named pipe at the data file's path and setrlimit are POSIX only")
        return None
    if host.sanitized:
        print("skipped with the sanitizers: their shadow memory does not fit in a 1 GiB address space")
        return None

    # qemu-user reserves a 32-bit guest's whole 4 GiB address space as it
    # starts, which a 1 GiB limit refuses; such a guest runs out of its own
    # address space (or of a string's length) long before 8 GiB. An emulator
    # of a 64-bit CPU keeps 1 GiB, in which its own buffers are known to fit;
    # natively 256 MiB runs out as surely, with a quarter of the feeding and
    # of the string's copies that 1 GiB took.
    if host.emulator:
        most = 8 << 30 if is_32_bit_elf(host.program) else 1 << 30
    else:
        most = 256 << 20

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
    return blackbox.check(result, expected, 1, "Mälu ei jätku!\n".encode())


def sparse_data_file(host, head: bytes, size: int, preexec_fn=None):
    """The program run on `head`, then zero bytes up to `size`, which take no
    disk: the file is sparse."""
    with blackbox.laid_out(host, head) as (scratch, workdir, environment):
        os.truncate(os.path.join(scratch, "EuroopaRiigid.xml"), size)
        return blackbox.run_there(host, workdir, environment, preexec_fn=preexec_fn, timeout=300)


@case
def out_of_memory_in_a_file(host):
    """Memory that runs out on a data file, not a pipe: a name line of zero
    bytes that does not end before the file's 1 GiB (sparse: it takes no disk),
    read under a 32 MiB address-space limit, is memory run out, after the
    lines already written. Quick, so that the quick loop holds the message."""
    if host.windows or host.sanitized or host.emulator:
        print("skipped: setrlimit is POSIX only, and the sanitizers and qemu need more address space")
        return None

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (32 << 20, 32 << 20))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    head = b"<riigid>\n" + record(b"Saksamaa", b"82,1", b"357") + b"  <riik>\n    <nimi>"
    result = sparse_data_file(host, head, 1 << 30, limit)
    return blackbox.check(result, b"229.972\tSaksamaa\n", 1, "Mälu ei jätku!\n".encode())


@case(slow=True)
def check_of_a_long_line(host):
    """A line of 30 MiB costs --check no more than the report's own reading of
    it, plus a few MiB: an attribute's value of that length, or that many
    spaces before a number, checked under an 80 MiB address-space limit in
    which the report reads the file (in some 56) and a check that held the
    line, or its value, once more (in some 120) runs out. The file is read as
    meant, so the check says only its sum."""
    if host.windows or host.sanitized or host.emulator:
        print("skipped: setrlimit is POSIX only, and the sanitizers and qemu need more address space")
        return None

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (80 << 20, 80 << 20))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    long = 30 << 20
    problems = ""
    for name, area in [(b'<nimi a="%s">Albaania</nimi>' % (b"x" * long), b"29"),
                       (b"<nimi>Albaania</nimi>", b" " * long + b"29")]:
        data = b"<riigid>\n  <riik>\n    %s\n    <rahvaarv>2,8</rahvaarv>\n    <pindala>%s</pindala>\n" \
               b"  </riik>\n</riigid>\n" % (name, area)
        expected, status = model.report(data)
        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            report = blackbox.run_there(host, workdir, environment, preexec_fn=limit, timeout=120)
            check = blackbox.run_there(host, workdir, environment, ["--check"], preexec_fn=limit, timeout=120)
        problems += blackbox.check(report, expected, status)
        problems += blackbox.check(check, "../../EuroopaRiigid.xml: 1 riik, 0 viga, 0 hoiatust, 0 märkust\n"
                                   .encode(), 0)
    return problems


@case
def data_file_past_2_gib(host):
    """A data file of more than 2 GiB opens and is reported (here the sample,
    its list closed long before the file ends): a 32-bit host's open() refuses
    one unless the build asks for the 64-bit file interface."""
    expected, _ = model.report(sample())
    return blackbox.check(sparse_data_file(host, sample(), (1 << 31) + 4096), host.text(expected), 0)


@case(slow=True)
def line_longer_than_a_string(host):
    """A name line longer than a string can hold (on a 32-bit host, 2^30 bytes:
    here zero bytes up to past 1 GiB, with no line feed) is memory run out,
    like any other: the lines before it stay written."""
    if not is_32_bit_elf(host.program):
        print("skipped: only a 32-bit program's strings stop short of a gigabyte")
        return None
    head = b"<riigid>\n" + record(b"Saksamaa", b"82,1", b"357") + b"  <riik>\n    <nimi>"
    result = sparse_data_file(host, head, (1 << 30) + (1 << 20))
    return blackbox.check(result, b"229.972\tSaksamaa\n", 1, "Mälu ei jätku!\n".encode())


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
