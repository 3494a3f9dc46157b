#!/usr/bin/env bash
# Runs every example and reference analysis through the web page in headless
# Chromium, opened from file://, and checks the page against the native build:
# report (path and date lines aside), plot data file and CSV files identical,
# every chart drawn, the form's read -> write round trip giving the same
# report and plot data file, a bad input showing the engine's message, and one
# sounding of each kind (GEF, AGS4 with a test chosen, CSV) given as the CPT
# data file with its cone resistance drawn.
#
#   web/test/browser-test.sh <native build dir> <wasm build dir>
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(cd "$1" && pwd)
page=$(cd "$2/web" && pwd)
chromium=${CHROMIUM:-$(command -v chromium || true)}
[ -x "$chromium" ] || { echo "browser test: chromium not found" >&2; exit 1; }
[ -x "$native/torva" ] || { echo "browser test: $native/torva not built" >&2; exit 1; }
[ -f "$page/torva.js" ] && [ -f "$page/index.html" ] || { echo "browser test: the page is not built in $page" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$page" "$work/page"

hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }

# One case: the page input, the native outputs and what to expect.
cases="$work/page/selftest-cases.js"
echo "window.TORVA_SELFTEST = [" > "$cases"
add_case() {  # name folder expect [message] [form check] [sounding file] [AGS4 test] [charts]
  local name=$1 dir=$2 expect=$3 message=${4:-} flags=${5:-} sounding=${6:-} test=${7:-} charts=${8:-}
  local run="$work/native/$name"
  mkdir -p "$run"
  cp "$dir/job.in" "$run/"
  local cpt_file=job.cpt cpt_args=()
  if [ -n "$sounding" ]; then
    cpt_file=$(basename "$sounding")
    cp "$sounding" "$run/"
    cpt_args=(--cpt "$cpt_file")
    [ -n "$test" ] && cpt_args+=(--test "$test")
  else
    [ -f "$dir/job.cpt" ] && cp "$dir/job.cpt" "$run/"
  fi
  local rc=0
  (cd "$run" && "$native/torva" run job.in "${cpt_args[@]}" --csv csv > stdout.txt 2> stderr.txt) || rc=$?
  if [ "$expect" = completed ] && [ $rc -ne 0 ]; then echo "native run of $name failed" >&2; cat "$run/stderr.txt" >&2; exit 1; fi
  if [ "$expect" = stopped ] && [ $rc -eq 0 ]; then echo "native run of $name should stop" >&2; exit 1; fi
  {
    printf '{ name: "%s", expect: "%s", input: "%s", cpt: "%s", report: "%s", plot: "%s"' \
      "$name" "$expect" "$(hex "$run/job.in")" "$([ -f "$run/$cpt_file" ] && hex "$run/$cpt_file")" \
      "$(hex "$run/job.out")" "$(hex "$run/job.plt")"
    [ -n "$sounding" ] && printf ', cptName: "%s"' "$cpt_file"
    [ -n "$test" ] && printf ', cptTest: "%s"' "$test"
    [ -n "$charts" ] && printf ', charts: [%s]' "$charts"
    [ -n "$message" ] && printf ', message: "%s"' "$message"
    [ -n "$flags" ] && printf ', formFlags: "%s"' "$flags"
    if [ -d "$run/csv" ]; then
      printf ', csv: {'
      for f in "$run"/csv/*.csv; do printf ' "%s": "%s",' "$(basename "$f")" "$(hex "$f")"; done
      printf ' }'
    fi
    echo " },"
  } >> "$cases"
}

count=0
for dir in "$root"/examples/*/ "$root"/tests/golden/*/; do
  [ -f "$dir/job.in" ] || continue
  name=$(basename "$dir")
  if [ "$name" = stop_shallow_profile_en ]; then
    add_case "$name" "$dir" stopped "" "Soil profile depth"
  else
    add_case "$name" "$dir" completed
  fi
  count=$((count + 1))
done

# A bad input: an item that cannot be read as a number stops the reader at record 4.
mkdir -p "$work/bad"
cp "$root/examples/steel_pipe_english/job.in" "$work/bad/job.in"
sed -i '4s/.*/1 4 10 CLOSED/' "$work/bad/job.in"
(cd "$work/bad" && "$native/torva" run job.in > /dev/null 2> stderr.txt) && { echo "the bad input ran" >&2; exit 1; }
message=$(grep -o 'record 4[^"]*' "$work/bad/stderr.txt" | head -1 | sed 's/[[:space:]]*$//')
[ -n "$message" ] || { echo "no engine message for the bad input: $(cat "$work/bad/stderr.txt")" >&2; exit 1; }
add_case bad_input "$work/bad" stopped "$message" "is not a whole number"
count=$((count + 1))

# One sounding of each kind as the CPT data file of the SI example.
data="$root/tests/cpt/data"
si="$root/examples/concrete_square_si"
all_cpt='"cpt-qc", "cpt-fs", "cpt-rf", "cpt-ic"'
add_case sounding_gef "$si" completed "" "" "$data/sounding.gef" "" "$all_cpt"
add_case sounding_ags4 "$si" completed "" "" "$data/two_tests.ags" "CPT02" "$all_cpt"
add_case sounding_csv "$si" completed "" "" "$data/semicolon_comma.csv" "" "$all_cpt"
count=$((count + 3))
echo "];" >> "$cases"
count=$((count + 3))  # and the form's own new input, the design check inputs and the soil resistance to driving

# The module itself under node: an empty CPT data file is refused with the command's own message.
mkdir -p "$work/empty_cpt"
cp "$root/examples/steel_pipe_english/job.in" "$work/empty_cpt/job.in"
: > "$work/empty_cpt/job.cpt"
(cd "$work/empty_cpt" && "$native/torva" run job.in > /dev/null 2> stderr.txt) && { echo "the empty CPT data file ran" >&2; exit 1; }
empty_message=$(sed -n 's/^torva: //p' "$work/empty_cpt/stderr.txt" | head -1)
node "$root/web/test/module-test.js" "$page/torva.js" "$work/empty_cpt/job.in" "$empty_message"

flags=(--headless --no-sandbox --disable-gpu --disable-quic --no-first-run --disable-background-networking
       --disable-component-update --disable-sync --disable-extensions --user-data-dir="$work/profile"
       --virtual-time-budget=120000)
timeout 600 "$chromium" "${flags[@]}" --dump-dom "file://$work/page/index.html?selftest=selftest-cases.js" \
  > "$work/dom.html" 2> "$work/chromium.log" || { echo "chromium failed" >&2; tail -20 "$work/chromium.log" >&2; exit 1; }

result=$(sed -n 's:.*<pre id="selftest-result"[^>]*>\(.*\)</pre>.*:\1:p' "$work/dom.html" | head -1)
if [ -z "$result" ]; then
  echo "browser test: the page wrote no result" >&2
  grep -o '<span id="status"[^<]*' "$work/dom.html" >&2 || true
  exit 1
fi
# The result is JSON inside an element: markup characters are escaped.
result=$(printf '%s' "$result" | sed 's/&quot;/"/g; s/&lt;/</g; s/&gt;/>/g; s/&amp;/\&/g')
printf '%s\n' "$result" | node -e '
  const r = JSON.parse(require("fs").readFileSync(0, "utf8"));
  const want = Number(process.argv[1]);
  for (const c of r.cases)
    console.log((c.problems.length ? "FAIL " : "ok   ") + c.name + " (result " + c.result_code + ", " + c.charts +
                " charts, form flags " + c.form_problems + ")" + c.problems.map(p => "\n       " + p).join(""));
  if (r.script_errors.length) console.log("script errors:\n  " + r.script_errors.join("\n  "));
  const ok = r.status === "pass" && r.cases.length === want;
  console.log(ok ? "browser test passed: " + r.cases.length + " analyses" : "browser test FAILED");
  process.exit(ok ? 0 : 1);
' "$count"
