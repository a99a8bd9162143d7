#!/usr/bin/env bash
# Builds and runs the tests: the release build and the sanitizer builds
# (AddressSanitizer with UndefinedBehaviorSanitizer, ThreadSanitizer), then a
# short fuzzing run and a smoke run of the benchmarks. Exits non-zero when
# anything fails.
#
#   scripts/test.sh [release|sanitize|tsan|fuzz|bench ...]   (default: all)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

all_steps=(release sanitize tsan fuzz bench)
steps=("$@")
[ ${#steps[@]} -eq 0 ] && steps=("${all_steps[@]}")
# A mistyped step stops the run before anything is built.
for step in "${steps[@]}"; do
  case " ${all_steps[*]} " in
    *" $step "*) ;;
    *) echo "scripts/test.sh: unknown step '$step': the steps are ${all_steps[*]}" >&2; exit 2 ;;
  esac
done

scripts/deps.sh || exit 1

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
  esac
done

echo "==== summary"
printf '%s\n' "${summary[@]}"
exit $failed
