#!/usr/bin/env bash
# The scripts, each run from a copy of scripts/ in a tree of its own, with
# stand-ins on PATH for the package tools, the build and the fuzz targets
# (each logs its call), so that nothing is installed, built or fuzzed: what
# deps.sh installs and how it gets root, the usage errors of test.sh,
# fuzz.sh and bench.sh, and fuzz.sh's summary.
#
#   tests/package/scripts_test.sh SOURCE_DIR WORK_DIR
set -uo pipefail
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work/tree/scripts" "$work/tree/fuzz/regressions" "$work/fakes" "$work/system"
cp "$source_dir"/scripts/*.sh "$work/tree/scripts/"
calls=$work/calls

# The system's programs but those stood in for, and sudo, which a case adds.
for f in /usr/bin/* /bin/*; do
  name=${f##*/}
  case $name in sudo|id|apt-get|dpkg-query|cmake|ctest) continue ;; esac
  [ -e "$work/system/$name" ] || ln -s "$f" "$work/system/$name"
done
# ZV_FAKE_UID: what id -u says; ZV_FAKE_MISSING: "all" or "none" packages
# missing.
fake() {  # name body
  printf '#!/bin/bash\necho "%s $*" >>"%s"\n%s\n' "$1" "$calls" "$2" >"$work/fakes/$1"
  chmod +x "$work/fakes/$1"
}
# shellcheck disable=SC2016  # expanded by the stand-in, when it runs
fake id 'echo "$ZV_FAKE_UID"'
# shellcheck disable=SC2016
fake dpkg-query '[ "$ZV_FAKE_MISSING" = all ] || echo "install ok installed"'
fake apt-get 'exit 0'
fake cmake 'exit 0'
fake ctest 'exit 0'
mkdir -p "$work/with-sudo"
printf '#!/bin/bash\necho "sudo $*" >>"%s"\nexec "$@"\n' "$calls" >"$work/with-sudo/sudo"
chmod +x "$work/with-sudo/sudo"

failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# Runs a script of the tree with the stand-ins: sudo "yes" or "no", the rest
# its arguments. Leaves rc, out, err and what was called.
run() {  # sudo script args...
  local path=$work/fakes:$work/system
  [ "$1" = yes ] && path=$work/with-sudo:$path
  : >"$calls"
  PATH=$path "$work/tree/scripts/$2" "${@:3}" >"$work/out" 2>"$work/err"
  rc=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
  called=$(cat "$calls")
}

# deps.sh. The packages that hold the programs a fresh machine lacks for the
# README's commands and the scripts: make for the plain configure (CMake's
# default generator), ninja for the presets, the compilers, pkg-config for
# the tests and a consumer without CMake, gnuplot for the benchmarks' plot,
# clang-format for the check of the tree's format.
needed="make ninja-build cmake g++ clang pkg-config gnuplot-nox clang-format"
# A script's own package (valgrind, for bench.sh) is an argument: installed
# with the others, and named in the command for root.
#  uid   sudo  missing  rc  installs through  arguments
cases=(
  "0     no    none     0   -                 "
  "0     no    all      0   apt-get           "
  "0     no    all      0   apt-get           valgrind"
  "1000  yes   all      0   sudo              "
  "1000  yes   all      0   sudo              valgrind"
  "1000  no    all      1   -                 "
  "1000  no    all      1   -                 valgrind"
  "1000  no    none     0   -                 valgrind"
)
for row in "${cases[@]}"; do
  read -r uid sudo missing want_rc through args <<<"$row"
  what="deps.sh $args as uid $uid, sudo $sudo, $missing missing"
  # shellcheck disable=SC2086
  ZV_FAKE_UID=$uid ZV_FAKE_MISSING=$missing run "$sudo" deps.sh $args
  [ "$rc" -eq "$want_rc" ] || fail "$what: exit $rc, not $want_rc: $err"
  install=$(grep 'apt-get install' <<<"$called" || true)
  case $through in
    -)
      [ -z "$install" ] || fail "$what: apt-get was called: $install" ;;
    apt-get)
      grep -q '^sudo' <<<"$called" && fail "$what: root went through sudo"
      for p in $needed $args; do
        grep -qw -- "$p" <<<"$install" || fail "$what: $p is not installed: $install"
      done ;;
    sudo)
      grep -q '^sudo apt-get install' <<<"$called" || fail "$what: no install through sudo: $called"
      for p in $args; do
        grep -qw -- "$p" <<<"$install" || fail "$what: $p is not installed: $install"
      done ;;
  esac
  if [ "$want_rc" -ne 0 ]; then
    # One line, saying what to run as root instead.
    [ "$(wc -l <<<"$err")" -eq 1 ] || fail "$what: not one line: $err"
    if ! grep -q 'root' <<<"$err" || ! grep -q 'apt-get install .*make' <<<"$err"; then
      fail "$what: says no command to run as root: $err"
    fi
    for p in $args; do
      grep -qw -- "$p" <<<"$err" || fail "$what: the command for root lacks $p: $err"
    done
  fi
