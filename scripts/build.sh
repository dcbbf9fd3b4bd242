#!/usr/bin/env bash
# Configures (once) and builds the project into build/: everything, or only
# the given targets (run.sh builds just the program).
set -euo pipefail
cd "$(dirname "$0")/.."
# A package installed since the last configuration (a benchmark peer such as
# FFTW, see install-peers.sh) is found only by configuring again; searches
# that failed before are repeated then.
stamp=build/CMakeFiles/configured.stamp
if [ ! -f build/build.ninja ] || [ ! -f "$stamp" ] || [ /var/lib/dpkg/status -nt "$stamp" ]; then
  cmake -S . -B build -G Ninja
  touch "$stamp"
fi
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake --build build "${targets[@]}"
