#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS, all at once.
# Fails when any target reports a finding (crash, leak, undefined behaviour,
# timeout of one input, memory limit). Progress goes to a log per target; the
# final statistics are printed, and the log's tail when a target fails.
#   usage: tests/fuzz/run.sh SECONDS [BUILD_DIR]
set -euo pipefail
secs=${1:?usage: tests/fuzz/run.sh SECONDS [BUILD_DIR]}
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(mkdir -p "${2:-$root/build-fuzz}" && cd "${2:-$root/build-fuzz}" && pwd)
targets=(freeformat_fuzz run_fuzz study_fuzz input_json_fuzz)

# Warnings stop the build when TORVA_WERROR is set (as the CI does).
werror=OFF
[ "${TORVA_WERROR:-0}" != 0 ] && werror=ON
cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTORVA_FUZZ=ON -DTORVA_TESTS=OFF -DTORVA_WERROR=$werror >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-3}" --target "${targets[@]}"

out=$build/fuzz-out
pids=()
for t in "${targets[@]}"; do
  mkdir -p "$out/$t/corpus" "$out/$t/artifacts" "$out/$t/tmp"
  # New inputs go to the first corpus directory; the seeds stay untouched.
  (cd "$out/$t" && TMPDIR="$out/$t/tmp" ASAN_OPTIONS=detect_leaks=1 \
     "$build/tests/fuzz/$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
     -dict="$root/tests/fuzz/$t.dict" -print_final_stats=1 -artifact_prefix="$out/$t/artifacts/" \
     corpus "$build/fuzz-seeds/$t" >"$out/$t/log" 2>&1) &
  pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "== $t: no finding in ${secs}s"
    grep -E '^(stat::|Done )' "$out/$t/log" || true
  else
    status=1
    echo "== $t: FINDING (artifacts in $out/$t/artifacts)"
    tail -n 80 "$out/$t/log"
  fi
done
exit $status
