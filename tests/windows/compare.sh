#!/usr/bin/env bash
# Runs torva.dll under Wine through the Windows test driver in a copy of each
# example and each reference analysis, and compares every report and plot
# file with the Linux build's output of the same case: line endings, the
# path line and the date line of the report head aside.
#   tests/windows/compare.sh <Linux build dir> <Windows build dir> <wine loader>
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
dll="Z:${win_build//\//\\}\\torva.dll"
failed=0
for case_dir in "$root"/examples/* "$root"/tests/golden/*; do
  [ -f "$case_dir/names.dat" ] || continue
  name=$(basename "$case_dir")
  for side in linux windows; do
    mkdir -p "$work/$side/$name"
    cp "$case_dir"/names.dat "$case_dir"/*.in "$case_dir"/*.cpt "$work/$side/$name/" 2>/dev/null || true
  done
  set +e
  (cd "$work/linux/$name" && "$linux_build/torva" >/dev/null 2>&1)
  expected=$?
  # Console input and output lead nowhere, as in a graphical host. (Closing
  # the descriptors instead would let Wine hand them to files it opens later,
  # so that console writes land in the report or in Wine's own channels; the
  # missing-console path is covered by the Windows unit tests.)
  (cd "$work/windows/$name" && "$wine" "$win_build/torva_driver.exe" "$dll" "$expected" </dev/null >/dev/null 2>"$work/err")
  rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    echo "FAIL $name: driver exit $rc (Linux result $expected)"; cat "$work/err"; failed=1; continue
  fi
  for f in $(cd "$work/linux/$name" && ls *.out *.plt 2>/dev/null); do
    if ! diff <(normalise "$work/linux/$name/$f") <(normalise "$work/windows/$name/$f") >"$work/diff"; then
      echo "FAIL $name/$f differs from the Linux build:"; head -20 "$work/diff"; failed=1
    elif ! grep -q $'\r$' "$work/windows/$name/$f" && [ -s "$work/windows/$name/$f" ]; then
      echo "FAIL $name/$f: lines do not end with CR LF"; failed=1
    fi
  done
  [ $failed -eq 0 ] && echo "ok   $name (result $expected)"
done
exit $failed
