#!/usr/bin/env python3
"""The report's standard input and output as a user's pipes and terminals
meet them: data arriving through a pipe a country at a time, a pty, streams
left non-blocking, output refused (a full pipe closed early, SIGPIPE,
SIGXFSZ) and the Windows console."""

import os
import pty
import resource
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty

import blackbox
import model
from blackbox import case, fed_through_pipe, random_list, record, sample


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


@case(slow=True)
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


@case(slow=True)
def output_refused(host):
    """Standard output that stops taking the report part way: a pipe whose
    reader has gone, and a file past the process's file-size limit. Left to
    their signals, SIGPIPE and SIGXFSZ end the program as they end other tools;
    with the signal ignored the write fails and the program says so, status 1,
    keeping what was written."""
    if host.windows:
        print("skipped on Windows: there is no SIGPIPE or SIGXFSZ")
        return None
    message = "Väljundit ei saa kirjutada!\n".encode()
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
    for name in ["Küpros", "Šveits", "Põhja-Makedoonia", "Keskmine tihedus"]:
        if shown.stdout.count(name.encode()) != (1 if name.startswith("Keskmine") else 2):
            return "%r is not shown as UTF-8 in each listing; the terminal showed:\n%r" % (name, shown.stdout[:600])
    if shown.stdout.count(b"144.444") != 1 or shown.stdout.count(b"Ladina-1 ") != 2:
        return "the Latin-1 name's line is missing; the terminal showed:\n%r" % shown.stdout[-600:]
    return ""


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
