#!/usr/bin/env python3
"""-o FILE (--output=FILE): the output of every mode written to FILE whole or
not at all, as an editor saves a file: on any failure FILE is as it was (an
older FILE kept, a missing one still missing), no temporary file is left
beside it, and the status and the message are those of a run without -o,
the message on standard error, since standard output is not the output.
Only a regular file (or none) is replaced so: a FIFO, a device or a
terminal is written as > would write it, a link followed; a signal leaves
nothing behind; FILE keeps its mode and owner, and one the user could not
write with > is refused."""

import os
import pwd
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

import blackbox
from blackbox import case, record, sample

OLD = b"vana sisu\n"
# Every mode and form, and what stands in FILE: what standard output holds
# without -o.
MODES = [[], ["--check"], ["-f", "csv"], ["-f", "json"], ["-f", "jsonl"], ["-f", "html"]]


def umask():
    mask = os.umask(0)
    os.umask(mask)
    return mask


def leftovers(folder, names):
    """Files in `folder` other than `names`: a temporary file left behind."""
    return sorted(set(os.listdir(folder)) - set(names))


@case
def written_whole(host):
    """In every mode FILE holds exactly what standard output would, and
    standard output nothing; a new FILE gets the mode a new file gets (0666
    less the umask), an older one keeps its own; nothing else is left in the
    folder. "-o -" is standard output."""
    problems = []
    data = sample()
    for args in MODES:
        plain = blackbox.run(host, data, args=args)
        for existing in (False, True):
            with blackbox.laid_out(host, data) as (scratch, workdir, environment):
                target = os.path.join(scratch, "out")
                if existing:
                    with open(target, "wb") as f:
                        f.write(OLD)
                    os.chmod(target, 0o600)
                result = blackbox.run_there(host, workdir, environment, args + ["-o", "../../out"], timeout=60)
                with open(target, "rb") as f:
                    written = f.read()
                mode = stat.S_IMODE(os.stat(target).st_mode)
                left = leftovers(scratch, ["a", "EuroopaRiigid.xml", "out"])
            want_mode = 0o600 if existing else 0o666 & ~umask()
            what = "%r%s" % (args, " over an older file" if existing else "")
            if result.stdout or result.stderr or result.status != plain.status or written != plain.stdout:
                problems.append("%s: status %d (%d without -o), stdout %r, stderr %r, the file %s" % (
                    what, result.status, plain.status, result.stdout[:60], result.stderr,
                    "as standard output was" if written == plain.stdout else repr(written[:80])))
            if not host.windows and mode != want_mode:
                problems.append("%s: mode %o, expected %o" % (what, mode, want_mode))
            if left:
                problems.append("%s: left in the folder: %r" % (what, left))
    dash = blackbox.run(host, data, args=["-o", "-"])
    plain = blackbox.run(host, data)
    if (dash.stdout, dash.status) != (plain.stdout, plain.status):
        problems.append("-o -: not standard output (status %d)" % dash.status)
    return "\n".join(problems)


def limit_file_size(size):
    """A file-size limit of `size` bytes, with SIGXFSZ ignored, so that a write
    past it fails as on a full disk."""
    def prepare():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return prepare


