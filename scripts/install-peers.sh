#!/usr/bin/env bash
# Installs the Debian packages the benchmarks compare against, skipping those
# present. The benchmarks run without them and print a ratio only when the
# peer is there; neither the tests nor CI call this script.
set -euo pipefail
exec "$(dirname "$0")/install-packages.sh" tcl praat python3-numpy python3-scipy python3-sklearn sox libfftw3-dev
