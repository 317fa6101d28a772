#!/usr/bin/env python3
"""Runs a test program under the emulator a cross build's tests run in (Wine,
qemu-user), as CTest would run it itself, with two things more: a start that
Wine gives up before the program has run is made again, as tests/blackbox.py
makes it again for the program under test; and a run that fails without a
word says so, with its command and status, instead of leaving CTest's log
empty.

  run_program.py EMULATOR PROGRAM [ARGUMENT...]
"""

import os
import subprocess
import sys

import blackbox


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    command = sys.argv[1].split() + sys.argv[2:]
    environment = dict(os.environ)
    # Wine's own notes are not the program's; but the one error of its
    # loader that ends a start before the program runs is let through.
    environment["WINEDEBUG"] = "-all,err+virtual"
    for _ in range(4):
        result = subprocess.run(command, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        if not blackbox.wine_failed(result.returncode, result.stderr):
            break
    sys.stdout.buffer.write(result.stdout)
    sys.stdout.flush()
    sys.stderr.buffer.write(result.stderr)
    sys.stderr.flush()
    if result.returncode != 0:
        print(blackbox.silent_failure(command, result.returncode, result.stdout, result.stderr)
              or "%s: status %d\n" % (" ".join(command), result.returncode), end="")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