@case(slow=True)  # some dozen runs, one of them under a file-size limit
def failures_leave_the_file(host):
    """Every failure leaves FILE as it was, older or missing, and no
    temporary file: a data file that cannot be opened or read (its message on
    standard error, status 1); a full disk (a file-size limit) or a folder
    that takes no new file ("Väljundit ei saa kirjutada!", status 1); FILE
    being the data file itself, which would be lost (a usage error, status
    2, nothing read)."""
    big = b"<riigid>\n" + b"".join(record(b"Riik %d" % i, b"1,5", b"%d" % (i + 1)) for i in range(3000)) + b"</riigid>\n"
    faulty = big.replace(b"<pindala>", b"<pindala>x")  # an error in every country
    opened = "Faili ei saa avada!\n"
    unwritable = "Väljundit ei saa kirjutada!\n"
    # what: (data, setup, arguments after -o's, the target from the scratch folder, stderr, status, preexec)
    rows = [
        ("no data file", None, "file", [], "out", opened, 1, None),
        ("a data file that cannot be read", sample(), "read-error", [], "out", "Faili ei saa lugeda!\n", 1, None),
        ("a full disk", big, "file", [], "out", unwritable, 1, limit_file_size(4096)),
        ("a full disk, the check", faulty, "file", ["--check", "--max-errors=0"], "out", unwritable, 1,
         limit_file_size(100)),
        ("a full disk, a form", big, "file", ["-f", "html"], "out", unwritable, 1, limit_file_size(4096)),
        ("a folder that does not exist", sample(), "file", [], "puudub/out", unwritable, 1, None),
        ("a folder that is a file", sample(), "file", [], "fail/out", unwritable, 1, None),
    ]
    if hasattr(os, "geteuid") and os.geteuid() != 0:
        rows.append(("a folder that may not be written", sample(), "file", [], "kinni/out", unwritable, 1, None))
    else:
        print("a folder that may not be written: not tried, since root may write any folder")
    problems = []
    for what, data, setup, args, target, stderr, status, preexec in rows:
        if host.windows and (setup in blackbox.POSIX_ONLY_SETUPS or preexec is not None):
            continue
        for existing in (False, True):
            if existing and "/" in target:
                continue
            with blackbox.laid_out(host, data, setup) as (scratch, workdir, environment):
                with open(os.path.join(scratch, "fail"), "wb") as f:
                    f.write(OLD)
                os.mkdir(os.path.join(scratch, "kinni"), 0o555)
                path = os.path.join(scratch, target)
                if existing:
                    with open(path, "wb") as f:
                        f.write(OLD)
                names = sorted(os.listdir(scratch))
                result = blackbox.run_there(host, workdir, environment, args + ["-o", "../../" + target],
                                            preexec_fn=preexec, timeout=60)
                after = open(path, "rb").read() if os.path.exists(path) else None
                left = leftovers(scratch, names) + leftovers(os.path.join(scratch, "kinni"), [])
                os.chmod(os.path.join(scratch, "kinni"), 0o755)
            label = "%s%s" % (what, ", over an older file" if existing else "")
            if result.stdout or result.stderr != host.text(stderr.encode()) or result.status != status:
                problems.append("%s: status %d, stdout %r, stderr %r" % (label, result.status, result.stdout[:60],
                                                                         result.stderr))
            if after != (OLD if existing else None):
                problems.append("%s: the file is now %r" % (label, after if after is None else after[:60]))
            if left:
                problems.append("%s: left in the folder: %r" % (label, left))
    # The data file as its own output: kept as it is, with a usage error.
    with blackbox.laid_out(host, sample()) as (scratch, workdir, environment):
        result = blackbox.run_there(host, workdir, environment, ["-o", "../../EuroopaRiigid.xml"], timeout=60)
        kept = open(os.path.join(scratch, "EuroopaRiigid.xml"), "rb").read() == sample()
        left = leftovers(scratch, ["a", "EuroopaRiigid.xml"])
    want = blackbox.usage_error("väljundfail on sama fail mis andmefail: ../../EuroopaRiigid.xml").encode()
    if result.status != 2 or result.stdout or result.stderr != host.text(want) or not kept or left:
        problems.append("the data file as the output: status %d, stderr %r, data kept %r, left %r" % (
            result.status, result.stderr, kept, left))
    return "\n".join(problems)


def big_list(count):
    """A list of `count` countries, enough that its report outgrows a pipe's
    buffer and its page takes a while to read."""
    return b"<riigid>\n" + b"".join(record(b"Riik %d" % i, b"1,5", b"%d" % (i + 1)) for i in range(count)) + \
        b"</riigid>\n"


def plain_user():
    """How to run the program as a user who is not root, so that what only
    root may write is refused: (preexec_fn, uid, gid, another user's id or
    None). As root, nobody's ids with no other groups; else the user the
    suite runs as, who owns no file of another user's to try. None where
    root cannot become nobody here (no such user, no right to change ids)."""
    if os.geteuid() != 0:
        return None, os.geteuid(), os.getegid(), None
    try:
        nobody = pwd.getpwnam("nobody")
    except KeyError:
        return None

    def drop():
        os.setgroups([])
        os.setgid(nobody.pw_gid)
        os.setuid(nobody.pw_uid)
    try:
        subprocess.run(["true"], preexec_fn=drop, check=True)
    except (OSError, subprocess.SubprocessError):
        return None
    return drop, nobody.pw_uid, nobody.pw_gid, 0


