#!/usr/bin/env bash
# A graph's waveform keeps its recording in swap files that no folder names:
# while zeq holds them open (a finished recording, and one still being
# written), its temporary folder shows none of them, and after a kill -9 or
# a SIGTERM the folder holds nothing of the run.
# Usage: swap_files_at_end_test.sh ZEQ
set -uo pipefail
. "$(dirname "$0")/support/script_checks.sh"
zeq=$(realpath "$1")
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir"
mkdir work

cat >graphs.mac <<'EOF'
[SPU SCOPE WAVE OUT Y]
frames=ASIGIN
frames SIG=$WAVE L=400
Y=frames.X1
[SPU ANALYSE WAVE OUT N]
ana=PVANA
ana SIG=$WAVE L=512
N=ana.N
[MACRO main #work #case]
LOAD SOUNDFILE '$#work/tone.wav' 16000 1 PCM16 wave /C
NEW TABLE tone 1
tone := EVAL 0.5 * Sin(Fill(64000, 0, 0.1))
NEW WAVE w 0_64000
SET w COPY tone
NEW DISPLAY d 'Swap files' 1
NEW GRAPH g 1 d 0
SET d ENABLED
IF '$#case' == 'recorded' THEN
  // Recorded to its end, then a zoom reads the files back.
  NEW SPU s SCOPE w /N
  SET g Y 0 s.Y Wave 1 64000 WHITE /A
  SET s RUN
  SET g XScale 0.2 0.6 /V
ELSE
  // PVANA never ends a run by itself: the set stays in write mode.
  NEW SPU s ANALYSE w
  SET g Y 0 s.N Wave 1 10000000 WHITE /A
  SET s RUN
END
WRITELOG 'graph: $RC'
MSG LOOP 500
WRITELOG ready
DO FOREVER
  MSG LOOP
END
EOF

# The swap files the process holds open: links into $1 to files no folder names.
open_swap_files() {
  local n=0 target
  for fd in /proc/"$pid"/fd/*; do
    target=$(readlink "$fd") || continue
    case $target in "$1"/zeq*.tmp" (deleted)") n=$((n + 1)) ;; esac
  done
  echo "$n"
}

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
# Qt's runtime folder (else one under TMPDIR) stays out of the folders checked.
mkdir -m 700 runtime
export XDG_RUNTIME_DIR=$dir/runtime
for case in recorded recording; do
  for signal in KILL TERM; do
    log=$case-$signal.log
    tmp=$dir/tmp-$case-$signal
    mkdir "$tmp"
    TMPDIR=$tmp TEMP=$tmp env --default-signal "$zeq" graphs.mac main "$dir/work" "$case" >"$log" 2>&1 &
    pid=$!
    if ! wait_for "$log" ready; then
      fail "$case: not ready: $(cat "$log")"
      kill -9 "$pid"
      wait "$pid" 2>/dev/null
      pid=
      continue
    fi
    grep -qx 'graph: 0' "$log" || fail "$case: $(cat "$log")"
    [ "$(open_swap_files "$tmp")" -ge 2 ] || fail "$case, $signal: no swap files open: $(ls -l /proc/"$pid"/fd)"
    [ -z "$(ls -A "$tmp")" ] || fail "$case, $signal: named while open: $(ls -A "$tmp")"
    kill -s "$signal" "$pid"
    for _ in $(seq 300); do
      grep -qs '^State:.[^Z]' "/proc/$pid/status" || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=
    [ -z "$(ls -A "$tmp")" ] || fail "$case, $signal: left behind: $(ls -A "$tmp")"
  done
done

[ "$failures" = 0 ] || exit 1
echo "all cases pass"
