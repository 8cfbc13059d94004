#!/usr/bin/env bash
# Runs the benchmarks of a build folder (the first argument) against synthetic
# businesses of 10,000 and 100,000 jobs. The businesses are generated into a
# temporary folder and removed afterwards, or, with BENCH_DATA=FOLDER, taken
# from FOLDER/business-JOBS.db (generated there by the first run that finds
# them missing) and copied for each run, since some benchmarks add rows.
# Further arguments go to the benchmark programs, for example
# --benchmark_filter=searchJobs or --cache-kib=2000 (the page cache of both
# sides, in KiB, instead of the program's own). BENCH_JOBS overrides the
# sizes, for example BENCH_JOBS="1000 10000".
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_FOLDER [benchmark options]}
shift
bench="$build/bench"
sizes=${BENCH_JOBS:-"10000 100000"}

data=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bench.XXXXXX")
trap 'rm -rf "$data"' EXIT
store=${BENCH_DATA:-$data}
mkdir -p "$store"

# Missing sizes are generated side by side, one per core.
pids=()
for jobs in $sizes; do
  if [ ! -f "$store/business-$jobs.db" ]; then
    ( "$bench/bench_generate_business" "$store/business-$jobs.db.partial" "$jobs" &&
        mv "$store/business-$jobs.db.partial" "$store/business-$jobs.db" ) &
    pids+=($!)
  fi
done
for pid in "${pids[@]}"; do wait "$pid"; done

datasets=()
for jobs in $sizes; do
  if [ "$store" != "$data" ]; then cp "$store/business-$jobs.db" "$data/"; fi
  datasets+=("--dataset=$data/business-$jobs.db")
done

# Reads first: the customer and job program and the billing program end by
# adding rows. Each benchmark runs three times; the median is the figure to
# read.
for program in bench_start bench_job_history bench_scheduling bench_customer_jobs bench_job_list bench_billing; do
  QT_QPA_PLATFORM=offscreen "$bench/$program" "${datasets[@]}" \
    --benchmark_counters_tabular=true --benchmark_repetitions=3 \
    --benchmark_report_aggregates_only=true "$@"
done

# The documents build from snapshots made in memory: no dataset.
# The same business on a throwaway office server, with a page cache the size
# of the file engine's.
TOLVANE_BENCH_POSTGRESQL=1 QT_QPA_PLATFORM=offscreen \
  pg_virtualenv -t -v 15 -o shared_buffers=64MB "$bench/bench_office" "${datasets[@]}" \
  --benchmark_counters_tabular=true --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true "$@"

"$bench/bench_documents" --benchmark_counters_tabular=true --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true "$@"