def open_to(scratch, uid, gid):
    """The scratch folders readable by everyone, and a folder "ut" that the
    user uid:gid owns, for -o's file."""
    for folder in (scratch, os.path.join(scratch, "a"), os.path.join(scratch, "a", "b")):
        os.chmod(folder, 0o755)
    folder = os.path.join(scratch, "ut")
    os.mkdir(folder, 0o755)
    os.chown(folder, uid, gid)
    return folder


def device_node(scratch, name, major, minor):
    """A character device to write through: as root, a node of its own in the
    scratch folder, so that a fault that replaced it would replace nothing of
    the system's; as a plain user, who may make no file in /dev, /dev's own.
    None where root may make no working node here (no CAP_MKNOD, nodev)."""
    if os.geteuid() != 0:
        return "/dev/" + name
    path = os.path.join(scratch, "dev-" + name)
    try:
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(major, minor))
        os.close(os.open(path, os.O_WRONLY))
    except OSError:
        return None
    return path


class FifoReader:
    """A reader of the FIFO at `path`, in a thread, that takes `most` bytes
    (all, if None) and closes its end. The test holds a writing end of its
    own until done(), so that the reader never waits for a writer that does
    not come: a run that replaced the FIFO, say."""

    def __init__(self, path, most=None):
        self.most, self.got = most, b""
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        self.own = os.open(path, os.O_WRONLY)
        os.set_blocking(self.fd, True)
        self.thread = threading.Thread(target=self.read)
        self.thread.start()

    def read(self):
        with os.fdopen(self.fd, "rb") as f:
            self.got = f.read() if self.most is None else f.read(self.most)

    def done(self):
        os.close(self.own)
        self.thread.join()
        return self.got


def kind(path):
    """What `path` is, without following a link."""
    mode = os.lstat(path).st_mode
    return ("a link" if stat.S_ISLNK(mode) else "a FIFO" if stat.S_ISFIFO(mode) else
            "a character device" if stat.S_ISCHR(mode) else "a file" if stat.S_ISREG(mode) else "something")


