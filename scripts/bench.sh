#!/usr/bin/env bash
# Builds the benchmarks (preset "bench": g++, Release) and runs them, pinned
# to a set of cores: the library against hand-written code for the same
# messages, side by side in one run, then one table of ratios from that run.
#
#   scripts/bench.sh                    full run: interleaved repetitions, the
#                                       table, the plot of cost against fields
#   scripts/bench.sh --readme           the same, then the table and the plot
#                                       written into bench/README.md and bench/
#   scripts/bench.sh --smoke            every benchmark once, briefly (CI); no
#                                       timing judged, no plot
#   scripts/bench.sh --profile REGEX    the benchmarks REGEX matches, profiled:
#                                       perf where the CPU's counters are there,
#                                       else valgrind's callgrind; the costliest
#                                       functions, in build/bench/profile.txt
#   scripts/bench.sh [mode] FLAGS       more Google Benchmark flags, e.g.
#                                       --benchmark_filter=encode
#
# ZV_BENCH_CPUS picks the cores (taskset list, at least 8 for the thread
# rows); by default the last 8. Everything lands in build/bench/: the console
# output (bench-output.txt), the table (bench-table.txt), the cost of every
# type (types.tsv) and its plot (cost-by-fields.png).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=full
case "${1:-}" in
  --smoke) mode=smoke; shift ;;
  --readme) mode=readme; shift ;;
  --profile) mode=profile; filter=${2:?--profile wants a benchmark regex}; shift 2 ;;
esac

scripts/deps.sh
cmake --preset bench >/dev/null
cmake --build --preset bench -j6

out=build/bench
bin=$out/bench/zv_bench
cores=$(nproc)
if [ -n "${ZV_BENCH_CPUS:-}" ]; then
  cpus=$ZV_BENCH_CPUS
elif [ "$cores" -gt 8 ]; then
  cpus="$((cores - 8))-$((cores - 1))"
else
  cpus="0-$((cores - 1))"
fi

if [ $mode = profile ]; then
  # Only the timed loops count: callgrind collects inside the benchmark
  # runner, not the set-up that checks the baselines.
  run=("$bin" --zv_quick --benchmark_min_time=0.05 "--benchmark_filter=$filter" "$@")
  if perf stat -e instructions true 2>&1 | grep -q '[0-9][0-9,]* *instructions'; then
    taskset -c "$cpus" perf record -g -o "$out/perf.data" -- "${run[@]}"
    perf report -i "$out/perf.data" --stdio --no-children --percent-limit 1 >"$out/profile.txt"
  else
    valgrind --tool=callgrind --callgrind-out-file="$out/callgrind.out" \
      --toggle-collect='*LambdaBenchmark*' "${run[@]}"
    callgrind_annotate --threshold=95 "$out/callgrind.out" | sed -n '/file:function/,$p' |
      sed -E 's/\[[^]]*\]$//' | head -40 >"$out/profile.txt"
  fi
  cat "$out/profile.txt"
  exit 0
fi

if [ $mode = smoke ]; then
  flags=(--zv_quick --benchmark_min_time=0.001)
else
  # Interleaved repetitions: whatever else runs on the machine falls on every
  # side alike, and the table takes the fastest repetition of each.
  flags=(--benchmark_min_time=0.2 --benchmark_repetitions=7
         --benchmark_enable_random_interleaving=true
         --benchmark_report_aggregates_only=true
         "--zv_types_out=$out/types.tsv")
fi
echo "pinned to cores $cpus"
taskset -c "$cpus" "$bin" "${flags[@]}" "$@" | tee "$out/bench-output.txt"
sed -n '/^== Library against hand-written code/,$p' "$out/bench-output.txt" >"$out/bench-table.txt"

if [ $mode = smoke ]; then
  echo "smoke run: every benchmark ran; its times are too brief to judge a goal by"
  exit 0
fi

# The plot: ns per message of every type against its field count.
if ! command -v gnuplot >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gnuplot-nox
fi
if [ -s "$out/types.tsv" ]; then
  gnuplot <<EOF
set terminal pngcairo size 1000,640
set output '$out/cost-by-fields.png'
set title 'encode and decode of a full sample of every type'
set xlabel 'fields (an account record counted with its four texts)'
set ylabel 'ns per message'
set key top left
set grid
set fit quiet
set fit logfile '/dev/null'
en(x) = a1 + b1 * x
ec(x) = a2 + b2 * x
dn(x) = a3 + b3 * x
dc(x) = a4 + b4 * x
fit en(x) '$out/types.tsv' using 3:4 via a1, b1
fit ec(x) '$out/types.tsv' using 3:5 via a2, b2
fit dn(x) '$out/types.tsv' using 3:6 via a3, b3
fit dc(x) '$out/types.tsv' using 3:7 via a4, b4
plot '$out/types.tsv' using 3:4 with points pt 7 lc 1 title 'encode, named', \
     en(x) with lines lc 1 notitle, \
     '' using 3:5 with points pt 5 lc 2 title 'encode, compact', \
     ec(x) with lines lc 2 notitle, \
     '' using 3:6 with points pt 9 lc 3 title 'decode, named', \
     dn(x) with lines lc 3 notitle, \
     '' using 3:7 with points pt 11 lc 4 title 'decode, compact', \
     dc(x) with lines lc 4 notitle
EOF
  echo "plot: $out/cost-by-fields.png"
fi

if [ $mode = readme ]; then
  readme=bench/README.md
  begin='<!-- table: begin -->'
  end='<!-- table: end -->'
  if ! grep -qF "$begin" "$readme" || ! grep -qF "$end" "$readme"; then
    echo "$readme has no table markers" >&2
    exit 1
  fi
  {
    sed -n "1,/^$begin\$/p" "$readme"
    echo "Written by \`scripts/bench.sh --readme\` on $(date -u '+%Y-%m-%d %H:%M UTC'), pinned to cores $cpus."
    echo
    echo '```'
    cat "$out/bench-table.txt"
    echo '```'
    sed -n "/^$end\$/,\$p" "$readme"
  } >"$out/README.md.new"
  mv "$out/README.md.new" "$readme"
  [ -s "$out/cost-by-fields.png" ] && cp "$out/cost-by-fields.png" bench/cost-by-fields.png
  echo "table written into $readme"
fi
