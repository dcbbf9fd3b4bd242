#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end zeq, with status 128 + the signal, while
# what the macro does would keep it running: a circuit that never ends (in
# the shell's thread and in its own), a program that SYSTEM waits for (which
# gets the signal too, while one started by SYSTEMX runs on), a statement
# that the macro debugger holds while a circuit runs and the loop-back
# records (it never runs), and, with
# "display", open graph windows under Xvfb, whose closing the end does not
# hold up, and a box or dialog that the macro waits for while it records,
# which closes as Escape would and leaves the sound file whole. Each case
# must end long before what it waits for would end.
# Usage: signal_end_test.sh ZEQ [display]
set -uo pipefail
. "$(dirname "$0")/support/script_checks.sh"
zeq=$(realpath "$1")
mode=${2:-}
dir=$(mktemp -d)
# What runs at any time: zeq, Xvfb, the programs zeq started. Each is
# forgotten as soon as it has ended, so that no process that took its id
# later is killed.
pid= xvfb= free= waited=
cleanup() {
  for p in $pid $xvfb $free $waited; do kill -9 "$p" 2>/dev/null; done
  rm -rf "$dir"
}
trap cleanup EXIT
cd "$dir"

# A program that writes its process id into the file $1, then sleeps long.
cat >sleeper.sh <<'EOF'
echo $$ >"$1.tmp" && mv "$1.tmp" "$1"
exec sleep 600
EOF