done

# Usage errors: exit 2 with one line saying what was wrong, before anything
# is installed or built.
#  script   pattern the line matches    arguments
cases=(
  "test.sh  unknown.step.'relase'       relase"
  "test.sh  unknown.step.'fuzzz'        release fuzzz"
  "fuzz.sh  wants.SECONDS               "
  "fuzz.sh  one.argument                10 20"
  "fuzz.sh  not.'ten'                   ten"
  "fuzz.sh  not.'1.5'                   1.5"
  "fuzz.sh  at.least.1                  0"
  "fuzz.sh  at.least.1                  000"
  "fuzz.sh  unknown.option.--smok       --smok"
  "bench.sh one.mode.at.a.time          --smoke --readme"
  "bench.sh wants.a.benchmark.regex     --profile"
  "bench.sh no.such.benchmark.flag      --benchmark_foo=1"
  "bench.sh wants.a.value               --benchmark_filter"
  "bench.sh unknown.argument            x"
)
for row in "${cases[@]}"; do
  read -r script pattern args <<<"$row"
  # shellcheck disable=SC2086
  ZV_FAKE_UID=0 ZV_FAKE_MISSING=all run no "$script" $args
  what="$script $args"
  [ "$rc" -eq 2 ] || fail "$what: exit $rc, not 2"
  [ -z "$called" ] || fail "$what: ran on: $called"
  if [ -n "$out" ] || [ "$(wc -l <<<"$err")" -ne 1 ] || ! grep -q -- "$pattern" <<<"$err"; then
    fail "$what: not one line matching $pattern: $out$err"
  fi
done

# fuzz.sh's summary says what an excused difference is, where a target
# excused some. The targets stand in: they log libFuzzer's lines, one of them
# a difference from libbson excused.
build=$work/fuzz-build
mkdir -p "$build/fuzz"
for target in zv_fuzz_bytes zv_fuzz_json zv_fuzz_corpus; do
  line=""
  [ $target = zv_fuzz_bytes ] && line='echo "zv-fuzz: differences from libbson excused: boolean byte above 1 3" >&2'
  printf '#!/bin/bash\necho "#100\tDONE   cov: 11 ft: 13 corp: 4/120b exec/s: 100 rss: 31Mb"\n%s\n' \
    "$line" >"$build/fuzz/$target"
  chmod +x "$build/fuzz/$target"
done
ZV_FUZZ_BUILD_DIR=$build ZV_FAKE_UID=0 ZV_FAKE_MISSING=none run no fuzz.sh 1
summary=$(sed -n '/^---- fuzz summary/,$p' <<<"$out")
[ "$rc" -eq 0 ] || fail "fuzz.sh 1: exit $rc: $out$err"
grep -q '^zv_fuzz_bytes: differences from libbson excused: boolean byte above 1 3$' <<<"$summary" ||
  fail "fuzz.sh 1: the summary holds no count of differences excused: $summary"
grep -q '^An excused difference: .*libbson.*not a failure' <<<"$summary" ||
  fail "fuzz.sh 1: the summary does not say what an excused difference is: $summary"

if [ $failures -ne 0 ]; then
  echo "$failures failed"
  exit 1
fi
echo "scripts: every case passed"
