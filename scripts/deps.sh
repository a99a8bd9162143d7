#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the scripts need,
# and those named as its arguments (what one script needs alone), where they
# are missing: as root, or through sudo. A user with neither is told the
# command to have root run.
#
#   scripts/deps.sh [PACKAGE...]
set -euo pipefail

# make is the plain configure's generator, ninja the presets'; gnuplot draws
# the benchmarks' plot.
packages=(
  g++ clang libclang-rt-14-dev cmake ninja-build make pkg-config
  nlohmann-json3-dev
  libmongoclient-dev libboost-dev liblua5.1-0-dev
  libgtest-dev googletest libbenchmark-dev libbson-dev
  gnuplot-nox clang-format
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "scripts/deps.sh: installing packages needs root or sudo, and there is no sudo: as root, run" \
      "apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
