#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer), writes their seed corpus (the sample message
# of every registered type, in both forms, and one document exactly at the size
# limit) and fuzzes each target in turn.
# Exits non-zero when a target crashes, leaks, times out or fails to build;
# what made it fail is kept under <build>/fuzz-run/<target>/artifacts.
#
#   scripts/fuzz.sh SECONDS   fuzz every target for SECONDS each
#   scripts/fuzz.sh --smoke   fuzz every target for a short fixed time (CI)
#
# ZV_FUZZ_BUILD_DIR builds elsewhere than the preset's build/fuzz; ZV_JOBS
# sets the build's parallel jobs (default 4).
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { echo "usage: scripts/fuzz.sh SECONDS | --smoke" >&2; exit 2; }
[ $# -eq 1 ] || usage
case "$1" in
  --smoke) seconds=30 ;;
  *[!0-9]*|'') usage ;;
  *) seconds=$1 ;;
esac
jobs=${ZV_JOBS:-4}
# Inputs may reach the largest document the library reads (16 MiB + 16 KiB)
# behind zv_fuzz_bytes's three leading bytes; a seed sits exactly there.
max_len=$((16 * 1024 * 1024 + 16 * 1024 + 3))

scripts/deps.sh

if [ -n "${ZV_FUZZ_BUILD_DIR:-}" ]; then
  build=$ZV_FUZZ_BUILD_DIR
  cmake --preset fuzz -B "$build" >/dev/null
  cmake --build "$build" -j "$jobs"
else
  build=build/fuzz
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds/zv_fuzz_bytes" "$seeds/zv_fuzz_json"
"$build/fuzz/zv_fuzz_corpus" "$seeds/zv_fuzz_bytes" "$seeds/zv_fuzz_json"

failed=0
for target in zv_fuzz_bytes zv_fuzz_json; do
  exe=$build/fuzz/$target
  run=$build/fuzz-run/$target
  mkdir -p "$run/corpus" "$run/artifacts"
  echo "---- $target: $seconds s"
  # New inputs go to the first directory; the seeds stay as written.
  if "$exe" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=4096 \
       -print_final_stats=1 \
       -artifact_prefix="$run/artifacts/" "$run/corpus" "$seeds/$target" >"$run/log" 2>&1; then
    tail -n 6 "$run/log"
  else
    failed=1
    tail -n 60 "$run/log"
    echo "---- $target FAILED: full log in $run/log; reproduce with: $exe $run/artifacts/<file>"
  fi
done

exit $failed