cat >ends.mac <<'EOF'
[SPU ANALYSE SIGNAME OUT N]
ana=PVANA
ana SIG=$SIGNAME L=512
N=ana.N
[MACRO circuit #dir #threading]
// PVANA never ends a run by itself.
LOAD SOUNDFILE '$#dir/tone.wav' 16000 1 PCM16 wave /C
NEW TABLE tone 1
tone := EVAL 0.5 * Sin(Fill(4000, 0, 0.39269908169872414))
NEW WAVE w 0_4000
SET w COPY tone
NEW SPU s ANALYSE w $#threading
WRITELOG 'new: $RC'
WRITELOG ready
SET s RUN
DO FOREVER
  MSG LOOP
END
[MACRO stopped #dir]
// Stopped in the debugger before the first statement of "held", while a
// circuit runs in its own thread and the loop-back pair records.
LOAD SOUNDFILE '$#dir/tone.wav' 16000 1 PCM16 wave /C
NEW TABLE tone 1
tone := EVAL 0.5 * Sin(Fill(4000, 0, 0.39269908169872414))
NEW WAVE w 0_4000
SET w COPY tone
NEW SPU s ANALYSE w
SET s RUN
LOAD SOUNDFILE '$#dir/held.wav' 8000 1 PCM16 wave /C
NEW WAVE r 0_$(EVAL 8000 * 600)
SET r DEVICE 1 1 /I
SET r RECORD 256 4
WRITELOG 'running: $RC $EMSG'
MSG DEBUG ON held
WRITELOG ready
held
[MACRO held]
WRITELOG 'went on'
[MACRO columns]
// A table of 300000 fields, made over and over from a matrix.
WRITELOG ready
DO FOREVER
  #r := EVAL VMRow(Trn(Fill(300000, 0, 1)), Trn(Fill(300000, 0, 1)))
END
[MACRO fir]
// A filter of 200001 taps run over a million samples: minutes of one statement.
WRITELOG ready
#y := EVAL FIR1(0.1, 0.2, 200001, Sin(Fill(1000000, 0, 0.1)))
WRITELOG 'went on: $RC'
[MACRO f0ac]
// A pitch floor of 0.1 Hz: the window's own correlation over 30 s takes minutes.
WRITELOG ready
#f := EVAL F0AC(Sin(Fill(960000, 0, 0.1)), 16000, 0, 0.1)
WRITELOG 'went on: $RC'
[SPU PITCH WAVENAME TABLENAME]
f0=F0AC
f0 WaveItem=$WAVENAME F0Table=$TABLENAME DeltaT=0 MinimumPitch=0.1 MaximumPitch=600 PeriodsPerWindow=3 MaxNCandidates=15 SilenceThreshold=0.03 VoicingThreshold=0.45 OctaveCost=0.01 OctaveJumpCost=0.35 VoicedUnvoicedCost=0.14
[MACRO f0ac_atom #dir #threading]
// The same analysis as the step of a circuit's F0AC atom.
LOAD SOUNDFILE '$#dir/long.wav' 16000 1 PCM16 wave /C
NEW TABLE x 1
x := EVAL 0.5 * Sin(Fill(960000, 0, 0.1))
NEW WAVE w 0_960000
SET w COPY x
NEW TABLE track 2
SET track DEFINE 0 NUMBER f0
SET track DEFINE 1 NUMBER position
NEW SPU p PITCH w track $#threading
WRITELOG 'new: $RC'
WRITELOG ready
SET p RUN 1
// A circuit of its own runs on: its end comes as a message.
MSG LOOP
WRITELOG 'went on: $RC'
[MACRO fields]
// A table of 300000 fields named by a repeat count, made over and over.
WRITELOG ready
DO FOREVER
  NEW TABLE w * Number:a:300000
END
[MACRO programs #dir]
x := SYSTEMX sh '$#dir/sleeper.sh' '$#dir/free.pid'
WRITELOG ready
x := SYSTEM sh '$#dir/sleeper.sh' '$#dir/waited.pid'
WRITELOG 'the macro went on: $x'
EOF

# Waits (at most 60 s) until the file exists.
wait_for_file() {
  for _ in $(seq 600); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# True while the process runs (a child that ended and was not waited for
# yet is no longer running).
running() { grep -qs '^State:.[^Z]' "/proc/$1/status"; }
# Sends the signal to the process and waits at most 30 s for its end;
# $status is then its exit status, or "running" when it still runs (it is
# then killed).
end_by() {
  kill -s "$1" "$2"
  for _ in $(seq 300); do
    running "$2" || break
    sleep 0.1
  done
  if running "$2"; then
    kill -9 "$2"
    wait "$2" 2>/dev/null
    status=running
  else
    wait "$2"
    status=$?
  fi
  pid=
}
# Starts zeq with the arguments, its log in $log, and waits for "ready".
start() {
  env --default-signal "$zeq" "$@" >"$log" 2>&1 &
  pid=$!
  wait_for "$log" ready || fail "$log: not ready: $(cat "$log")"
}

cat >boxes.mac <<'EOF'
[MACRO boxes #path #box]
// Records from the loop-back pair into a file while a display is open,
// then raises the program-check box or the print dialog and waits for it.
LOAD SOUNDFILE '$#path' 8000 2 PCM24 wave /C
NEW WAVE r 0_$(EVAL 8000 * 600)
SET r DEVICE 1 1 /I
SET r RECORD 256 4
NEW DISPLAY d 'Boxes' 1
NEW GRAPH g 1 d 0
SET d ENABLED
// The first block recorded.
MSG LOOP
WRITELOG 'ready'
IF '$#box' == 'check' THEN
  MSG DEBUG RTERROR On
  #x := EVAL 1 +
ELSE
  SET d Print
END
WRITELOG 'went on'
DO FOREVER
  MSG LOOP
END
EOF

# The sizes of a WAVE file with a 44-byte header: "RIFF-size data-size
# file-size"; whole when the header's sizes agree with the file's.
wave_sizes() {
  echo "$(od -An -tu4 -j4 -N4 "$1") $(od -An -tu4 -j40 -N4 "$1") $(stat -c %s "$1")"
}
whole_wave() {
  local riff data size
  read -r riff data size <<<"$(wave_sizes "$1")"
  [ "${data:-0}" -gt 0 ] && [ "$riff" = $((size - 8)) ] && [ "$data" = $((size - 44)) ]
}
# The title of the window a macro of boxes.mac opens.
box_title() { if [ "$1" = check ]; then echo Zeq; else echo Print; fi; }
# Waits (at most 60 s) until a window with the title is on the screen, not
# counting the master window (also "Zeq").
wait_for_window() {
  local id shown
  for _ in $(seq 300); do
    shown=0
    for id in $(xwininfo -root -tree | awk -v title="\"$1\":" '$2 == title { print $1 }'); do
      xwininfo -id "$id" | grep -q 'Map State: IsViewable' && shown=$((shown + 1))
    done
    [ "$shown" -gt "$([ "$1" = Zeq ] && echo 1 || echo 0)" ] && return 0
    sleep 0.2
  done
  return 1
}

if [ "$mode" = display ]; then
  command -v Xvfb >/dev/null && command -v xwininfo >/dev/null ||
    { echo "no Xvfb or xwininfo: the displays are not tried"; exit 77; }
  # A server of its own, on a display number it chooses.
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>xvfb.display 2>/dev/null &
  xvfb=$!
  wait_for_file xvfb.display || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(cat xvfb.display)
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
  # Twelve graphs, each of which asks the window thread to go at the end:
  # an end that held that thread would wait for every request to time out.
  {
    echo '[MACRO graphs]'
    echo "NEW DISPLAY d 'Graphs' 12"
    for i in $(seq 0 11); do echo "NEW GRAPH g$i 1 d $i"; done
    echo 'SET d ENABLED'
    echo 'WRITELOG ready'
    echo 'WHILE 1 == 1'
    echo '  MSG LOOP'
    echo 'END'
  } >graphs.mac
  for signal in TERM INT HUP; do
    log=graphs-$signal.log
    start graphs.mac graphs
    end_by "$signal" "$pid"
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "graphs, $signal: status $status: $(cat "$log")"
  done

  # A box or dialog that a shell waits for closes at the signal while a
  # recording runs: the program-check box and the print dialog. The box
  # must be on the screen before the signal.
  for box in check print; do
    for signal in TERM INT HUP; do
      log=$box-$signal.log
      rm -f "$box.wav"
      start boxes.mac boxes "$dir/$box.wav" "$box"
      wait_for_window "$(box_title "$box")" || fail "$box, $signal: no box on the screen: $(cat "$log")"
      end_by "$signal" "$pid"
      [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "$box, $signal: status $status: $(cat "$log")"
      grep -q 'went on' "$log" && fail "$box, $signal: the macro went on: $(cat "$log")"
      whole_wave "$box.wav" || fail "$box, $signal: $(wave_sizes "$box.wav")"
    done
  done
  kill "$xvfb"
  wait "$xvfb" 2>/dev/null
  xvfb=
  [ "$failures" = 0 ] || exit 1
  echo "all cases pass"
  exit 0
fi

export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

# A circuit that never ends: in the shell's thread (/N) and in its own.
for threading in /N ''; do
  for signal in TERM INT HUP; do
    log=circuit-$signal.log
    start ends.mac circuit "$dir" "$threading"
    grep -qx 'new: 0' "$log" || fail "circuit '$threading': $(cat "$log")"
    sleep 0.2  # into the run
    end_by "$signal" "$pid"
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "circuit '$threading', $signal: status $status"
  done
done

# The statement the debugger holds never runs after the signal.
for signal in TERM INT HUP; do
  log=stopped-$signal.log
  rm -f held.wav
  start ends.mac stopped "$dir"
  grep -qx 'running: 0 ' "$log" || fail "stopped: $(cat "$log")"
  sleep 0.5  # into the debugger's stop
  end_by "$signal" "$pid"
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "stopped, $signal: status $status"
  grep -q 'went on' "$log" && fail "stopped, $signal: the statement ran: $(cat "$log")"
done

# A statement that makes a table of a matrix of many columns: the end comes
# within seconds, not after the whole table (hours when each field's name
# was looked for among all before it; the bound leaves room for a
# sanitized build on busy cores).
log=columns.log
start ends.mac columns
sleep 1  # into the statement
started=$SECONDS
end_by TERM "$pid"
[ "$status" = 143 ] || fail "columns: status $status: $(cat "$log")"
[ $((SECONDS - started)) -le 20 ] || fail "columns: the end took $((SECONDS - started)) s"

# One statement that computes for minutes gives up within about a second of
# the signal, and nothing runs after it: FIR1, F0AC, and the F0AC atom's step
# in the shell's thread (/N) and in the circuit's own.
for case in fir f0ac "f0ac_atom $dir /N" "f0ac_atom $dir"; do
  log=long-$(echo "$case" | tr -cd 'a-z0-9_').log
  rm -f long.wav
  start ends.mac $case
  sleep 1  # into the statement
  started=$SECONDS
  end_by TERM "$pid"
  [ "$status" = 143 ] || fail "$case: status $status: $(cat "$log")"
  [ $((SECONDS - started)) -le 20 ] || fail "$case: the end took $((SECONDS - started)) s"
  grep -q 'went on' "$log" && fail "$case: the macro went on: $(cat "$log")"
done

# The same for a table whose fields a repeat count names (as long when each
# name was compared with all before it).
log=fields.log
start ends.mac fields
sleep 1
started=$SECONDS
end_by TERM "$pid"
[ "$status" = 143 ] || fail "fields: status $status: $(cat "$log")"
[ $((SECONDS - started)) -le 20 ] || fail "fields: the end took $((SECONDS - started)) s"

# A program SYSTEM waits for ends with zeq, and the macro ends with it; one
# SYSTEMX started runs on.
for signal in TERM INT HUP; do
  log=programs-$signal.log
  rm -f free.pid waited.pid
  start ends.mac programs "$dir"
  wait_for_file free.pid && wait_for_file waited.pid || fail "programs, $signal: not started"
  free=$(cat free.pid)
  waited=$(cat waited.pid)
  end_by "$signal" "$pid"
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "programs, $signal: status $status"
  grep -q 'went on' "$log" && fail "programs, $signal: $(cat "$log")"
  if running "$waited"; then
    fail "programs, $signal: the program waited for runs on"
    kill -9 "$waited"
  fi
  waited=
  running "$free" || fail "programs, $signal: the program not waited for has ended"
  kill -9 "$free"
  free=
done

[ "$failures" = 0 ] || exit 1
echo "all cases pass"
