#!/usr/bin/env bash
# Measures the benchmark of an earlier revision and of the working tree side by
# side on this machine, and checks that both write the same reports and plots.
#
#   bench/compare.sh BASE_REV [ROUNDS] [REPETITIONS]
#
# Builds BASE_REV (in a temporary git worktree) and the working tree, both
# RelWithDebInfo with the benchmarks on, then runs the two binaries in
# alternation for ROUNDS rounds (default 5) of REPETITIONS repetitions each
# (default 3), so that a drift of the machine's speed hits both alike. Prints
# the median real time and CPU time over all repetitions of each case, and the
# ratio base/new. Set JOBS for the build parallelism (default 3). The base is
# built with the working tree's benchmark source (bench/*.cpp, bench/*.h), so
# that both sides run the same cases; BASE_BENCH=own keeps the base's own.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BASE_REV [ROUNDS] [REPETITIONS]" >&2
    exit 2
fi
base_rev=$1
rounds=${2:-5}
reps=${3:-3}
jobs=${JOBS:-3}

repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
work=$(mktemp -d "${TMPDIR:-/tmp}/torva-compare-XXXXXX")
cleanup() {
    git -C "$repo" worktree remove --force "$work/base-src" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

git -C "$repo" worktree add --detach "$work/base-src" "$base_rev" >/dev/null
if [[ ${BASE_BENCH:-tree} != own ]]; then
    cp "$repo"/bench/*.cpp "$repo"/bench/*.h "$work/base-src/bench/"
fi

build() {  # source dir, build dir
    cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORVA_BENCHMARKS=ON -DTORVA_TESTS=OFF >/dev/null
    cmake --build "$2" -j"$jobs" --target torva_bench >/dev/null
}
echo "building $base_rev ..." >&2
build "$work/base-src" "$work/base-build"
echo "building the working tree ..." >&2
build "$repo" "$work/new-build"

run() {  # label, binary, round
    TORVA_BENCH_OUTPUT_DIR="$work/out-$1" timeout 1800 "$2" \
        --benchmark_repetitions="$reps" --benchmark_format=csv 2>/dev/null |
        awk -F, -v label="$1" '
            $1 ~ /^"/ && $1 !~ /_(mean|median|stddev|cv)"$/ {
                gsub(/"/, "", $1)
                # A case measured as wall-clock and process CPU time is the same case.
                sub(/\/process_time\/real_time$/, "", $1)
                print label "," $1 "," $3 "," $4 "," $5 }'
}

: >"$work/times.csv"
for ((r = 1; r <= rounds; ++r)); do
    echo "round $r of $rounds ..." >&2
    run base "$work/base-build/torva_bench" >>"$work/times.csv"
    run new "$work/new-build/torva_bench" >>"$work/times.csv"
done

median() {  # label, case, column (3 real, 4 cpu)
    awk -F, -v l="$1" -v c="$2" -v k="$3" '$1 == l && $2 == c { print $k }' "$work/times.csv" |
        sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

unit=$(awk -F, 'NR == 1 { print $5 }' "$work/times.csv")
printf '%-36s %12s %12s %8s   %12s %12s %8s\n' "median of $((rounds * reps)) ($unit)" \
    "base real" "new real" "ratio" "base cpu" "new cpu" "ratio"
for c in $(awk -F, '{ print $2 }' "$work/times.csv" | awk '!seen[$0]++'); do
    br=$(median base "$c" 3); nr=$(median new "$c" 3)
    bc=$(median base "$c" 4); nc=$(median new "$c" 4)
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b }'; }
    printf '%-36s %12.3f %12.3f %8s   %12.3f %12.3f %8s\n' "$c" "$br" "$nr" "$(ratio "$br" "$nr")" \
        "$bc" "$nc" "$(ratio "$bc" "$nc")" 2>/dev/null ||
        printf '%-36s %12s %12s %8s   %12s %12s %8s\n' "$c" "$br" "$nr" "-" "$bc" "$nc" "-"
done

# The same files from both builds, apart from the date and path lines of the report head.
status=0
for f in "$work"/out-new/*; do
    name=$(basename "$f")
    if [[ ! -f "$work/out-base/$name" ]]; then
        echo "files: $name is new (no counterpart in $base_rev)"
    elif ! cmp -s <(grep -v -e 'Date: ' -e 'Path to file locations' "$work/out-base/$name") <(grep -v -e 'Date: ' -e 'Path to file locations' "$f"); then
        echo "files: $name DIFFERS from $base_rev"
        diff <(grep -v -e 'Date: ' -e 'Path to file locations' "$work/out-base/$name") <(grep -v -e 'Date: ' -e 'Path to file locations' "$f") | head -20
        status=1
    else
        echo "files: $name identical"
    fi
done
exit $status
