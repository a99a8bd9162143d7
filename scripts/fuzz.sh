#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer), writes their seed corpus (the sample message
# of every registered type, in both forms, and two documents at the size
# limit) and, for each target in turn:
#  1. runs once every input kept under fuzz/regressions/<target>/ (inputs
#     that once made the target fail), and for zv_fuzz_bytes the documents
#     at the size limit, with room for the largest input;
#  2. fuzzes it from its seeds with inputs of at most 4 KiB: with room for a
#     16 MiB input every execution is several times slower, and no seed but
#     the size-limit ones needs more than about 1 KiB.
# Prints the progress of each run while it goes (elapsed time, executions,
# coverage and features, inputs/size of the corpus, from libFuzzer's status
# lines), and a summary at the end.
# Exits non-zero when a target fails to build, or crashes, leaks or times
# out on an input run once or while fuzzing (a target whose run-once inputs
# fail is not fuzzed); what made it fail while fuzzing is kept under
# <build>/fuzz-run/<target>/artifacts.
#
#   scripts/fuzz.sh SECONDS   fuzz every target for SECONDS each
#   scripts/fuzz.sh --smoke   fuzz every target for a short fixed time (CI)
#   scripts/fuzz.sh --help    print this usage
#
# ZV_FUZZ_BUILD_DIR builds elsewhere than the preset's build/fuzz; ZV_JOBS
# sets the build's parallel jobs (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  cat <<'EOF'
usage: scripts/fuzz.sh SECONDS | --smoke | --help
  SECONDS   fuzz every target for SECONDS each
  --smoke   fuzz every target for 30 seconds each (what CI runs)
  --help    print this and exit
