#!/usr/bin/env python3
"""How a browser takes tihedus's page for a long list: headless Chromium opens
the page of N generated countries (tihedus -f html) and a plain page of the
same size (the same bytes of text in a <pre>), and this prints each one's
wall time to a dumped DOM and the peak resident memory of the browser's
processes together, and the page's over the plain one's.

  python3 bench/page.py [--program build/tihedus] [--sizes 1000,100000,1000000]

Needs chromium. The figures are printed, never checked: a shared machine
blurs them.
"""

import argparse
import html
import os
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def generate(count, rng):
    parts = [b"<riigid>\n"]
    for i in range(count):
        parts.append(b"  <riik>\n    <nimi>Riik %d</nimi>\n    <rahvaarv>%d,%d</rahvaarv>\n    <pindala>%d</pindala>\n"
                     b"  </riik>\n" % (i, rng.randrange(2000), rng.randrange(10), rng.randrange(0, 20000)))
    parts.append(b"</riigid>\n")
    return b"".join(parts)


def tree_rss(root):
    """The resident memory of `root` and every process below it, in bytes."""
    children = {}
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % pid) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(pid))
        except OSError:
            pass
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        todo.extend(children.get(pid, []))
        try:
            with open("/proc/%d/statm" % pid) as f:
                total += int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
        except OSError:
            pass
    return total


def open_in_browser(browser, path, scratch):
    started = time.monotonic()
    proc = subprocess.Popen([browser, "--headless=new", "--no-sandbox", "--disable-gpu", "--dump-dom",
                             "--user-data-dir=" + os.path.join(scratch, "profile"), "file://" + path],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    peak = [0]

    def watch():
        while proc.poll() is None:
            peak[0] = max(peak[0], tree_rss(proc.pid))
            time.sleep(0.05)

    watcher = threading.Thread(target=watch)
    watcher.start()
    proc.wait(timeout=3600)
    watcher.join()
    shutil.rmtree(os.path.join(scratch, "profile"), ignore_errors=True)
    return time.monotonic() - started, peak[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--program", default=os.path.join(HERE, "..", "build", "tihedus"))
    parser.add_argument("--sizes", default="1000,100000,1000000")
    args = parser.parse_args()
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if browser is None:
        sys.exit("bench/page.py needs chromium")
    rng = random.Random(1)
    print("%10s %10s %9s %9s %9s %9s %9s %9s" % ("countries", "page MB", "page s", "plain s", "ratio",
                                                  "page MiB", "plain MiB", "ratio"))
    with tempfile.TemporaryDirectory() as scratch:
        for count in [int(n) for n in args.sizes.split(",")]:
            page = subprocess.run([args.program, "-f", "html", "-"], input=generate(count, rng),
                                  stdout=subprocess.PIPE, check=True).stdout
            filler = html.escape("x" * (len(page) - 80))
            plain = ("<!DOCTYPE html><html lang=\"et\"><meta charset=\"utf-8\"><pre>%s</pre></html>\n" % filler).encode()
            times, peaks = [], []
            for name, body in (("page.html", page), ("plain.html", plain)):
                path = os.path.join(scratch, name)
                with open(path, "wb") as f:
                    f.write(body)
                seconds, peak = open_in_browser(browser, path, scratch)
                times.append(seconds)
                peaks.append(peak / 2 ** 20)
            print("%10d %10.1f %9.2f %9.2f %9.2f %9.0f %9.0f %9.2f" % (
                count, len(page) / 1e6, times[0], times[1], times[0] / times[1], peaks[0], peaks[1],
                peaks[0] / peaks[1]))


if __name__ == "__main__":
    main()