@case(slow=True)
def what_file_is(host):
    """Only a regular file, or no file, is replaced; anything else is written
    as > would write it. A FIFO, a device or a terminal is written as it is
    and stays what it was (a write that fails on it, as on /dev/full or a
    FIFO whose reader has left, is "Väljundit ei saa kirjutada!", status 1);
    a symbolic link, or a chain of them read each from its own folder, is
    followed and the file it ends at replaced, or made where it is missing,
    the link left a link; /dev/stdout is standard output, for a plain user
    too; a FILE name of 255 bytes, the most a name may have, is written. In
    every row nothing is left in any folder the run touched. A device is
    never the system's own where root could replace it: as root the rows
    make nodes of their own."""
    data = big_list(20000)  # a report of some 400 KB, past any pipe's buffer
    plain = blackbox.run(host, data)
    report = plain.stdout
    unwritable = host.text("Väljundit ei saa kirjutada!\n".encode())
    try:
        name_max = os.pathconf(tempfile.gettempdir(), "PC_NAME_MAX")
    except (OSError, ValueError):
        name_max = 255
    long_name = "r" * 251 + ".txt"
    plain = plain_user()
    drop, uid, gid, _ = plain or (None, None, None, None)

    # Each row lays its FILE out in the scratch folder and returns -o's value,
    # a check of the folder afterwards (a list of problems), the file the run
    # is to make (or None) and a file for standard output (or None: taken
    # whole); with the status and standard output expected, whether it needs
    # a POSIX host, whether it runs as a plain user, and a preexec_fn.
    def fifo(most):
        def lay(scratch):
            path = os.path.join(scratch, "out")
            os.mkfifo(path)
            reader = FifoReader(path, most)

            def after():
                got = reader.done()
                want = report if most is None else report[:most]
                return (["the FIFO's reader got %d bytes, not the %d of the report" % (len(got), len(want))]
                        if got != want else []) + same_kind(path, "a FIFO")
            return "../../out", after, None, None
        return lay

    def link_to(text, made=None):
        """out -> text; `made` maps each file the layout makes to its bytes,
        or to its text where it is a link of the chain."""
        def lay(scratch):
            os.makedirs(os.path.join(scratch, "sub", "deeper"))
            for name, content in (made or {}).items():
                if isinstance(content, str):  # a link of the chain
                    os.symlink(content, os.path.join(scratch, name))
                else:
                    with open(os.path.join(scratch, name), "wb") as f:
                        f.write(content)
                    os.chmod(os.path.join(scratch, name), 0o640)
            os.symlink(text, os.path.join(scratch, "out"))

            def after():
                problems = same_kind(os.path.join(scratch, "out"), "a link")
                if problems:
                    return problems
                if os.readlink(os.path.join(scratch, "out")) != text:
                    problems.append("the link now reads %r" % os.readlink(os.path.join(scratch, "out")))
                ends = os.path.realpath(os.path.join(scratch, "out"))
                written = open(ends, "rb").read() if os.path.exists(ends) else None
                if written != report:
                    problems.append("%s holds %r" % (ends, written if written is None else written[:60]))
                elif (made or {}).get("sub/deeper/target") is not None and not host.windows and \
                        stat.S_IMODE(os.stat(ends).st_mode) != 0o640:
                    problems.append("the target's mode is now %o" % stat.S_IMODE(os.stat(ends).st_mode))
                return problems
            return "../../out", after, None if made else "sub/deeper/new", None
        return lay

    def device(name, major, minor):
        def lay(scratch):
            node = device_node(scratch, name, major, minor)
            if node is None:
                return None, None, None, None
            os.symlink(node, os.path.join(scratch, "out"))
            return "../../out", lambda: same_kind(node, "a character device") + \
                same_kind(os.path.join(scratch, "out"), "a link"), None, None
        return lay

    def standard_output(name):
        def lay(scratch):
            # A file of the plain user's, holding a line, that standard output
            # is open on to append to (>>): /dev/stdout is that descriptor, so
            # the report goes after the line, and the file is not replaced.
            path = os.path.join(scratch, "ut", "stdout")
            with open(path, "wb") as f:
                f.write(OLD)
            os.chown(path, uid, gid)
            os.chmod(path, 0o600)
            inode = os.stat(path).st_ino
            if name != "/dev/stdout":
                os.symlink(name, os.path.join(scratch, "ut", "out"))
                name_ = "../../ut/out"
            else:
                name_ = name
            return name_, lambda: [] if os.stat(path).st_ino == inode else ["standard output's file was replaced"], \
                None, path
        return lay

    def long(existing):
        def lay(scratch):
            path = os.path.join(scratch, long_name)
            if existing:
                with open(path, "wb") as f:
                    f.write(OLD)

            def after():
                written = open(path, "rb").read() if os.path.exists(path) else None
                return [] if written == report else ["the file holds %r" % (written if written is None
                                                                              else written[:60])]
            return "../../" + long_name, after, None if existing else long_name, None
        return lay

    def windows_device(scratch):
        return "NUL", lambda: ["a file NUL was made"] if os.path.exists(os.path.join(scratch, "a", "b", "NUL")) \
            else [], None, None

    ignore_sigpipe = lambda: signal.signal(signal.SIGPIPE, signal.SIG_IGN)  # noqa: E731
    # what: (lay out, stdout, stderr, status, POSIX only, as a plain user, preexec_fn)
    rows = {
        "a FIFO": (fifo(None), b"", b"", 0, True, False, None),
        "a FIFO whose reader leaves, SIGPIPE ignored": (fifo(10), b"", unwritable, 1, True, False, ignore_sigpipe),
        # Under Wine a link of the host is one that Windows' CreateFileW
        # follows, as it follows a symbolic link of NTFS.
        "a symbolic link to a file": (link_to("sub/deeper/target", {"sub/deeper/target": OLD}),
                                      b"", b"", 0, False, False, None),
        "a chain of links, each read from its own folder": (
            link_to("sub/one", {"sub/deeper/target": OLD, "sub/one": "deeper/two", "sub/deeper/two": "target"}),
            b"", b"", 0, False, False, None),
        "a link to a missing file": (link_to("sub/deeper/new"), b"", b"", 0,
                                     "Windows follows no link to a file that is not there", False, None),
        "a link to the null device": (device("null", 1, 3), b"", b"", 0, True, False, None),
        "a link to the full device": (device("full", 1, 7), b"", unwritable, 1, True, False, None),
        "/dev/stdout, as a plain user": (standard_output("/dev/stdout"), OLD + report, b"", 0, True, True, None),
        "a link to /dev/fd/1, as a plain user": (standard_output("/dev/fd/1"), OLD + report, b"", 0, True, True,
                                                 None),
        "a new file of a 255-byte name": (long(False), b"", b"", 0, False, False, None),
        "a file of a 255-byte name": (long(True), b"", b"", 0, False, False, None),
    }
    if host.windows:
        rows["NUL, the null device"] = (windows_device, b"", b"", 0, False, False, None)
    problems = []
    for what, (lay, stdout, stderr, status, posix_only, as_plain, preexec) in rows.items():
        if posix_only and host.windows:
            print("%s: skipped under Wine: %s" % (what, posix_only if isinstance(posix_only, str)
                                                  else "no FIFO, link or device of a POSIX host"))
            continue
        if as_plain and plain is None:
            print("%s: skipped, since root cannot run the program as nobody here" % what)
            continue
        if "255-byte" in what and name_max < 255:
            print("%s: skipped, since names here have at most %d bytes" % (what, name_max))
            continue
        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            if as_plain:
                open_to(scratch, uid, gid)
            arg, after, new, stdout_path = lay(scratch)
            if arg is None:
                print("%s: skipped, since root may make no device node here" % what)
                continue
            names = {folder: sorted(os.listdir(folder)) for folder in folders(scratch)}
            if new:
                folder, name = os.path.split(os.path.join(scratch, new))
                names[folder].append(name)
            with open(stdout_path, "ab") if stdout_path else open(os.devnull, "r+b") as given:
                result = blackbox.run_there(host, workdir, environment, ["-o", arg],
                                            stdout=given.fileno() if stdout_path else None,
                                            preexec_fn=drop if as_plain else preexec, timeout=60)
                if stdout_path:
                    result.stdout = open(stdout_path, "rb").read()
            found = after()
            for folder in folders(scratch):
                left = leftovers(folder, names.get(folder, []))
                if left:
                    found.append("left in %s: %r" % (os.path.relpath(folder, scratch), left))
        if result.stdout != stdout or result.stderr != stderr or result.status != status:
            found.append("status %d (expected %d), stdout %d bytes (expected %d), stderr %r" % (
                result.status, status, len(result.stdout), len(stdout), result.stderr))
        problems += ["%s: %s" % (what, p) for p in found]
    return "\n".join(problems)


