#!/usr/bin/env bash
# Builds and runs the tests: the release build and the sanitizer builds
# (AddressSanitizer with UndefinedBehaviorSanitizer, ThreadSanitizer), then a
# short fuzzing run and a smoke run of the benchmarks. Exits non-zero when
# anything fails.
#
#   scripts/test.sh [release|sanitize|tsan|fuzz|bench ...]   (default: all)
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh || exit 1

steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=(release sanitize tsan fuzz bench)

declare -a summary
failed=0
record() {  # step, status
  summary+=("$(printf '%-10s %s' "$1" "$2")")
  [ "$2" = ok ] || failed=1
}

for step in "${steps[@]}"; do
  echo "==== $step"
  case "$step" in
    release|sanitize|tsan)
      if cmake --preset "$step" >/dev/null && cmake --build --preset "$step" &&
         ctest --preset "$step"; then
        record "$step" ok
      else
        record "$step" FAILED
      fi
      ;;
    fuzz|bench)
      if [ -x "scripts/$step.sh" ] && "scripts/$step.sh" --smoke; then
        record "$step" ok
      else
        record "$step" FAILED
      fi
      ;;
    *)
      record "$step" "unknown step"
      ;;
  esac
done

echo "==== summary"
printf '%s\n' "${summary[@]}"
exit $failed
