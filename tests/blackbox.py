"""Runs the built program the way a user meets it: the data file two folders
above a scratch working directory, the program started there, its output and
exit status taken whole. Also the registry and command line that every
script of cases shares, and the helpers more than one of them uses."""

import argparse
import contextlib
import os
import random
import shutil
import subprocess
import tempfile
import threading

import model


# The exit status that tells CTest a case was skipped on this host.
SKIPPED = 77
HERE = os.path.dirname(os.path.abspath(__file__))


# What a usage error ends with on standard error, after its own line.
USAGE_LINE = "Kasutamine: tihedus [VÕTI]... [FAIL]\n"
HINT = "Lisateavet annab käsk „tihedus --help“.\n"


def usage_error(message: str) -> str:
    """The whole error stream of a usage error that says `message`."""
    return "tihedus: " + message + "\n" + USAGE_LINE + HINT


def record(name: bytes, pop: bytes, area: bytes) -> bytes:
    """One country in the data file's layout."""
    return b"  <riik>\n    <nimi>%s</nimi>\n    <rahvaarv>%s</rahvaarv>\n    <pindala>%s</pindala>\n  </riik>\n" % (
        name, pop, area)


def sample() -> bytes:
    """The bundled sample data file."""
    with open(os.path.join(HERE, "..", "EuroopaRiigid.xml"), "rb") as f:
        return f.read()


# Plain classes, not dataclasses: importing dataclasses (and, through it,
# inspect and ast) took most of a case's start, which every case pays.
class Host:
    """The program under test and how to start it."""

    def __init__(self, program: str, emulator: list, windows: bool, sanitized=False, version="", made=""):
        self.program = program
        self.emulator = emulator  # e.g. ["wine"] for a Windows build, else []
        self.windows = windows  # the program writes its text streams with CR LF
        self.sanitized = sanitized  # built with the sanitizers, whose runtimes need a vast address space
        self.version = version  # the version the program was built as
        self.made = made  # the build's folder of large inputs made once (see made()), or none

    def text(self, expected: bytes) -> bytes:
        """What a text stream on this host makes of `expected`."""
        return expected.replace(b"\n", b"\r\n") if self.windows else expected


class Result:
    """A run's output and status."""

    def __init__(self, stdout: bytes, stderr: bytes, status: int, command: list = None):
        self.stdout = stdout
        self.stderr = stderr
        self.status = status
        self.command = command  # as it was started, emulator and all


# How the data file's path is laid out before the run; the default places the
# given bytes there, or nothing at all when there are none.
SETUPS = ("file", "directory", "read-error", "stdout-full")


# The setups a Windows program cannot meet: no /proc/self/mem fails its read,
# no /dev/full refuses its output.
POSIX_ONLY_SETUPS = ("read-error", "stdout-full")


def run(host: Host, data, setup="file", env=None, timeout=120, args=()):
    """The program run once with `args` in a scratch layout of `data` (see
    laid_out)."""
    with laid_out(host, data, setup, env) as (scratch, workdir, environment):
        if setup == "stdout-full":
            with open("/dev/full", "wb") as full:
                return run_there(host, workdir, environment, args, stdout=full.fileno(), timeout=timeout)
        return run_there(host, workdir, environment, args, timeout=timeout)


WINE_START_FAILED = b"err:virtual:virtual_alloc_first_teb"
# And, as seldom, the Linux loader of Wine's own process trips on an assertion
# as that process exits (seen once in some 2 000 runs under CI's load): the
# host's fault, not the program's, and its run is made again too.
WINE_HOST_FAILED = b"Inconsistency detected by ld.so:"


@contextlib.contextmanager
def laid_out(host: Host, data, setup="file", env=None):
    """A scratch folder with the data file two folders above its working folder
    a/b, and the environment a run there gets: yields (scratch, workdir,
    environment). The folder is removed afterwards."""
    scratch = tempfile.mkdtemp(prefix="tihedus-")
    try:
        workdir = os.path.join(scratch, "a", "b")
        os.makedirs(workdir)
        path = os.path.join(scratch, "EuroopaRiigid.xml")
        if setup == "directory":
            os.mkdir(path)
        elif setup == "read-error":
            # Opens like a file, fails on the first read.
            os.symlink("/proc/self/mem", path)
        elif data is not None:
            with open(path, "wb") as f:
                f.write(data)
        environment = dict(os.environ)
        environment.pop("PRINTF_EXPONENT_DIGITS", None)
        if host.emulator:
            # Wine's own notes are not the program's; but the one error of its
            # loader that ends a start before the program runs is let through.
            environment["WINEDEBUG"] = "-all,err+virtual"
        environment.update(env or {})
        yield scratch, workdir, environment
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def command(host: Host, args=()):
    return host.emulator + [os.path.abspath(host.program)] + list(args)


