#!/usr/bin/env bash
# Builds the benchmarks (preset "bench": g++, Release) and runs them: the
# library against hand-written code for the same messages, side by side in
# one run, then one table of ratios from that run. The output is also kept in
# build/bench/bench-output.txt.
#
#   scripts/bench.sh                    full run: repetitions, interleaved
#   scripts/bench.sh --smoke            every benchmark once, briefly; no timing judged
#   scripts/bench.sh [--smoke] FLAGS    more Google Benchmark flags, e.g.
#                                       --benchmark_filter=encode
set -euo pipefail
cd "$(dirname "$0")/.."

smoke=0
if [ "${1:-}" = "--smoke" ]; then
  smoke=1
  shift
fi

scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench

bin=build/bench/bench/zv_bench
if [ $smoke -eq 1 ]; then
  flags=(--benchmark_min_time=0.001)
else
  # Interleaved repetitions: whatever else runs on the machine falls on both
  # sides alike, and the table takes the fastest repetition of each.
  flags=(--benchmark_min_time=0.2 --benchmark_repetitions=7
         --benchmark_enable_random_interleaving=true
         --benchmark_report_aggregates_only=true)
fi
"$bin" "${flags[@]}" "$@" | tee build/bench/bench-output.txt
if [ $smoke -eq 1 ]; then
  echo "smoke run: every benchmark ran; its times are too brief to judge a goal by"
fi
