#!/usr/bin/env python3
"""Speed and memory of tihedus where people run it, on the bundled sample (a real
list: 45 countries), and on generated lists of 10 000, 100 000 and 1 000 000
countries with random populations and areas, beside a floor and an awk peer.

  python3 bench/run.py [--pairs N] [--runs N] [--sizes 10000,100000,1000000]
                       [--scratch DIR] [--seed N]

Builds the program (Release, as the README builds it) and the floors into
bench/out/, and writes the data files and every output to regular files in
DIR/tihedus-bench, removed at the end (DIR is /dev/shm by default, where the
disk's write-back cannot blur the figures, or bench/out/ where there is none).

The first row is the sample, run in --pairs paired runs (default 41) beside a
static C program that writes one line and exits (bench/oneline.c: the cost of
starting a process at all) and beside mawk. Then one row per size, in --runs
paired runs (default 5) beside the least a flushed line costs (bench/floor.cpp:
one write per line of the finished report) and beside mawk:
  program, floor, peer   median wall time of the paired runs, in seconds
  prog/floor, peer/prog  medians of the per-run ratios
  RSS program, RSS peer  peak resident memory, MiB
and last the instructions of one whole run of the sample (callgrind, the whole
process from its first instruction), user-space instructions per country on the
100 000 list (the empty list's count subtracted), and how time grows from
100 000 to 1 000 000 countries. Each round runs every size once, in a shuffled
order. Peak memory comes from wait4, which counts the image of the launching
Python (about 15 MiB) too: below that the column shows the launcher, not the
program. Needs cmake, g++, gcc, mawk and valgrind.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT = os.path.join(HERE, "out")

NAMES = [b"Albaania", b"Austria", b"Belgia", b"Eesti", b"Hispaania", b"Holland", b"Itaalia", b"Poola",
         b"Saksamaa", b"Soome", b"Suurbritannia", b"Venemaa"]


def generate(count, path, rng):
    """Populations from 0,0 to 1399,9 million and areas from 1 to 17 099 thousand
    km2, spread over magnitudes as real lists are; every area is above 0 so that
    awk never divides by it."""
    with open(path, "wb") as f:
        f.write(b"<riigid>\n")
        for i in range(count):
            pop = b"%d,%d" % (int(10 ** rng.uniform(0, 3.146)) - 1, rng.randrange(10))
            area = int(10 ** rng.uniform(0, 4.233))
            f.write(b"  <riik>\n    <nimi>%s %d</nimi>\n    <rahvaarv>%s</rahvaarv>\n    <pindala>%d</pindala>\n  </riik>\n"
                    % (NAMES[i % len(NAMES)], i, pop, area))
        f.write(b"</riigid>\n")


def timed(command, cwd, stdout_path):
    """Wall time in seconds and peak resident memory in KiB of one run."""
    with open(stdout_path, "wb") as out:
        start = time.perf_counter()
        proc = subprocess.Popen(command, cwd=cwd, stdout=out, stdin=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
        wall = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed with status %d" % (command[0], status))
    return wall, usage.ru_maxrss


def count_lines(path):
    """Read in pieces: this process's own peak memory is what its children's
    peak memory starts from (see the RSS note above)."""
    lines = 0
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 20), b""):
            lines += piece.count(b"\n")
    return lines


def paired(order, runs, cwd):
    """One run each of the program, its floor and the peer, in a shuffled order so
    that none of them always runs with the caches the one before it left:
    (program s, floor s, peer s, program RSS, peer RSS)."""
    results = [None] * len(runs)
    for i in order.sample(range(len(runs)), len(runs)):
        results[i] = timed(runs[i][0], cwd, runs[i][1])
    return results[0][0], results[1][0], results[2][0], results[0][1], results[2][1]


def build():
    build_dir = os.path.join(OUT, "build")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "tihedus"], check=True, stdout=subprocess.DEVNULL)
    floor = os.path.join(OUT, "floor")
    subprocess.run(["g++", "-O2", "-std=c++17", "-o", floor, os.path.join(HERE, "floor.cpp")], check=True)
    oneline = os.path.join(OUT, "oneline")
    subprocess.run(["gcc", "-O2", "-static", "-o", oneline, os.path.join(HERE, "oneline.c")], check=True)
    return os.path.join(build_dir, "tihedus"), floor, oneline


def instructions(program, workdir):
    """Instructions of one whole run under callgrind, from the process's first
    instruction (a dynamic program's loader included)."""
    log = os.path.join(OUT, "callgrind.log")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-file=" + log, program],
                   cwd=workdir, stdout=subprocess.DEVNULL, check=True)
    with open(log) as f:
        for line in f:
            if "refs:" in line:
                return int(line.split("refs:")[1].replace(",", ""))
    sys.exit("no instruction count in " + log)


