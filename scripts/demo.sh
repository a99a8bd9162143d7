#!/usr/bin/env bash
# Builds the release configuration and runs the demo host on its built-in
# sample: the registered vocabulary, then every type through both forms.
# Arguments are passed on to the host.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target zelvane-host
exec build/release/host/zelvane-host "$@"