@case(slow=True)
def signals_leave_nothing(host):
    """A run that a signal ends while its temporary file exists, in the
    middle of a large page (half its list read from a pipe, the rest still to
    come), leaves FILE as it was and nothing beside it, and ends by that
    signal, so that its status says so: SIGINT, SIGTERM, SIGHUP, SIGPIPE,
    SIGXFSZ, and a file-size limit reached (SIGXFSZ, not ignored). Under
    Wine SIGINT is the console's Ctrl-C, and Wine ends a program it stops
    with status 0 whatever the program does, so the status is not asked."""
    data = big_list(60000)
    half = data[:len(data) // 2]
    sent = [signal.SIGINT] if host.windows else \
        [signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGPIPE, signal.SIGXFSZ]
    problems = []
    for sig in sent + ([] if host.windows else ["limit"]):
        what = "a file-size limit" if sig == "limit" else signal.Signals(sig).name
        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            target = os.path.join(scratch, "out")
            with open(target, "wb") as f:
                f.write(OLD)
            names = sorted(os.listdir(scratch))
            if sig == "limit":
                # SIGXFSZ at its default action: the limit itself ends the run.
                prepare = lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))  # noqa: E731
                result = blackbox.run_there(host, workdir, environment, ["-o", "../../out"], preexec_fn=prepare,
                                            timeout=60)
                status, wanted = result.status, -signal.SIGXFSZ
            else:
                proc = subprocess.Popen(blackbox.command(host, ["-f", "html", "-o", "../../out", "-"]),
                                        cwd=workdir, env=environment, stdin=subprocess.PIPE,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                try:
                    proc.stdin.write(half)
                    proc.stdin.flush()
                    started = time.monotonic()
                    while not any(n.startswith(".") for n in leftovers(scratch, names)):
                        if time.monotonic() - started > 30 or proc.poll() is not None:
                            break
                        time.sleep(0.01)
                    time.sleep(0.05)  # reading on, in the middle of the list
                    proc.send_signal(sig)
                    status, wanted = proc.wait(timeout=60), -sig
                finally:
                    if proc.poll() is None:
                        proc.kill()
                        proc.wait()
                    try:
                        proc.stdin.close()
                    except BrokenPipeError:
                        pass
                if host.windows:
                    time.sleep(0.5)  # Wine's own processes let the file go as they end
            kept = open(target, "rb").read()
            left = leftovers(scratch, names)
        if kept != OLD:
            problems.append("%s: FILE is now %r" % (what, kept[:60]))
        if left:
            problems.append("%s: left in the folder: %r" % (what, left))
        if status != wanted and not host.windows:
            problems.append("%s: status %d, expected %d (ended by the signal)" % (what, status, wanted))
    return "\n".join(problems)


@case
def owner_and_mode(host):
    """An older FILE keeps its mode, and its owner and group where the user
    may set them: root always; a plain user the group where it is one of
    theirs (a file another user lets the group write, replaced, is theirs
    then). A FILE the user could not open for writing with >, as a plain
    user one of mode 0444 or another user's, is refused with "Väljundit ei
    saa kirjutada!", status 1, and left as it is, mode and all. Root may
    write any file, so the refusals run as nobody, with no other groups."""
    if host.windows:
        print("skipped under Wine: owners and modes are a POSIX host's, and as root Wine opens a read-only file "
              "for writing")
        return None
    data = sample()
    report = blackbox.run(host, data).stdout
    unwritable = "Väljundit ei saa kirjutada!\n".encode()
    plain = plain_user()
    if plain is None:
        print("skipped, since root cannot run the program as nobody here")
        return None
    drop, uid, gid, other = plain
    root = os.geteuid() == 0
    # what: (as a plain user, owner, group, mode, refused); None for the
    # plain user's own ids and the suite's.
    rows = [
        ("a file of mode 0444, as a plain user", True, None, None, 0o444, True),
        ("another user's file, as a plain user", True, other, None, 0o644, True),
        ("another user's file that the group may write, as a plain user", True, other, gid, 0o664, False),
    ]
    if root:
        rows.append(("another user's file of mode 0640, as root", False, uid, gid, 0o640, False))
        rows.append(("a set-group-id file of mode 2751, as root", False, uid, gid, 0o2751, False))
    else:
        print("as root: not tried, since the suite does not run as root")
    problems = []
    for what, as_plain, owner, group, mode, refused in rows:
        if as_plain and owner is None and other is None and "another" in what:
            print("%s: not tried, since a plain user has no other user's file to try" % what)
            continue
        with blackbox.laid_out(host, data) as (scratch, workdir, environment):
            folder = open_to(scratch, uid, gid) if as_plain else os.path.join(scratch, "ut")
            if not as_plain:
                os.mkdir(folder)
            target = os.path.join(folder, "out")
            with open(target, "wb") as f:
                f.write(OLD)
            owner = uid if owner is None else owner
            group = gid if group is None else group
            if root:
                os.chown(target, owner, group)
            os.chmod(target, mode)
            result = blackbox.run_there(host, workdir, environment, ["-o", "../../ut/out"],
                                        preexec_fn=drop if as_plain else None, timeout=60)
            st = os.stat(target)
            written = open(target, "rb").read()
            left = leftovers(folder, ["out"])
        # Replaced by a plain user, another user's file becomes theirs.
        want_owner = uid if as_plain and not refused else owner
        want = (b"", unwritable, 1, OLD) if refused else (b"", b"", 0, report)
        if (result.stdout, result.stderr, result.status, written) != want:
            problems.append("%s: status %d, stdout %r, stderr %r, FILE %r" % (
                what, result.status, result.stdout[:60], result.stderr, written[:60]))
        if (st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode)) != (want_owner, group, mode):
            problems.append("%s: owner %d:%d mode %o, expected %d:%d mode %o" % (
                what, st.st_uid, st.st_gid, stat.S_IMODE(st.st_mode), want_owner, group, mode))
        if left:
            problems.append("%s: left in the folder: %r" % (what, left))
    return "\n".join(problems)


def folders(scratch):
    """Every folder under `scratch`, itself included."""
    return [root for root, _, _ in os.walk(scratch)]


def same_kind(path, want):
    return [] if kind(path) == want else ["%s is now %s, not %s" % (os.path.basename(path), kind(path), want)]


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
