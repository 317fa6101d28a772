#!/usr/bin/env python3
"""Speed and memory of tihedus beside the least a flushed line costs and beside
an awk peer, on generated lists of 10 000, 100 000 and 1 000 000 countries.

  python3 bench/run.py [--runs N] [--sizes 10000,100000,1000000] [--scratch DIR]

Builds the program (Release) and the floor into bench/out/ and writes the data
files and every output to regular files in DIR/tihedus-bench, removed at the
end (DIR is /dev/shm by default, where the disk's write-back cannot blur the
figures, or bench/out/ where there is no /dev/shm). It prints one row per size:
  program, floor, peer   median wall time of the paired runs, in seconds
  prog/floor, peer/prog  medians of the per-run ratios
  RSS program, RSS peer  peak resident memory, MiB
and then user-space instructions per country from callgrind on the 100 000
list (marginal: the empty list's count subtracted), and how time grows from
100 000 to 1 000 000 countries. Needs cmake, g++, mawk and valgrind.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT = os.path.join(HERE, "out")

# Name, population and area of real countries (millions, thousand km2), cycled
# through the generated lists; every area is above 0 so that awk never divides by it.
COUNTRIES = [(b"Albaania", b"2,8", b"29"), (b"Austria", b"9,1", b"84"), (b"Belgia", b"11,8", b"31"),
             (b"Eesti", b"1,4", b"45"), (b"Hispaania", b"48,6", b"506"), (b"Holland", b"17,9", b"42"),
             (b"Itaalia", b"59,0", b"302"), (b"Poola", b"36,8", b"313"), (b"Saksamaa", b"84,7", b"358"),
             (b"Soome", b"5,6", b"338"), (b"Suurbritannia", b"68,3", b"244"), (b"Venemaa", b"144,4", b"17098")]


def generate(count, path):
    with open(path, "wb") as f:
        f.write(b"<riigid>\n")
        for i in range(count):
            name, pop, area = COUNTRIES[i % len(COUNTRIES)]
            f.write(b"  <riik>\n    <nimi>%s %d</nimi>\n    <rahvaarv>%s</rahvaarv>\n    <pindala>%s</pindala>\n  </riik>\n"
                    % (name, i, pop, area))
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


def build():
    build_dir = os.path.join(OUT, "build")
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "--target", "tihedus"], check=True, stdout=subprocess.DEVNULL)
    floor = os.path.join(OUT, "floor")
    subprocess.run(["g++", "-O2", "-std=c++17", "-o", floor, os.path.join(HERE, "floor.cpp")], check=True)
    return os.path.join(build_dir, "tihedus"), floor


def instructions(program, workdir):
    """User-space instructions of one run under callgrind."""
    log = os.path.join(OUT, "callgrind.log")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", "--log-file=" + log, program],
                   cwd=workdir, stdout=subprocess.DEVNULL, check=True)
    with open(log) as f:
        for line in f:
            if "refs:" in line:
                return int(line.split("refs:")[1].replace(",", ""))
    sys.exit("no instruction count in " + log)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="paired runs per size (default 5)")
    parser.add_argument("--sizes", default="10000,100000,1000000")
    parser.add_argument("--scratch", help="folder for the data and the outputs")
    args = parser.parse_args()
    base = args.scratch or ("/dev/shm" if os.path.isdir("/dev/shm") else OUT)
    scratch = os.path.join(base, "tihedus-bench")
    sizes = [int(s) for s in args.sizes.split(",")]
    for tool in ("cmake", "g++", "mawk", "valgrind"):
        if not shutil.which(tool):
            sys.exit("bench needs %s (apt-get install %s)" % (tool, tool))

    os.makedirs(OUT, exist_ok=True)
    program, floor = build()
    peer = ["mawk", "-f", os.path.join(HERE, "peer.awk")]
    print("%9s %9s %9s %9s %10s %9s %12s %9s" % ("countries", "program", "floor", "peer", "prog/floor",
                                                  "peer/prog", "RSS program", "RSS peer"))
    medians = {}
    for count in sizes:
        top = os.path.join(scratch, "n%d" % count)
        workdir = os.path.join(top, "a", "b")
        os.makedirs(workdir, exist_ok=True)
        data = os.path.join(top, "EuroopaRiigid.xml")
        generate(count, data)
        report = os.path.join(top, "report.txt")
        rows = []
        for _ in range(args.runs):
            p, p_rss = timed([program], workdir, report)
            f, _ = timed([floor, report], workdir, os.path.join(top, "floor.txt"))
            a, a_rss = timed(peer + [data], workdir, os.path.join(top, "peer.txt"))
            rows.append((p, f, a, p_rss, a_rss))
        med = lambda i: statistics.median(r[i] for r in rows)
        medians[count] = med(0)
        print("%9d %9.3f %9.3f %9.3f %10.3f %9.2f %12.1f %9.1f" % (
            count, med(0), med(1), med(2), statistics.median(r[0] / r[1] for r in rows),
            statistics.median(r[2] / r[0] for r in rows), med(3) / 1024, med(4) / 1024))
        with open(report, "rb") as f:
            lines = f.read().count(b"\n")
        if lines != 2 * count + 2:
            sys.exit("the report of %d countries has %d lines" % (count, lines))
        if count != 100000:  # kept for callgrind below
            shutil.rmtree(top)

    empty_top = os.path.join(scratch, "n0")
    os.makedirs(os.path.join(empty_top, "a", "b"), exist_ok=True)
    generate(0, os.path.join(empty_top, "EuroopaRiigid.xml"))
    base = instructions(program, os.path.join(empty_top, "a", "b"))
    full = instructions(program, os.path.join(scratch, "n100000", "a", "b")) if 100000 in sizes else None
    if full is not None:
        print("instructions per country (callgrind, 100 000 countries): %.0f  (total %d, empty list %d)"
              % ((full - base) / 100000, full, base))
    if 100000 in medians and 1000000 in medians:
        print("time for 1 000 000 over time for 100 000: %.2f" % (medians[1000000] / medians[100000]))
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
