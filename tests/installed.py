#!/usr/bin/env python3
"""Checks an installed or unpacked program the way a user meets it: the sample
data file that came with it laid two folders above a scratch working folder,
the program run there, and its whole report compared with the one the exact
model gives for that file.

  installed.py --program P [--emulator wine --windows] --data SAMPLE [--command LINE | --output FILE]

With --command, the program is run as LINE says, in the sample's folder
instead. With --output, the program is not run: FILE holds what a user's command
wrote to standard output, which must end with the report for SAMPLE (the
README's first command builds the program and runs it, so the build's own
lines come first).

Exits 0 when the report is exactly as expected, 1 otherwise."""

import argparse
import os
import sys

import blackbox
import model


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    blackbox.add_host_args(parser)
    parser.add_argument("--data", required=True, help="the sample data file installed with the program")
    parser.add_argument("--command", help="run this command line, as a user types it, in the sample's own "
                                          "folder, its first word standing for the program")
    parser.add_argument("--output", help="what a command that ran P on SAMPLE wrote, to compare instead of running P")
    args = parser.parse_args()
    host = blackbox.host_from_args(args)
    with open(args.data, "rb") as f:
        data = f.read()
    expected, status = model.report(data)
    if args.output:
        with open(args.output, "rb") as f:
            got = f.read()
        if not got.endswith(host.text(expected)):
            print("%s does not end with the report for %s" % (args.output, args.data))
            return 1
        print("%s ends with the report for %s (%d lines)" % (args.output, args.data, expected.count(b"\n")))
        return 0
    if args.command:
        words = args.command.split()
        result = blackbox.run_there(host, os.path.dirname(os.path.abspath(args.data)), dict(os.environ), words[1:])
    else:
        result = blackbox.run(host, data)
    problems = blackbox.check(result, host.text(expected), status)
    if problems:
        print("%s on %s:\n%s" % (args.program, args.data, problems), end="")
        return 1
    print("%s on %s: the report is as expected (%d lines)" % (args.program, args.data, expected.count(b"\n")))
    return 0


if __name__ == "__main__":
    sys.exit(main())
