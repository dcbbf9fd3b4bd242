#!/usr/bin/env bash
# Installs what is missing, builds, and runs zeq from the caller's folder: on
# the bundled demo, or on the given arguments (a macro file, then optionally a
# macro name and its arguments). Installation and build output goes to standard
# error, so that standard output holds the macro's log only.
set -euo pipefail
repo="$(cd "$(dirname "$0")" && pwd)"
{
  "$repo/scripts/install-deps.sh"
  "$repo/scripts/build.sh" zeq
} >&2
if [ $# -eq 0 ]; then
  set -- "$repo/tests/demo/demo.mac"
fi
exec "$repo/build/app/zeq" "$@"