def run_there(host: Host, workdir, environment, args=(), stdin_path=None, feed=None, stdout=None,
              preexec_fn=None, timeout=120):
    """Runs the program in `workdir` with `args`, its standard input the file
    `stdin_path`, or `feed` written to a pipe, or else empty; its standard
    output goes to the descriptor `stdout` or is taken whole, as its error
    stream is. Now and then (one start in a thousand or two, here) Wine cannot
    lay out its first thread's memory and gives up with status 1 before the
    program has run at all, or Wine's own process fails in the host's loader
    as it exits: that run is made again; anything else stands."""
    for _ in range(4):
        result = run_there_once(host, workdir, environment, args, stdin_path, feed, stdout, preexec_fn, timeout)
        if not (host.emulator and wine_failed(result.status, result.stderr)):
            break
    return result


def wine_failed(status, stderr: bytes):
    """Whether Wine, not the program, ended a run (see WINE_START_FAILED)."""
    return (status == 1 and WINE_START_FAILED in stderr) or stderr.startswith(WINE_HOST_FAILED)


def silent_failure(command, status, stdout: bytes, stderr: bytes):
    """What to say of a run that ended with an error status and wrote nothing
    at all: under Wine, a start that failed before the program ran leaves
    exactly that, and a case that only compares outputs would say nothing
    more telling than the status. Empty for any other run."""
    if status == 0 or stdout or stderr:
        return ""
    how = "was killed by signal %d" % -status if status < 0 else "ended with status %d" % status
    return ("the run %s and nothing reached the streams the case reads; under an emulator (Wine, qemu) "
            "that is most often the emulator failing before the program started\n  command: %s\n"
            % (how, " ".join(command)))


def run_there_once(host, workdir, environment, args, stdin_path, feed, stdout, preexec_fn, timeout):
    # Into files rather than pipes: a pipe would make every flushed line a
    # round trip through this process.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err, \
            open(stdin_path or os.devnull, "rb") as given:
        proc = subprocess.Popen(command(host, args), cwd=workdir, env=environment,
                                stdin=subprocess.PIPE if feed is not None else given,
                                stdout=out if stdout is None else stdout, stderr=err, preexec_fn=preexec_fn)
        if feed is not None:
            try:
                proc.stdin.write(feed)
                proc.stdin.close()
            except BrokenPipeError:
                pass  # the program has ended without reading it all: its status tells
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            raise
        out.seek(0)
        err.seek(0)
        return Result(out.read(), err.read(), proc.returncode, command(host, args))


