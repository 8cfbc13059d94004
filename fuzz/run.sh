#!/usr/bin/env bash
# Runs every fuzz target of a fuzzing build for a while each and prints, per
# target, its executions, the coverage it reached and whether it broke.
# Usage: fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET]
set -uo pipefail
build=${1:?build folder}
seconds=${2:-600}
source_dir="$(cd "$(dirname "$0")" && pwd)"
work="$build/fuzz-work"
failed=0

printf '%-16s %12s %8s %8s  %s\n' target executions cover features result
for binary in "$build"/fuzz/fuzz_*; do
  [ -f "$binary" ] && [ -x "$binary" ] || continue
  name=$(basename "$binary"); name=${name#fuzz_}
  mkdir -p "$work/corpus/$name" "$work/artifacts/$name"
  log="$work/$name.log"
  "$binary" -max_total_time="$seconds" -print_final_stats=1 -rss_limit_mb=4096 \
    -artifact_prefix="$work/artifacts/$name/" "$work/corpus/$name" "$source_dir/corpus/$name" >"$log" 2>&1
  status=$?
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  cover=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*')
  if [ $status -eq 0 ]; then result=clean; else result="BROKE (see $log; keep the input under fuzz/regressions/$name)"; failed=1; fi
  printf '%-16s %12s %8s %8s  %s\n' "$name" "${executions:-?}" "${cover:-?}" "${features:-?}" "$result"
done
exit $failed
