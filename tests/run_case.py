#!/usr/bin/env python3
"""Runs one fixture case: a folder under tests/cases holding

  EuroopaRiigid.xml  the data file, byte for byte (absent: there is no data file)
  stdout             the expected standard output, with LF line ends
  stderr             the expected error stream (absent: nothing may be written there)
  meta               optional lines:  status N | setup NAME | env NAME=VALUE |
                     windows-skip REASON

and exits 0 when the program's output and status are exactly as expected, 77
when the case is skipped on this host, 1 otherwise."""

import argparse
import os
import sys

import blackbox
from blackbox import SKIPPED


def read(path, default=None):
    if not os.path.exists(path):
        return default
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    blackbox.add_host_args(parser)
    parser.add_argument("case")
    args = parser.parse_args()
    host = blackbox.host_from_args(args)

    status, setup, env = 0, "file", {}
    for line in read(os.path.join(args.case, "meta"), b"").decode().splitlines():
        key, _, value = line.partition(" ")
        if key == "status":
            status = int(value)
        elif key == "setup":
            if value not in blackbox.SETUPS:
                sys.exit("unknown setup %r" % value)
            setup = value
        elif key == "env":
            name, _, val = value.partition("=")
            env[name] = val
        elif key == "windows-skip":
            if host.windows:
                print("skipped on Windows: " + value)
                return SKIPPED
        elif line.strip():
            sys.exit("unknown meta line %r" % line)

    result = blackbox.run(host, read(os.path.join(args.case, "EuroopaRiigid.xml")), setup, env)
    problems = blackbox.check(result,
                              host.text(read(os.path.join(args.case, "stdout"), b"")),
                              status,
                              host.text(read(os.path.join(args.case, "stderr"), b"")))
    if problems:
        print(problems, end="")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