def describe_difference(name, expected: bytes, actual: bytes, limit=400):
    """A short account of where two outputs part, for a failing case."""
    if expected == actual:
        return ""
    at = next((i for i, (a, b) in enumerate(zip(expected, actual)) if a != b),
              min(len(expected), len(actual)))
    start = max(0, at - 60)
    return ("%s differs at byte %d (expected %d bytes, got %d)\n  expected: %r\n  actual:   %r\n"
            % (name, at, len(expected), len(actual), expected[start:at + limit // 4],
               actual[start:at + limit // 4]))


def check(result: Result, stdout: bytes, status: int, stderr: bytes = b""):
    """Problems found, as text; empty when the run is as expected."""
    problems = describe_difference("stdout", stdout, result.stdout)
    problems += describe_difference("stderr", stderr, result.stderr)
    if result.status != status:
        problems += "exit status %d, expected %d\n" % (result.status, status)
        if result.command:
            problems += silent_failure(result.command, result.status, result.stdout, result.stderr)
    return problems


def host_from_args(args) -> Host:
    return Host(args.program, args.emulator.split() if args.emulator else [], args.windows, args.sanitized,
                args.project_version, args.made)


def made(host: Host, name: str, recipe) -> bytes:
    """The bytes recipe() makes, for a large input (or its expected output)
    that takes longer to make than to use: made once in the build's folder
    of made inputs and read from there by every later run, of this case or
    another that asks for the same name. The file's name holds a digest of
    every test script, so that a change to any of them makes it again; a
    run without the folder (by hand) makes it each time."""
    if not host.made:
        return recipe()
    import hashlib  # here, as only the cases with such an input need it
    digest = hashlib.sha256()
    for script in sorted(f for f in os.listdir(HERE) if f.endswith(".py")):
        with open(os.path.join(HERE, script), "rb") as f:
            digest.update(script.encode() + b"\0" + f.read())
    path = os.path.join(host.made, "%s.%s" % (name, digest.hexdigest()[:16]))
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        pass
    data = recipe()
    os.makedirs(host.made, exist_ok=True)
    for old in os.listdir(host.made):
        if old.startswith(name + ".") and not old.startswith(os.path.basename(path)):
            with contextlib.suppress(FileNotFoundError):
                os.remove(os.path.join(host.made, old))
    # Whole or not at all, for a case that runs beside this one.
    partial = "%s.%d" % (path, os.getpid())
    with open(partial, "wb") as f:
        f.write(data)
    os.replace(partial, path)
    return data


def add_host_args(parser, required=True):
    parser.add_argument("--program", required=required)
    parser.add_argument("--emulator", default="", help="command that runs the program, e.g. wine")
    parser.add_argument("--windows", action="store_true", help="the program writes CR LF line ends")
    parser.add_argument("--sanitized", action="store_true", help="the program is built with the sanitizers")
    parser.add_argument("--project-version", default="", help="the version the program was built as")
    parser.add_argument("--made", default="", help="the build's folder of large inputs made once")


# A script's cases by name, each a function of the host that returns its
# problems ("" when it passes, None when it is skipped on this host); and the
# names of those that take a second or more, which CTest labels slow.
CASES = {}
SLOW = set()


def case(function=None, *, slow=False):
    """Registers a case under its function's name, with dashes for underscores:
    `@case`, or `@case(slow=True)` for one that takes a second or more."""
    def register(function):
        name = function.__name__.replace("_", "-")
        CASES[name] = function
        if slow:
            SLOW.add(name)
        return function
    return register(function) if function is not None else register


USAGE = """
  %(prog)s --list                    the cases' names, one a line ("NAME slow": a second or more)
  %(prog)s --program P [...] NAME    run one; exit 0 pass, 77 skipped, 1 fail
"""


def run_cases(doc):
    """The command line of a script of cases: --list names them, one a line,
    with " slow" after one that takes a second or more;
    --program P [...] NAME runs one, exiting 0 when it passes, 77 when it is
    skipped on this host (a case returns None) and 1 with its problems."""
    parser = argparse.ArgumentParser(description=doc, epilog=USAGE,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--list", action="store_true")
    add_host_args(parser, required=False)
    parser.add_argument("name", nargs="?")
    args = parser.parse_args()
    if args.list:
        print("\n".join(name + (" slow" if name in SLOW else "") for name in CASES))
        return 0
    if not args.program or args.name not in CASES:
        parser.error("give --program and one of: " + ", ".join(CASES))
    problems = CASES[args.name](host_from_args(args))
    if problems is None:
        return SKIPPED
    if problems:
        print(problems, end="" if problems.endswith("\n") else "\n")
        return 1
    return 0


# Helpers of more than one script.

def against_model(host, data, env=None, exponent_digits=3):
    expected, status = model.report(data, exponent_digits)
    return check(run(host, data, env=env), host.text(expected), status)


@contextlib.contextmanager
def fed_through_pipe(host, stdout, stderr, seconds, preexec_fn=None):
    """The program started with a named pipe as its data file, for a test to
    write to as it likes; the run is killed after `seconds` at the most, and
    waited for, and its folders removed, when the test is done."""
    with laid_out(host, None) as (scratch, workdir, environment):
        fifo = os.path.join(scratch, "EuroopaRiigid.xml")
        os.mkfifo(fifo)
        proc = subprocess.Popen(command(host), cwd=workdir, env=environment, stdout=stdout,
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


def random_list(count, seed=9):
    """A well-formed list of `count` countries with random populations and areas."""
    rng = random.Random(seed)
    return b"<riigid>\n" + b"".join(
        record(b"Riik %d" % i, b"%d,%d" % (rng.randrange(2000), rng.randrange(10)), b"%d" % rng.randrange(1, 20000))
        for i in range(count)) + b"</riigid>\n"
