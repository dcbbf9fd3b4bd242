#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit and macro tests).
# Fails as well when the run leaves new files in the tree: tests write only in
# temporary folders.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
untracked() { git ls-files --others --exclude-standard | sort; }
before=$(untracked)
status=0
# The DDE and automation tests talk over a session bus of the run's own.
bus=()
command -v dbus-run-session >/dev/null && bus=(dbus-run-session --)
# The tests' own fonts (CTest names them too): what they measure of text
# does not hang on the machine's.
(cd build && QT_QPA_PLATFORM=offscreen FONTCONFIG_FILE="$PWD/fontconfig/test_fonts.conf" "${bus[@]}" \
  ctest --output-on-failure -j "$(nproc)" "$@") || status=$?
new_files=$(comm -13 <(echo "$before") <(untracked))
if [ -n "$new_files" ]; then
  echo "The test run left new files in the tree:" >&2
  echo "$new_files" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
