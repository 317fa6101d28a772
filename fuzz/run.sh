#!/usr/bin/env bash
# Fuzzes the real program with AFL++: each input is written as the data file two
# folders above the program's working directory, exactly where a user's file lies.
# The program is built with AddressSanitizer and UndefinedBehaviorSanitizer, so any
# out-of-bounds access or undefined behaviour counts as a crash.
#
#   fuzz/run.sh [SECONDS]      default 1800; findings land in fuzz/out/
#
# Needs Debian's afl++ package (apt-get install afl++).
set -euo pipefail
seconds=${1:-1800}
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/fuzz/out
mkdir -p "$out"

build=$out/build
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=afl-clang-fast++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fno-sanitize-recover=all -UNDEBUG" \
    -DTIHEDUS_STATIC=OFF >/dev/null  # the sanitizers' runtimes link dynamically
AFL_USE_ASAN=1 AFL_USE_UBSAN=1 cmake --build "$build" --target tihedus >/dev/null

seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
for f in "$root"/tests/cases/*/EuroopaRiigid.xml "$root"/EuroopaRiigid.xml; do
    cp "$f" "$seeds/$(basename "$(dirname "$f")").xml"
done

work=$out/work/a/b
mkdir -p "$work"
cd "$work"
# A container seldom lets us change the core pattern or the CPU governor; neither
# matters for finding faults.
export AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1
resume=-
[ -d "$out/findings/default" ] || resume=$seeds
afl-fuzz -i "$resume" -o "$out/findings" -x "$root/fuzz/tags.dict" -m none -t 2000 -V "$seconds" \
    -f ../../EuroopaRiigid.xml -- "$build/tihedus"

stats=$out/findings/default/fuzzer_stats
grep -E '^(run_time|execs_done|execs_per_sec|corpus_count|saved_crashes|saved_hangs|bitmap_cvg)' "$stats"
