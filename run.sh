#!/usr/bin/env bash
# Installs what is missing, builds, and runs zeq: on the bundled demo, or on
# the given arguments (a macro file, then optionally a macro name and its arguments).
set -euo pipefail
# The macro file is named from the caller's folder.
if [ $# -gt 0 ] && [ -e "$1" ]; then
  set -- "$(realpath "$1")" "${@:2}"
fi
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
if [ $# -eq 0 ]; then
  set -- "$PWD/tests/demo/demo.mac"
fi
exec build/app/zeq "$@"
