#!/usr/bin/env bash
# Runs torva.dll under Wine through the Windows test driver in a copy of each
# example and each reference analysis, all in one Wine start and one process,
# and compares every report and plot file with the Linux build's output of the
# same case: line endings, the path line and the date line of the report head
# aside. The first case runs once more at the end, in a folder of its own, and
# must give the same files again: every call starts afresh.
#   tests/windows/compare.sh <Linux build dir> <Windows build dir> <wine loader>
# The verdict comes from the driver's status file and the files, not from
# Wine's exit status: Wine under emulation may end with a signal at teardown
# after every case is done and every file complete.
set -euo pipefail
linux_build=$(realpath "$1")
win_build=$(realpath "$2")
wine=$3
root=$(realpath "$(dirname "$0")/../..")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The head's path and date lines name the run's own folder and time.
normalise() { tr -d '\r' <"$1" | sed -e '/Path to file locations/d' -e '/Date: .*Time: /d'; }
# Wine shows the Linux root as drive Z:.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

names=()    # the Windows folders, in the order the driver runs them
sources=()  # the Linux folder whose files each one must equal
add_case() {  # <case folder> <name of the Windows folder> <name of the Linux folder>
  mkdir -p "$work/windows/$2"
  cp "$1"/names.dat "$1"/*.in "$1"/*.cpt "$work/windows/$2/" 2>/dev/null || true
  printf '%s %s\n' "$(cat "$work/linux/$3.result")" "$(winpath "$work/windows/$2")" >>"$work/cases.txt"
  names+=("$2")
  sources+=("$3")
}

: >"$work/cases.txt"
first=
for case_dir in "$root"/examples/* "$root"/tests/golden/*; do
  [ -f "$case_dir/names.dat" ] || continue
  name=$(basename "$case_dir")
  mkdir -p "$work/linux/$name"
  cp "$case_dir"/names.dat "$case_dir"/*.in "$case_dir"/*.cpt "$work/linux/$name/" 2>/dev/null || true
  set +e
  (cd "$work/linux/$name" && "$linux_build/torva" >/dev/null 2>&1)
  echo $? >"$work/linux/$name.result"
  set -e
  add_case "$case_dir" "$name" "$name"
  [ -n "$first" ] || first=$case_dir
done
add_case "$first" "$(basename "$first").again" "$(basename "$first")"

# Console input and output lead nowhere, as in a graphical host. (Closing the
# descriptors instead would let Wine hand them to files it opens later, so
# that console writes land in the report or in Wine's own channels; the
# missing-console path is covered by the Windows unit tests.) A Wine that
# hangs at teardown is stopped after half an hour.
dll=$(winpath "$win_build/torva.dll")
set +e
timeout -k 30 1800 "$wine" "$win_build/torva_driver.exe" "$dll" "$(winpath "$work/cases.txt")" \
  "$(winpath "$work/status.txt")" </dev/null >/dev/null 2>"$work/err"
rc=$?
set -e
tr -d '\r' <"$work/status.txt" >"$work/status" 2>/dev/null || : >"$work/status"
mapfile -t status <"$work/status"

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  source=${sources[$i]}
  expected=$(cat "$work/linux/$source.result")
  line=${status[$i]:-}
  if [ "$line" != "ok $(winpath "$work/windows/$name") result $expected" ]; then
    echo "FAIL $name: ${line:-the driver ended before it reported this case} (Linux result $expected)"
    failed=1
    continue
  fi
  case_failed=0
  for f in $(cd "$work/linux/$source" && ls *.out *.plt 2>/dev/null); do
    if ! diff <(normalise "$work/linux/$source/$f") <(normalise "$work/windows/$name/$f") >"$work/diff"; then
      echo "FAIL $name/$f differs from the Linux build:"; head -20 "$work/diff"; case_failed=1
    elif ! grep -q $'\r$' "$work/windows/$name/$f" && [ -s "$work/windows/$name/$f" ]; then
      echo "FAIL $name/$f: lines do not end with CR LF"; case_failed=1
    fi
  done
  if [ $case_failed -eq 0 ]; then echo "ok   $name (result $expected)"; else failed=1; fi
done
last=${status[${#names[@]}]:-}
if [ "$last" != "done ${#names[@]} cases, 0 failed" ]; then
  echo "FAIL the driver's last line: ${last:-missing} (expected: done ${#names[@]} cases, 0 failed)"
  failed=1
fi
if [ $rc -ne 0 ]; then
  if [ $failed -eq 0 ]; then
    echo "note: Wine ended with status $rc after the driver had reported every case; the status file and the files decide"
  else
    echo "Wine ended with status $rc; its standard error:"; cat "$work/err"
  fi
fi
echo "${#names[@]} cases in one Wine start: $([ $failed -eq 0 ] && echo all equal to the Linux build || echo FAILED)"
exit $failed
