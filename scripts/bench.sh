#!/usr/bin/env bash
# Builds the benchmarks (preset "bench": g++, Release) and runs them, pinned
# to a set of cores: the library against hand-written code for the same
# messages, side by side in one run, then one table of ratios from that run.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
usage: scripts/bench.sh [--smoke | --readme | --profile REGEX | --help] [FLAGS...]

  (no mode)          full run: interleaved repetitions, the table of ratios
                     with each goal met or missed, the plot of cost against
                     fields
  --readme           the same, then the table and the plot written into
                     bench/README.md and bench/cost-by-fields.png
  --smoke            what CI runs: checks that every benchmark runs and that
                     every baseline passes its set-up checks (the library's
                     exact bytes, read back), each benchmark once and briefly;
                     judges no goal, draws no plot
  --profile REGEX    the benchmarks REGEX matches, profiled: perf where the
                     CPU's counters are there, else valgrind's callgrind; the
                     costliest functions in build/bench/profile.txt
  --help             this text, and nothing else
  FLAGS              more Google Benchmark flags, e.g. --benchmark_filter=encode

ZV_BENCH_CPUS picks the cores (a taskset list, at least 8 for the thread rows);
by default the last 8. Everything lands in build/bench/: the console output
(bench-output.txt), the table (bench-table.txt), the cost of every type
(types.tsv), the three messages' costs (messages.tsv) and the plot
(cost-by-fields.png).
EOF
}

