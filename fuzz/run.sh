#!/usr/bin/env bash
# Fuzzes the real program with AFL++, one target a mode: the report, the check,
# the fix and each form. Each input is written as the data file two folders above the
# program's working directory, exactly where a user's file lies. One target
# more, fast, gives each input as a country to the check's fast path and
# holds what it takes to the general path (tests/fast_country_test.cpp),
# which aborts where the two differ. The program is
# built with the project's sanitizer setting (TIHEDUS_SANITIZE: AddressSanitizer
# and UndefinedBehaviorSanitizer, the asserted invariants checked, and the
# country list's blocks from new, whose bounds the sanitizer knows), so any
# out-of-bounds access or undefined behaviour counts as a crash.
#
#   fuzz/run.sh [SECONDS] [TARGET...]   SECONDS for each target (default 1800);
#                                       the targets: report check fix csv json
#                                       html
#                                       fast (default all); findings land in
#                                       fuzz/out/findings-TARGET/
#
# Needs Debian's afl++ package (apt-get install afl++).
set -euo pipefail
seconds=${1:-1800}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(report check fix csv json html fast)
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/fuzz/out
mkdir -p "$out"

# The arguments each target runs the program with.
arguments() {
    case $1 in
        report) ;;
        check) echo "--check" ;;
        fix) echo "--fix" ;;
        csv | json | html) echo "--format=$1" ;;
        fast) ;;
        *) echo "fuzz/run.sh: no target named \"$1\"; the targets are report check fix csv json html fast" >&2
           return 1 ;;
    esac
}
for target in "${targets[@]}"; do arguments "$target" >/dev/null; done

build=$out/build
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=afl-clang-fast++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTIHEDUS_SANITIZE=ON -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target tihedus fast_country_test >/dev/null

seeds=$out/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
for f in "$root"/tests/cases/*/EuroopaRiigid.xml "$root"/EuroopaRiigid.xml; do
    cp "$f" "$seeds/$(basename "$(dirname "$f")").xml"
done
# What the check's XML reader reads besides: a declaration, a DOCTYPE with an
# entity, references, CDATA, comments, instructions, prefixes, CR line ends.
printf '%s\n' '<?xml version="1.0" encoding="UTF-8"?>' \
    '<!DOCTYPE riigid [<!ENTITY e "Eesti"><!-- c -->]>' '<riigid>' \
    '  <r:riik xmlns:r="u" a='"'"'x'"'"'>' '    <r:nimi>&e; &amp; &#252;&#xFC;<![CDATA[<x>]]></r:nimi>' \
    '    <rahvaarv>1,3<!-- 2023 --><?pi x?></rahvaarv>' '    <pindala>45.0</pindala>' '  </r:riik>' \
    '</riigid>' >"$seeds/xml.xml"
printf '<riigid>\r  <riik>\r    <nimi>A</nimi>\r    <rahvaarv>, 5 mln</rahvaarv>\r    <pindala/>\r  </riik>\r</riigid>' \
    >"$seeds/cr.xml"
# The forms --fix reads back: CSV with quoting, JSON Lines with escapes.
printf 'nimi,rahvaarv,pindala,tihedus,erinevus\r\n"A, ""b""",1300,45,28.9,1\r\nC,0,0,nan,nan\r\n' \
    >"$seeds/form.csv"
printf '{"nimi": "A\\u00fc\\ud83c\\uddea", "rahvaarv": 1300, "pindala": 45, "tihedus": 28.9, "erinevus": 1, "x": [1, {"y": "]"}]}\n' \
    >"$seeds/form.jsonl"

# The fast target's seeds: countries of the common shape, and near it.
countries=$out/seeds-fast
rm -rf "$countries"
mkdir -p "$countries"
printf '  <riik>\n    <nimi>Albaania</nimi>\n    <rahvaarv>2,8</rahvaarv>\n    <pindala>29</pindala>\n  </riik>\n' \
    >"$countries/plain.xml"
printf '\t<riik>\r\n\t\t<nimi>T\xc5\xa1ehhi \xe2\x82\xac</nimi>\r\n\t\t<rahvaarv>10,5</rahvaarv>\r\n\t\t<pindala>079</pindala>\r\n\t</riik>\r\n' \
    >"$countries/crlf.xml"
printf '<riik>\n<nimi>A&amp;B</nimi>\n<rahvaarv>8300,0</rahvaarv>\n<pindala>148940</pindala>\n</riik>\n' \
    >"$countries/limits.xml"

work=$out/work/a/b
mkdir -p "$work"
cd "$work"
# A container seldom lets us change the core pattern or the CPU governor; neither
# matters for finding faults.
export AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_SKIP_CPUFREQ=1 AFL_NO_UI=1
export ASAN_OPTIONS=abort_on_error=1:symbolize=0:detect_leaks=0
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1
for target in "${targets[@]}"; do
    findings=$out/findings-$target
    resume=-
    [ -d "$findings/default" ] || resume=$seeds
    read -r -a args <<<"$(arguments "$target")"
    if [ "$target" = fast ]; then
        [ -d "$findings/default" ] || resume=$countries
        echo "::: $target: fast_country_test on each input"
        command=(-- "$build/tests/fast_country_test" @@)
    else
        echo "::: $target: tihedus ${args[*]}"
        command=(-f ../../EuroopaRiigid.xml -- "$build/tihedus" "${args[@]}")
    fi
    afl-fuzz -i "$resume" -o "$findings" -x "$root/fuzz/tags.dict" -m none -t 2000 -V "$seconds" \
        "${command[@]}" >"$out/afl-$target.log" 2>&1 ||
        { tail -20 "$out/afl-$target.log"; exit 1; }
    grep -E '^(run_time|execs_done|execs_per_sec|corpus_count|saved_crashes|saved_hangs|bitmap_cvg)' \
        "$findings/default/fuzzer_stats"
done
