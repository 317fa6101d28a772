#!/usr/bin/env python3
"""-o FILE (--output=FILE): the output of every mode written to FILE whole or
not at all, as an editor saves a file: on any failure FILE is as it was (an
older FILE kept, a missing one still missing), no temporary file is left
beside it, and the status and the message are those of a run without -o,
the message on standard error, since standard output is not the output."""

import os
import resource
import signal
import stat
import sys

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


@case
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


if __name__ == "__main__":
    sys.exit(blackbox.run_cases(__doc__))
