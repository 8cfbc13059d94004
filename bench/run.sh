#!/usr/bin/env bash
# Runs the benchmarks of a build folder (the first argument): generates
# synthetic businesses of 10,000 and 100,000 jobs once into a temporary
# folder, runs every benchmark program against both, and removes the files
# afterwards. Further arguments go to the benchmark programs, for example
# --benchmark_filter=searchJobs. BENCH_JOBS overrides the sizes, for example
# BENCH_JOBS="1000 10000".
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_FOLDER [benchmark options]}
shift
bench="$build/bench"
sizes=${BENCH_JOBS:-"10000 100000"}

data=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bench.XXXXXX")
trap 'rm -rf "$data"' EXIT

# The sizes are generated side by side, one per core.
datasets=()
pids=()
for jobs in $sizes; do
  "$bench/bench_generate_business" "$data/business-$jobs.db" "$jobs" &
  pids+=($!)
  datasets+=("--dataset=$data/business-$jobs.db")
done
for pid in "${pids[@]}"; do wait "$pid"; done

# Reads first: the customer and job program ends by adding rows. Each
# benchmark runs three times; the median is the figure to read.
for program in bench_job_history bench_scheduling bench_customer_jobs; do
  "$bench/$program" "${datasets[@]}" --benchmark_counters_tabular=true \
    --benchmark_repetitions=3 --benchmark_report_aggregates_only=true "$@"
done

# The documents build from snapshots made in memory: no dataset.
"$bench/bench_documents" --benchmark_counters_tabular=true --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true "$@"
