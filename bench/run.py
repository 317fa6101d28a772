#!/usr/bin/env python3
"""Speed and memory of tihedus where people run it: on the bundled sample (a
real list, 45 countries), where starting the process is most of the cost, and
on generated lists of 10 000 to 1 000 000 countries with random populations and
areas, beside floors and peers that do the same work or less.

  python3 bench/run.py [--pairs N] [--runs N] [--sizes 10000,100000,300000,1000000]
                       [--scratch DIR] [--seed N] [--slip N]

Builds the program (Release, as the README builds it) and the others into
bench/out/, and writes the data files and every output to regular files in
DIR/tihedus-bench, removed at the end (DIR is /dev/shm by default, where the
disk's write-back cannot blur the figures, or bench/out/ where there is none).

Beside tihedus run, in a shuffled order each round so that none always finds
the caches another left:
  one line      a static C program that writes one line (oneline.c): what
                starting a process costs at all; on the sample only
  block floor   reads the data file in 64 KiB blocks and writes the report's
                byte count in 64 KiB blocks (blockfloor.c): the least a program
                writing in blocks can do
  line floor    one write per line of the finished report (linefloor.cpp), as
                tihedus once wrote: kept as a reference
  plain C++     the report written the obvious way (plain.cpp): ifstream,
                getline, atoi, a vector of records, buffered cout
  mawk          the same report in awk (peer.awk), output buffered
  mawk, flushed the same with a flush after every line
  tihedus -c    tihedus --check on the same list (on the generated lists):
                its time over the report's is printed at the end; and beside
                the report alone, on a list with a slip in every fourth country
                (--slip) and on three files with a line of 30 MiB (a comment,
                an attribute, spaces before a number), its time and memory
  tihedus --fix tihedus --fix on the same list (on the generated lists): its
                time over the check's, and its peak memory beside -f csv's, are
                printed at the end
  portable      tihedus built with TIHEDUS_PORTABLE, the word-at-a-time search
                of hosts without SSE2 (on the generated lists): its time over
                the SSE2 build's is printed at the end
  csv, json, jsonl, html
                tihedus --format=csv, json, jsonl and html on the same list
                (on the generated lists): each one's time over the report's
                is printed at the end
  arena         tihedus with its country list as a plain arena
                (arena_countries.h: the names in one std::vector<char>, their
                ends and densities in two more) in place of src/report/country_list.h's
                blocks and huge pages: its time, faults and instructions over
                the blocks' are printed at the end

Each program is started by a small launcher (launch.c) that measures its wall
time, minor page faults and peak resident memory, so that Python's own pages
are not counted. Per program it prints the median time of the paired runs, the
median of the per-round ratios tihedus/it (below 1: tihedus is faster), and
the median minor faults and peak RSS. Then the instructions of one whole run of
the sample (callgrind, from the process's first instruction), user-space
instructions per country on the 100 000 list, and how tihedus's time grows from
100 000 to 1 000 000 countries (the median of the rounds' ratios).
Needs cmake, g++, gcc, mawk and valgrind.
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
OUT = os.path.join(HERE, "out")

NAMES = [b"Albaania", b"Austria", b"Belgia", b"Eesti", b"Hispaania", b"Holland", b"Itaalia", b"Poola",
         b"Saksamaa", b"Soome", b"Suurbritannia", b"Venemaa"]


def generate(count, path, rng, slip=False):
    """Populations from 0,0 to 1399,9 million and areas from 1 to 17 099 thousand
    km2, spread over magnitudes as real lists are; every area is above 0 so that
    awk and the plain program never divide by it. With `slip`, every fourth
    country's population has a point for its decimal comma, a slip the check
    finds in the value, its line in step."""
    with open(path, "wb") as f:
        f.write(b"<riigid>\n")
        for i in range(count):
            pop = b"%d%s%d" % (int(10 ** rng.uniform(0, 3.146)) - 1, b"." if slip and i % 4 == 3 else b",",
                               rng.randrange(10))
            area = int(10 ** rng.uniform(0, 4.233))
            f.write(b"  <riik>\n    <nimi>%s %d</nimi>\n    <rahvaarv>%s</rahvaarv>\n    <pindala>%d</pindala>\n  </riik>\n"
                    % (NAMES[i % len(NAMES)], i, pop, area))
        f.write(b"</riigid>\n")


def arena_source():
    """A copy of the source with bench/arena_countries.h as src/report/country_list.h."""
    copy = os.path.join(OUT, "arena-source")
    shutil.rmtree(copy, ignore_errors=True)
    files = subprocess.run(["git", "-C", ROOT, "ls-files", "-z"], check=True, stdout=subprocess.PIPE).stdout
    for name in files.decode().split("\0"):
        if name and os.path.isfile(os.path.join(ROOT, name)):
            os.makedirs(os.path.dirname(os.path.join(copy, name)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, name), os.path.join(copy, name))
    shutil.copy2(os.path.join(HERE, "arena_countries.h"), os.path.join(copy, "src", "report", "country_list.h"))
    return copy


def build():
    """The programs, by name: tihedus as the README builds it, and the others."""
    built = {}
    for name, source, folder, options in [("tihedus", ROOT, "build", []),
                                          ("portable", ROOT, "build-portable", ["-DTIHEDUS_PORTABLE=ON"]),
                                          ("arena", arena_source(), "build-arena", [])]:
        build_dir = os.path.join(OUT, folder)
        subprocess.run(["cmake", "-S", source, "-B", build_dir, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF"]
                       + options, check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", build_dir, "--target", "tihedus"], check=True, stdout=subprocess.DEVNULL)
        built[name] = os.path.join(build_dir, "tihedus")
    for name, command in [("launch", ["gcc", "-O2", "-static"]), ("oneline", ["gcc", "-O2", "-static"]),
                          ("blockfloor", ["gcc", "-O2"]), ("linefloor", ["g++", "-O2", "-std=c++17"]),
                          ("plain", ["g++", "-O2", "-std=c++17"])]:
        source = [s for s in os.listdir(HERE) if os.path.splitext(s)[0] == name][0]
        built[name] = os.path.join(OUT, name)
        subprocess.run(command + ["-o", built[name], os.path.join(HERE, source)], check=True)
    return built


def generate_long(kind, path):
    """The sample's first country with one line of 30 MiB: a comment on its own
    line, an attribute of the name's tag, or spaces before the area's number."""
    long = 30 << 20
    lines = {"comment": [b"  <!-- " + b"x" * long + b" -->"],
             "attribute": [],
             "spaces": []}[kind]
    name = b'<nimi a="%s">' % (b"x" * long) if kind == "attribute" else b"<nimi>"
    area = b" " * long if kind == "spaces" else b""
    with open(path, "wb") as f:
        f.write(b"<riigid>\n")
        for line in lines:
            f.write(line + b"\n")
        f.write(b"  <riik>\n    %sAlbaania</nimi>\n    <rahvaarv>2,8</rahvaarv>\n"
                b"    <pindala>%s29</pindala>\n  </riik>\n</riigid>\n" % (name, area))


def timed(launch, command, cwd, stdout_path, statuses=(0,)):
    """(seconds, minor page faults, peak RSS in KiB) of one run, from the launcher."""
    with open(stdout_path, "wb") as out:
        proc = subprocess.run([launch] + command, cwd=cwd, stdout=out, stdin=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    if proc.returncode not in statuses:
        sys.exit("%s failed with status %d: %s" % (command[0], proc.returncode, proc.stderr.decode()))
    seconds, faults, rss = proc.stderr.decode().split()[-3:]
    return float(seconds), int(faults), int(rss)


def count_lines(path):
    lines = 0
    with open(path, "rb") as f:
        for piece in iter(lambda: f.read(1 << 20), b""):
            lines += piece.count(b"\n")
    return lines


def one_round(order, launch, programs, cwd, statuses=(0,)):
    """Every program once, in a shuffled order: {name: (s, faults, rss)}."""
    names = list(programs)
    result = {name: timed(launch, programs[name][0], cwd, programs[name][1], statuses)
              for name in order.sample(names, len(names))}
    return {name: result[name] for name in names}  # in the order they were listed


def print_table(title, rounds):
    print(title)
    print("  %-14s %10s %11s %13s %13s" % ("program", "median s", "tihedus/it", "minor faults", "peak RSS MiB"))
    for name in rounds[0]:
        print("  %-14s %10.5f %11.3f %13d %13.1f" % (
            name, statistics.median(r[name][0] for r in rounds),
            statistics.median(r["tihedus"][0] / r[name][0] for r in rounds),
            statistics.median(r[name][1] for r in rounds), statistics.median(r[name][2] for r in rounds) / 1024))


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


def lay_out(scratch, name):
    """A folder with the data file's place two folders above the working one."""
    top = os.path.join(scratch, name)
    workdir = os.path.join(top, "a", "b")
    os.makedirs(workdir, exist_ok=True)
    return top, workdir, os.path.join(top, "EuroopaRiigid.xml")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--pairs", type=int, default=41, help="paired runs on the sample (default 41)")
    parser.add_argument("--runs", type=int, default=5, help="paired runs per size (default 5)")
    parser.add_argument("--sizes", default="10000,100000,300000,1000000")
    parser.add_argument("--scratch", help="folder for the data and the outputs")
    parser.add_argument("--seed", type=int, default=1, help="for the random lists")
    parser.add_argument("--slip", type=int, default=300000,
                        help="countries of the list with a slip in every fourth (default 300000, "
                             "at most the largest size; 0: none)")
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
    built = build()
    launch = built["launch"]
    awk = ["mawk", "-f", os.path.join(HERE, "peer.awk")]
    awk_flushed = ["mawk", "-v", "flush=1", "-f", os.path.join(HERE, "peer.awk")]

    top, workdir, data = lay_out(scratch, "sample")
    shutil.copyfile(os.path.join(ROOT, "EuroopaRiigid.xml"), data)
    out = lambda name: os.path.join(top, name + ".txt")
    programs = {"tihedus": ([built["tihedus"]], out("tihedus")),
                "arena": ([built["arena"]], out("arena")),
                "one line": ([built["oneline"]], out("oneline")),
                "plain C++": ([built["plain"]], out("plain")),
                "mawk": (awk + [data], out("mawk")),
                "mawk, flushed": (awk_flushed + [data], out("mawk-flushed"))}
    rounds = [one_round(order, launch, programs, workdir) for _ in range(args.pairs)]
    print_table("sample, 45 countries (%d rounds)" % args.pairs, rounds)
    sample_instructions = instructions(built["tihedus"], workdir)
    arena_sample_instructions = instructions(built["arena"], workdir)
    sample_rounds = rounds

    # Every size in every round, in a shuffled order, so that a change in the
    # machine's speed during the bench falls on all sizes alike and the growth
    # can be taken round by round.
    places = {}
    for count in sizes:
        top, workdir, data = lay_out(scratch, "n%d" % count)
        generate(count, data, rng)
        out = lambda name, top=top: os.path.join(top, name + ".txt")
        report = out("tihedus")
        timed(launch, [built["tihedus"]], workdir, report)  # the report the floors write out again
        if count_lines(report) != 2 * count + 2:
            sys.exit("the report of %d countries has the wrong number of lines" % count)
        places[count] = (workdir, {
            "tihedus": ([built["tihedus"]], report),
            "tihedus -c": ([built["tihedus"], "--check"], out("check")),
            "tihedus --fix": ([built["tihedus"], "--fix"], out("fix")),
            "portable": ([built["portable"]], out("portable")),
            "arena": ([built["arena"]], out("arena")),
            "csv": ([built["tihedus"], "--format=csv"], out("csv")),
            "json": ([built["tihedus"], "--format=json"], out("json")),
            "jsonl": ([built["tihedus"], "--format=jsonl"], out("jsonl")),
            "html": ([built["tihedus"], "--format=html"], out("html")),
            "block floor": ([built["blockfloor"], data, str(os.path.getsize(report))], out("blockfloor")),
            "line floor": ([built["linefloor"], report], out("linefloor")),
            "plain C++": ([built["plain"]], out("plain")),
            "mawk": (awk + [data], out("mawk")),
            "mawk, flushed": (awk_flushed + [data], out("mawk-flushed"))})
    rounds = {count: [] for count in sizes}
    for _ in range(args.runs):
        for count in order.sample(sizes, len(sizes)):
            workdir, programs = places[count]
            rounds[count].append(one_round(order, launch, programs, workdir))
    for count in sizes:
        print_table("%d countries (%d rounds)" % (count, args.runs), rounds[count])

    # The check where it finds a fault in every fourth country, and on a line
    # of 30 MiB, beside the report on the same file.
    slip = min(args.slip, max(sizes))
    extra = []
    if slip > 0:
        top, workdir, data = lay_out(scratch, "slip%d" % slip)
        generate(slip, data, rng, slip=True)
        extra.append(("%d countries, a slip in every fourth" % slip, top, workdir))
    for kind in ("comment", "attribute", "spaces"):
        top, workdir, data = lay_out(scratch, "long-" + kind)
        generate_long(kind, data)
        extra.append(("a line of 30 MiB (%s)" % kind, top, workdir))
    extra_rounds = {}
    for title, top, workdir in extra:
        programs = {"tihedus": ([built["tihedus"]], os.path.join(top, "tihedus.txt")),
                    "tihedus -c": ([built["tihedus"], "--check"], os.path.join(top, "check.txt"))}
        extra_rounds[title] = [one_round(order, launch, programs, workdir, statuses=(0, 1))
                               for _ in range(args.runs)]
        print_table("%s (%d rounds)" % (title, args.runs), extra_rounds[title])

    for count in sizes:
        check = statistics.median(r["tihedus -c"][0] / r["tihedus"][0] for r in rounds[count])
        portable = statistics.median(r["portable"][0] / r["tihedus"][0] for r in rounds[count])
        print("%d countries, medians of the rounds: tihedus --check's time over the report's %.2f; "
              "the portable build's over the SSE2 one's %.2f" % (count, check, portable))
    for title, table in extra_rounds.items():
        print("%s: tihedus --check's time over the report's %.2f (median of the rounds), "
              "peak RSS %.1f MiB over the report's %.1f" % (
                  title, statistics.median(r["tihedus -c"][0] / r["tihedus"][0] for r in table),
                  statistics.median(r["tihedus -c"][2] for r in table) / 1024,
                  statistics.median(r["tihedus"][2] for r in table) / 1024))
    for count in sizes:
        print("%d countries, medians of the rounds: tihedus --fix's time over --check's %.2f; "
              "its peak RSS %.1f MiB, -f csv's %.1f" % (
                  count, statistics.median(r["tihedus --fix"][0] / r["tihedus -c"][0] for r in rounds[count]),
                  statistics.median(r["tihedus --fix"][2] for r in rounds[count]) / 1024,
                  statistics.median(r["csv"][2] for r in rounds[count]) / 1024))
    for count in sizes:
        print("%d countries, medians of the rounds, time over the report's: %s" % (count, ", ".join(
            "%s %.2f" % (form, statistics.median(r[form][0] / r["tihedus"][0] for r in rounds[count]))
            for form in ("csv", "json", "jsonl", "html"))))
    print("instructions of one whole run of the sample (callgrind): %d" % sample_instructions)
    arena_rows = [("sample", sample_rounds)] + [("%d" % count, rounds[count]) for count in sizes]
    for what, table in arena_rows:
        print("the arena over the blocks, %s: time %.3f (median of the rounds' ratios), minor faults %d over %d, "
              "peak RSS %.1f over %.1f MiB" % (
                  what, statistics.median(r["arena"][0] / r["tihedus"][0] for r in table),
                  statistics.median(r["arena"][1] for r in table), statistics.median(r["tihedus"][1] for r in table),
                  statistics.median(r["arena"][2] for r in table) / 1024,
                  statistics.median(r["tihedus"][2] for r in table) / 1024))
    print("the arena's instructions of one whole run of the sample (callgrind): %d" % arena_sample_instructions)
    if 100000 in sizes:
        _, empty_dir, empty = lay_out(scratch, "n0")
        generate(0, empty, rng)
        for name in ("tihedus", "arena"):
            base = instructions(built[name], empty_dir)
            full = instructions(built[name], places[100000][0])
            print("%s: instructions per country (callgrind, 100 000 countries): %.0f  (total %d, empty list %d)"
                  % (name, (full - base) / 100000, full, base))
    if 100000 in sizes and 1000000 in sizes:
        growth = statistics.median(a["tihedus"][0] / b["tihedus"][0]
                                   for a, b in zip(rounds[1000000], rounds[100000]))
        print("tihedus's time for 1 000 000 over its time for 100 000 (median of the rounds): %.2f" % growth)
    shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main()
