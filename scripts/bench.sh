#!/usr/bin/env bash
# Builds the benchmarks (preset "bench": g++, Release) and runs them, pinned
# to a set of cores: the library against hand-written code for the same
# messages, side by side in one run, then one table of ratios from that run.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
usage: scripts/bench.sh [--smoke | --readme | --profile REGEX | --help] [FLAGS...]

  (no mode)          full run: in several processes, each with its heap moved,
                     interleaved repetitions; the table of ratios with each
                     goal met or missed (the medians of the processes), the
                     instructions of every timed loop (callgrind), the plot of
                     cost against fields
  --readme           the same, then the table and the plot written into
                     bench/README.md and bench/cost-by-fields.png
  --smoke            what CI runs: checks that every benchmark runs and that
                     every baseline passes its set-up checks (the library's
                     exact bytes, read back; the floor's of every type), each
                     benchmark once and briefly, in two processes, a few of
                     them counted under callgrind; judges no goal, draws no plot
  --profile REGEX    the benchmarks REGEX matches, profiled: perf where the
                     CPU's counters are there, else valgrind's callgrind; the
                     costliest functions in build/bench/profile.txt
  --help             this text, and nothing else
  FLAGS              more Google Benchmark flags, as --benchmark_NAME=VALUE:
                     filter, min_time, min_warmup_time, repetitions,
                     enable_random_interleaving, report_aggregates_only,
                     display_aggregates_only, time_unit, counters_tabular

ZV_BENCH_CPUS picks the cores (a taskset list within the ones this process
may use, at least 8 for the thread rows to be judged); by default the last 8
of those. ZV_BENCH_PROCESSES sets the timing processes of a full run (5).
Everything lands in build/bench/: the console output (bench-output.txt), the
table (bench-table.txt), the cost of every type (types.tsv), every type
against the floor (floor.tsv), the three messages' costs (messages.tsv) and
the plot (cost-by-fields.png).
EOF
}

# A usage error: what was wrong, in one line.
refuse() {
  echo "scripts/bench.sh: $*; see scripts/bench.sh --help" >&2
  exit 2
}

mode=full
filter=
extra=()
known_flags=" filter min_time min_warmup_time repetitions enable_random_interleaving report_aggregates_only display_aggregates_only time_unit counters_tabular "
while [ $# -gt 0 ]; do
  case "$1" in
    -h|--help) usage; exit 0 ;;
    --smoke|--readme|--profile)
      [ $mode = full ] || refuse "one mode at a time: $1 after --$mode"
      mode=${1#--}
      if [ $mode = profile ]; then
        [ $# -ge 2 ] && [ -n "$2" ] && [ "${2#--}" = "$2" ] || refuse "--profile wants a benchmark regex"
        filter=$2
        shift
      fi
      shift ;;
    --benchmark_*=?*)
      name=${1%%=*}
      name=${name#--benchmark_}
      case "$known_flags" in
        *" $name "*) extra+=("$1") ;;
        *) refuse "no such benchmark flag: ${1%%=*}" ;;
      esac
      shift ;;
    --benchmark_*) refuse "$1 wants a value: ${1%%=*}=VALUE" ;;
    *) refuse "unknown argument: $1" ;;
  esac
done

# The CPUs this process may use (its affinity mask, whatever the machine
# has), one number a line.
expand() {
  local part first last c
  local -a parts
  IFS=, read -ra parts <<<"$1"
  for part in "${parts[@]}"; do
    if [[ $part =~ ^([0-9]+)-([0-9]+)$ ]]; then
      first=${BASH_REMATCH[1]} last=${BASH_REMATCH[2]}
      for ((c = first; c <= last; c++)); do echo "$c"; done
    elif [[ $part =~ ^[0-9]+$ ]]; then
      echo "$part"
    else
      return 1
    fi
  done
}
allowed_list=$(taskset -cp $$ | sed 's/.*: *//')
mapfile -t allowed < <(expand "$allowed_list")
if [ -n "${ZV_BENCH_CPUS:-}" ]; then
  picked=$(expand "$ZV_BENCH_CPUS") && [ -n "$picked" ] ||
    refuse "ZV_BENCH_CPUS=$ZV_BENCH_CPUS is no CPU list (like 4-11 or 0,2,4)"
  for c in $picked; do
    ok=no
    for a in "${allowed[@]}"; do [ "$a" = "$c" ] && ok=yes; done
    [ $ok = yes ] ||
      refuse "ZV_BENCH_CPUS=$ZV_BENCH_CPUS holds CPU $c, outside the ones allowed ($allowed_list)"
  done
  cpus=$ZV_BENCH_CPUS
else
  n=${#allowed[@]}
  from=$((n > 8 ? n - 8 : 0))
  cpus=$(printf '%s\n' "${allowed[@]:$from}" | paste -sd, -)
fi
processes=${ZV_BENCH_PROCESSES:-5}
[[ $processes =~ ^[1-9][0-9]*$ ]] || refuse "ZV_BENCH_PROCESSES=$processes is no count of processes"

# valgrind counts the instructions of the timed loops; its header is compiled
# in, so it comes before the build.
scripts/deps.sh valgrind
cmake --preset bench >/dev/null
cmake --build --preset bench -j6

out=build/bench
bin=$out/bench/zv_bench

if [ $mode = profile ]; then
  # Each benchmark the regex matches, on its own and a fixed number of times,
  # so that the instructions divide into a count per operation. Only the timed
  # loops count: callgrind collects inside the benchmark runner, not the
  # set-up that checks the baselines; zv_bench has no counting allocator.
  iterations=${ZV_PROFILE_ITERATIONS:-20000}
  names=$("$bin" --zv_quick --zv_no_heap "--benchmark_filter=$filter" --benchmark_list_tests=true "${extra[@]}")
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
    run=("$bin" --zv_iterations="$iterations" --zv_no_heap "--benchmark_filter=^$name(/iterations:[0-9]+)?\$" "${extra[@]}")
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
  # Two processes, so that their medians are made; a few rows counted, so
  # that the counts are.
  flags=(--zv_quick --benchmark_min_time=0.001 --zv_processes=2
         "--zv_count=^encode_named/[^/]*/(library|floor)")
else
  # In several processes, each with its heap moved: where a block lies moves
  # a time by as much as a library's whole excess, so no one place may
  # decide. In each, interleaved repetitions: whatever else runs on the
  # machine falls on every side alike, and each process takes the fastest
  # repetition of each benchmark; the table takes the median of the
  # processes. Many short repetitions rather than a few long: on a shared
  # machine the quiet moments are short.
  flags=(--zv_processes="$processes" --zv_count
         --benchmark_min_time=0.05 --benchmark_repetitions=4
         --benchmark_enable_random_interleaving=true
         --benchmark_report_aggregates_only=true
         "--zv_types_out=$out/types.tsv" "--zv_floor_out=$out/floor.tsv"
         "--zv_messages_out=$out/messages.tsv")
fi
echo "pinned to cores $cpus"
taskset -c "$cpus" "$bin" "${flags[@]}" "${extra[@]}" | tee "$out/bench-output.txt"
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
library=$(sed -n 's/^library: *//p' "$out/bench-table.txt")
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
set multiplot layout 1,2 title "ns per message against fields, a full sample of every type (points) and the three benchmarked messages\nthe library $library; $machine; $compiler; $when" font ',11'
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
    echo "- library: $library"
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