Before fuzzing, each target runs once every input under
fuzz/regressions/<target>/ and zv_fuzz_bytes the documents at the size limit.
Environment: ZV_FUZZ_BUILD_DIR (build folder, default build/fuzz),
ZV_JOBS (parallel build jobs, default 4).
EOF
}
# A usage error: what was wrong, in one line.
usage_error() {
  echo "scripts/fuzz.sh: $1 (scripts/fuzz.sh --help says more)" >&2
  exit 2
}
[ $# -ge 1 ] || usage_error "wants SECONDS or --smoke"
[ $# -eq 1 ] || usage_error "wants one argument, SECONDS or --smoke, not $#: $*"
case "$1" in
  --help|-h) usage; exit 0 ;;
  --smoke) seconds=30 ;;
  -*) usage_error "unknown option $1" ;;
  *[!0-9]*|'') usage_error "SECONDS is a whole number of seconds, not '$1'" ;;
  *) seconds=$((10#$1)) ;;
esac
# libFuzzer reads a time of 0 as no limit.
[ "$seconds" -gt 0 ] || usage_error "SECONDS is at least 1, not $1"
jobs=${ZV_JOBS:-4}
targets=(zv_fuzz_bytes zv_fuzz_json)
# The largest seed is a sample message of about 1 KiB.
small_len=4096
# The largest document the library reads (16 MiB + 16 KiB) and one byte more,
# behind zv_fuzz_bytes's three leading bytes.
large_len=$((16 * 1024 * 1024 + 16 * 1024 + 4))
# A progress line about every tenth of a run, every 5 to 60 seconds.
interval=$((seconds / 10))
[ "$interval" -lt 5 ] && interval=5
[ "$interval" -gt 60 ] && interval=60

scripts/deps.sh

build=${ZV_FUZZ_BUILD_DIR:-build/fuzz}
mkdir -p "$build"
echo "---- building the fuzz preset in $build"
build_log=$build/fuzz-build.log
build_start=$SECONDS
if ! { if [ -n "${ZV_FUZZ_BUILD_DIR:-}" ]; then
         cmake --preset fuzz -B "$build" && cmake --build "$build" -j "$jobs"
       else
         cmake --preset fuzz && cmake --build --preset fuzz -j "$jobs"
       fi; } >"$build_log" 2>&1; then
  tail -n 40 "$build_log"
  echo "---- build FAILED: full log in $build_log"
  exit 1
fi
grep -E 'warning:' "$build_log" || true
echo "---- built in $((SECONDS - build_start)) s"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds/zv_fuzz_bytes" "$seeds/zv_fuzz_json" "$seeds/size-limit"
"$build/fuzz/zv_fuzz_corpus" "$seeds/zv_fuzz_bytes" "$seeds/zv_fuzz_json" "$seeds/size-limit"

# The value after KEY on a libFuzzer status line ("cov: 123" gives 123).
field() {  # line key
  awk -v key="$2" '{ for (i = 1; i < NF; i++) if ($i == key) { print $(i + 1); exit } }' <<<"$1"
}
# The last status line of a libFuzzer log ("#123  NEW  cov: ..."), or nothing.
last_status() {  # log
  grep -aE '^#[0-9]+[[:space:]].*cov:' "$1" | tail -n 1 || true
}
# The executions counted on a status line.
execs_of() {  # line
  sed -E 's/^#([0-9]+).*/\1/' <<<"$1"
}
# The value of a final statistic ("stat::average_exec_per_sec: 123"), or "-".
final_stat() {  # log name
  local v
  v=$(grep -a "^stat::$2:" "$1" | tail -n 1 | awk '{ print $2 }' || true)
  echo "${v:--}"
}
# What stopped a failed run, from its log.
failure_of() {  # log
  local line
  line=$(grep -aE '^zv-fuzz: |ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer)|runtime error:' "$1" |
         grep -av 'differences from libbson excused' | head -n 1 || true)
  line=$(sed -E 's/^==[0-9]+== ?//' <<<"$line")
  echo "${line:-exited abnormally}" | cut -c1-120
}

declare -a summary excuses
failed=0
# The fuzzer running in the background, stopped with the script.
fuzzing=
trap '[ -z "$fuzzing" ] || kill "$fuzzing" 2>/dev/null || true' EXIT

# Runs each input of the folders and files given once, each in a process of
# its own so that every failing input is named; prints one line, and a line
# for each input that failed. Returns non-zero when any failed.
replay() {  # target label log inputs...
  local target=$1 label=$2 log=$3
  shift 3
  local exe=$build/fuzz/$target
  local inputs=()
  local p f
  for p in "$@"; do
    if [ -d "$p" ]; then
      for f in "$p"/*; do [ -f "$f" ] && inputs+=("$f"); done
    elif [ -f "$p" ]; then
      inputs+=("$p")
    fi
  done
  if [ ${#inputs[@]} -eq 0 ]; then
    printf '%-14s %-12s no inputs\n' "$target" "$label"
    summary+=("$(printf '%-14s %-12s %6s %10s %8s %7s %7s %-13s %s' "$target" "$label" - 0 - - - - "ok (nothing to run)")")
    return 0
  fi
  local start=$SECONDS bad=0 first="" one="$log.one"
  : >"$log"
  for f in "${inputs[@]}"; do
    if "$exe" -max_len="$large_len" -timeout=60 -rss_limit_mb=4096 "$f" >"$one" 2>&1; then
      { echo "==== $f: ok"; cat "$one"; } >>"$log"
    else
      bad=$((bad + 1))
      { echo "==== $f: FAILED"; cat "$one"; } >>"$log"
      echo "$target $label: $f FAILED: $(failure_of "$one")"
      [ -n "$first" ] || { first=$f; tail -n 30 "$one"; }
    fi
  done
  rm -f "$one"
  local took=$((SECONDS - start)) result=ok
  if [ $bad -ne 0 ]; then
    failed=1
    result="FAILED: $bad of ${#inputs[@]} inputs"
    echo "---- $target $label FAILED: full log in $log; reproduce with: $exe $first"
  fi
  printf '%-14s %-12s %d inputs run once in %d s: %s\n' "$target" "$label" ${#inputs[@]} "$took" "$result"
  summary+=("$(printf '%-14s %-12s %5ds %10s %8s %7s %7s %-13s %s' "$target" "$label" "$took" ${#inputs[@]} - - - - "$result")")
  [ $bad -eq 0 ]
}

# Fuzzes the target for $seconds, printing its progress.
campaign() {  # target
  local target=$1
  local exe=$build/fuzz/$target
  local run=$build/fuzz-run/$target
  mkdir -p "$run/corpus" "$run/artifacts"
  echo "---- $target: fuzzing for $seconds s, inputs up to $small_len bytes"
  local start=$SECONDS next=$((SECONDS + interval)) status
  # New inputs go to the first directory; the seeds stay as written.
  "$exe" -max_total_time="$seconds" -max_len="$small_len" -timeout=10 -rss_limit_mb=4096 \
    -print_final_stats=1 -artifact_prefix="$run/artifacts/" \
    "$run/corpus" "$seeds/$target" >"$run/log" 2>&1 &
  local pid=$!
  fuzzing=$pid
  while kill -0 "$pid" 2>/dev/null; do
    sleep 1
    if [ "$SECONDS" -ge "$next" ] && kill -0 "$pid" 2>/dev/null; then
      next=$((next + interval))
      status=$(last_status "$run/log")
      if [ -n "$status" ]; then
        printf '%-14s %4d/%d s  %10s execs  cov %6s  ft %7s  corpus %s\n' "$target" \
          $((SECONDS - start)) "$seconds" "$(execs_of "$status")" "$(field "$status" cov:)" \
          "$(field "$status" ft:)" "$(field "$status" corp:)"
      else
        printf '%-14s %4d/%d s  loading the corpus\n' "$target" $((SECONDS - start)) "$seconds"
      fi
    fi
  done
  local rc=0
  wait "$pid" || rc=$?
  fuzzing=
  local took=$((SECONDS - start)) result=ok
  status=$(last_status "$run/log")
  local execs speed cov ft corp
  execs=$(final_stat "$run/log" number_of_executed_units)
  speed=$(final_stat "$run/log" average_exec_per_sec)
  if [ -n "$status" ]; then
    [ "$execs" = - ] && execs=$(execs_of "$status")
    cov=$(field "$status" cov:)
    ft=$(field "$status" ft:)
    corp=$(field "$status" corp:)
  fi
  if [ $rc -ne 0 ]; then
    failed=1
    result="FAILED: $(failure_of "$run/log")"
    tail -n 60 "$run/log"
    local unit
    unit=$(grep -a 'Test unit written to ' "$run/log" | tail -n 1 | sed 's/.*Test unit written to //' || true)
    echo "---- $target FAILED: full log in $run/log; reproduce with: $exe ${unit:-$run/artifacts/<file>}"
  fi
  local excused
  excused=$(grep -a 'differences from libbson excused' "$run/log" | tail -n 1 | sed 's/^zv-fuzz: //' || true)
  printf '%-14s done in %d s: %s execs, %s exec/s, cov %s, ft %s, corpus %s: %s\n' "$target" \
    "$took" "$execs" "$speed" "${cov:--}" "${ft:--}" "${corp:--}" "$result"
  if [ -n "$excused" ]; then
    echo "$target: $excused"
    excuses+=("$target: $excused")
  fi
  summary+=("$(printf '%-14s %-12s %5ds %10s %8s %7s %7s %-13s %s' "$target" fuzz "$took" "$execs" "$speed" \
    "${cov:--}" "${ft:--}" "${corp:--}" "$result")")
}

for target in "${targets[@]}"; do
  run=$build/fuzz-run/$target
  mkdir -p "$run"
  echo "---- $target: regression inputs"
  replayed=0
  replay "$target" regressions "$run/regressions.log" "fuzz/regressions/$target" || replayed=1
  if [ "$target" = zv_fuzz_bytes ]; then
    replay "$target" size-limit "$run/size-limit.log" "$seeds/size-limit" || replayed=1
  fi
  # Fuzzing would only find the known failure again.
  if [ $replayed -ne 0 ]; then
    summary+=("$(printf '%-14s %-12s %6s %10s %8s %7s %7s %-13s %s' "$target" fuzz - - - - - - "not run: a run-once input failed")")
    continue
  fi
  campaign "$target"
done

echo "---- fuzz summary"
printf '%-14s %-12s %6s %10s %8s %7s %7s %-13s %s\n' target run time execs exec/s cov ft corpus result
printf '%s\n' "${summary[@]}"
if [ ${#excuses[@]} -ne 0 ]; then
  printf '%s\n' "${excuses[@]}"
  echo "An excused difference: an input on which the library and libbson, the second BSON" \
       "implementation the target checks it against, disagree in one of the ways known and" \
       "confirmed from the input's bytes (fuzz/fuzz_support.cpp lists them): counted, not a failure."
fi
exit $failed