mode=full
case "${1:-}" in
  -h|--help) usage; exit 0 ;;
  --smoke) mode=smoke; shift ;;
  --readme) mode=readme; shift ;;
  --profile)
    [ $# -ge 2 ] || { echo "--profile wants a benchmark regex" >&2; usage >&2; exit 2; }
    mode=profile; filter=$2; shift 2 ;;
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
  # Each benchmark the regex matches, on its own and a fixed number of times,
  # so that the instructions divide into a count per operation. Only the timed
  # loops count: callgrind collects inside the benchmark runner, not the
  # set-up that checks the baselines; zv_bench has no counting allocator.
  iterations=${ZV_PROFILE_ITERATIONS:-20000}
  names=$("$bin" --zv_quick --zv_no_heap "--benchmark_filter=$filter" --benchmark_list_tests=true "$@")
  [ -n "$names" ] || { echo "no benchmark matches $filter" >&2; exit 1; }
  # Template arguments folded away, or one name fills the screen.
  shorten() {
    c++filt --no-recurse-limit |
      perl -pe 's/<(\w{1,12})>/\x02$1\x03/g; 1 while s/<[^<>]*>/\x01/g;
                s/\x01/<>/g; s/\x02/</g; s/\x03/>/g; s/\(anonymous namespace\)::/~/g'
  }
  counters=no
  perf stat -e instructions true 2>&1 | grep -q '[0-9][0-9,]* *instructions' && counters=yes
  : >"$out/profile.txt"
  for name in $names; do
    run=("$bin" --zv_iterations="$iterations" --zv_no_heap "--benchmark_filter=^$name(/iterations:[0-9]+)?\$" "$@")
    safe=${name//\//_}
    if [ $counters = yes ]; then
      taskset -c "$cpus" perf stat -x, -e instructions -o "$out/perf-$safe.stat" -- "${run[@]}" >/dev/null
      total=$(awk -F, '/instructions/ {print $1}' "$out/perf-$safe.stat")
      taskset -c "$cpus" perf record -q -g -o "$out/perf-$safe.data" -- "${run[@]}" >/dev/null 2>&1
      top=$(perf report -i "$out/perf-$safe.data" --stdio --no-children --percent-limit 2 2>/dev/null |
            grep -E '^ +[0-9.]+%' | shorten | head -15)
      what="instructions per operation, the whole process (perf)"
    else
      valgrind --tool=callgrind --callgrind-out-file="$out/callgrind-$safe.out" \
        --toggle-collect='*LambdaBenchmark*' "${run[@]}" >/dev/null 2>&1
      total=$(callgrind_annotate "$out/callgrind-$safe.out" | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}')
      top=$(callgrind_annotate --threshold=95 "$out/callgrind-$safe.out" | sed -n '/file:function/,$p' |
            sed -n '3,$p' | grep -E '^ *[0-9,]+ ' | sed -E 's/ \[[^]]*\]$//; s/ \?\?\?:/ /' | shorten | head -15)
      what="instructions per operation inside the timed loop (callgrind)"
    fi
    {
      echo "== $name: $((total / iterations)) $what"
      echo "$top" | cut -c1-150
      echo
    } | tee -a "$out/profile.txt"
  done
  exit 0
fi

if [ $mode = smoke ]; then
  flags=(--zv_quick --benchmark_min_time=0.001)
else
  # Interleaved repetitions: whatever else runs on the machine falls on every
  # side alike, and the table takes the fastest repetition of each. Many short
  # ones rather than a few long: on a shared machine the quiet moments are
  # short.
  flags=(--benchmark_min_time=0.1 --benchmark_repetitions=15
         --benchmark_enable_random_interleaving=true
         --benchmark_report_aggregates_only=true
         "--zv_types_out=$out/types.tsv" "--zv_messages_out=$out/messages.tsv")
fi
echo "pinned to cores $cpus"
taskset -c "$cpus" "$bin" "${flags[@]}" "$@" | tee "$out/bench-output.txt"
sed -n '/^== Library against hand-written code/,$p' "$out/bench-output.txt" >"$out/bench-table.txt"

if [ $mode = smoke ]; then
  # What the output and the executables must not hold: colour codes in a log,
  # a verdict on goals from runs this brief, a counting allocator in the
  # executable that times.
  faults=()
  grep -q $'\x1b\\[' "$out/bench-output.txt" && faults+=("colour codes in output that is no terminal")
  grep -q 'goal(s) missed' "$out/bench-output.txt" && faults+=("goals judged from a smoke run")
  nm -D --defined-only "$bin" | grep -qwE 'malloc|_Znwm' &&
    faults+=("$bin replaces the allocator: its timed loops would count heap blocks")
  if [ ${#faults[@]} -ne 0 ]; then
    printf 'smoke run: %s\n' "${faults[@]}" >&2
    exit 1
  fi
  echo "smoke run: every benchmark ran and every baseline passed its set-up checks;" \
       "its times are too brief to judge a goal by"
  exit 0
fi

machine=$(sed -n 's/^machine: *//p' "$out/bench-table.txt")
compiler=$(sed -n 's/^compiler: *//p' "$out/bench-table.txt" | sed 's/, build type.*//')
when=$(date -u '+%Y-%m-%d %H:%M UTC')

# The plot: ns per message of every type against its field count, encode and
# decode side by side, with the three benchmarked messages' library, hand and
# libbson figures.
if ! command -v gnuplot >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends gnuplot-nox
fi
if [ -s "$out/types.tsv" ] && [ -s "$out/messages.tsv" ]; then
  gnuplot <<EOF
set terminal pngcairo size 1400,720 font ',10'
set output '$out/cost-by-fields.png'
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
line(name, a, b) = sprintf('%s, least squares: %.1f ns + %.2f ns/field', name, a, b)
set multiplot layout 1,2 title "ns per message against fields, a full sample of every type (points) and the three benchmarked messages\n$machine; $compiler; $when" font ',11'
set xlabel 'fields (an account record counted with its four texts)'
set ylabel 'ns per message (log scale)'
set logscale y
set grid
set key bottom right box opaque
set xrange [0:50]
set title 'encode'
plot '$out/types.tsv' using 3:4 with points pt 7 ps 0.6 lc 1 title 'library, named', \
     en(x) with lines lw 2 lc 1 title line('named', a1, b1), \
     '' using 3:5 with points pt 5 ps 0.6 lc 2 title 'library, compact', \
     ec(x) with lines lw 2 lc 2 title line('compact', a2, b2), \
     '$out/messages.tsv' using 2:3 with points pt 13 ps 2 lc 1 title 'library, named, benchmarked messages', \
     '' using 2:4 with points pt 6 ps 2 lw 2 lc 1 title 'hand, named', \
     '' using 2:5 with points pt 8 ps 2 lw 2 lc 1 title 'libbson, named', \
     '' using 2:6 with points pt 13 ps 2 lc 2 title 'library, compact, benchmarked messages', \
     '' using 2:7 with points pt 6 ps 2 lw 2 lc 2 title 'hand, compact', \
     '' using 2:8 with points pt 8 ps 2 lw 2 lc 2 title 'libbson, compact'
set title 'decode'
plot '$out/types.tsv' using 3:6 with points pt 7 ps 0.6 lc 3 title 'library, named', \
     dn(x) with lines lw 2 lc 3 title line('named', a3, b3), \
     '' using 3:7 with points pt 5 ps 0.6 lc 4 title 'library, compact', \
     dc(x) with lines lw 2 lc 4 title line('compact', a4, b4), \
     '$out/messages.tsv' using 2:9 with points pt 13 ps 2 lc 3 title 'library, named, benchmarked messages', \
     '' using 2:10 with points pt 6 ps 2 lw 2 lc 3 title 'hand, named', \
     '' using 2:11 with points pt 8 ps 2 lw 2 lc 3 title 'libbson, named', \
     '' using 2:12 with points pt 13 ps 2 lc 4 title 'library, compact, benchmarked messages', \
     '' using 2:13 with points pt 6 ps 2 lw 2 lc 4 title 'hand, compact', \
     '' using 2:14 with points pt 8 ps 2 lw 2 lc 4 title 'libbson, compact'
unset multiplot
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
    echo "Written by \`scripts/bench.sh --readme\` on $when."
    echo
    echo "- machine: $machine; the run pinned to cores $cpus"
    echo "- compiler: $compiler, the \`bench\` preset (Release)"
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