def print_row(label, rows, form):
    """One row of figures from paired runs (program, floor, peer, RSS, RSS)."""
    med = lambda i: statistics.median(r[i] for r in rows)
    print(("%9s " + form + " " + form + " " + form + " %10.3f %9.2f %12.1f %9.1f") % (
        label, med(0), med(1), med(2), statistics.median(r[0] / r[1] for r in rows),
        statistics.median(r[2] / r[0] for r in rows), med(3) / 1024, med(4) / 1024))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pairs", type=int, default=41, help="paired runs on the sample (default 41)")
    parser.add_argument("--runs", type=int, default=5, help="paired runs per size (default 5)")
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--scratch", help="folder for the data and the outputs")
    parser.add_argument("--seed", type=int, default=1, help="for the random lists")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    order = random.Random(args.seed + 1)
    base = args.scratch or ("/dev/shm" if os.path.isdir("/dev/shm") else OUT)
    scratch = os.path.join(base, "tihedus-bench")
    sizes = [int(s) for s in args.sizes.split(",")]
    for tool in ("cmake", "g++", "gcc", "mawk", "valgrind"):
        if not shutil.which(tool):
            sys.exit("bench needs %s (apt-get install %s)" % (tool, tool))

    os.makedirs(OUT, exist_ok=True)
    program, floor, oneline = build()
    peer = ["mawk", "-f", os.path.join(HERE, "peer.awk")]
    print("%9s %9s %9s %9s %10s %9s %12s %9s" % ("countries", "program", "floor", "peer", "prog/floor",
                                                  "peer/prog", "RSS program", "RSS peer"))

    # The sample, where the cost of starting is most of the cost.
    top = os.path.join(scratch, "sample")
    sample_dir = os.path.join(top, "a", "b")
    os.makedirs(sample_dir, exist_ok=True)
    data = os.path.join(top, "EuroopaRiigid.xml")
    shutil.copyfile(os.path.join(ROOT, "EuroopaRiigid.xml"), data)
    report = os.path.join(top, "report.txt")
    rows = []
    for _ in range(args.pairs):
        rows.append(paired(order, [([program], report), ([oneline], os.path.join(top, "oneline.txt")),
                                   (peer + [data], os.path.join(top, "peer.txt"))], sample_dir))
    print_row("sample 45", rows, "%9.5f")
    sample_instructions = instructions(program, sample_dir)
    print("  (floor: one static line; %d pairs)" % args.pairs)

    # Every size in every round, in a shuffled order, so that a change in the
    # machine's speed during the bench falls on all sizes alike and the growth
    # can be taken round by round.
    places = {}
    for count in sizes:
        top = os.path.join(scratch, "n%d" % count)
        workdir = os.path.join(top, "a", "b")
        os.makedirs(workdir, exist_ok=True)
        data = os.path.join(top, "EuroopaRiigid.xml")
        generate(count, data, rng)
        report = os.path.join(top, "report.txt")
        timed([program], workdir, report)  # the report the floor writes out again
        lines = count_lines(report)
        if lines != 2 * count + 2:
            sys.exit("the report of %d countries has %d lines" % (count, lines))
        places[count] = (workdir, [([program], report), ([floor, report], os.path.join(top, "floor.txt")),
                                   (peer + [data], os.path.join(top, "peer.txt"))])
    rows = {count: [] for count in sizes}
    for _ in range(args.runs):
        for count in order.sample(sizes, len(sizes)):
            workdir, runs = places[count]
            rows[count].append(paired(order, runs, workdir))
    for count in sizes:
        print_row("%9d" % count, rows[count], "%9.3f")

    empty_top = os.path.join(scratch, "n0")
    os.makedirs(os.path.join(empty_top, "a", "b"), exist_ok=True)
    generate(0, os.path.join(empty_top, "EuroopaRiigid.xml"), rng)
    base = instructions(program, os.path.join(empty_top, "a", "b"))
    full = instructions(program, os.path.join(scratch, "n100000", "a", "b")) if 100000 in sizes else None
    print("instructions of one whole run of the sample (callgrind): %d" % sample_instructions)
    if full is not None:
        print("instructions per country (callgrind, 100 000 countries): %.0f  (total %d, empty list %d)"
              % ((full - base) / 100000, full, base))
    if 100000 in rows and 1000000 in rows:
        growth = statistics.median(a[0] / b[0] for a, b in zip(rows[1000000], rows[100000]))
        print("time for 1 000 000 over time for 100 000 (median of the rounds): %.2f" % growth)
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
