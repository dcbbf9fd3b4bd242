#!/usr/bin/env bash
# WAVE files that zeq writes end readable however the program or its writes
# end: at a file-size limit (the program goes on, the statement or the
# recording's end says why, the header states the whole frames written), at
# a kill -9 while it writes (the header is at most a second behind), at
# SIGTERM, SIGINT or SIGHUP (devices stop, files close with their headers,
# status 128 + the signal), and at an end whose close fails (standard error
# names the file, status 1). Python's wave module and zeq read each file.
# Usage: sound_file_interruptions_test.sh ZEQ
set -uo pipefail
. "$(dirname "$0")/support/script_checks.sh"
command -v python3 >/dev/null || exit 77
zeq=$(realpath "$1")
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
dir=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill -9 "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir"

cat >ends.mac <<'EOF'
[MACRO copy #path #samples #then]
// #samples of a constant copied by SET COPY into a new mono PCM16 file,
// then unloaded, or left open while the macro waits.
LOAD SOUNDFILE '$#path' 16000 1 PCM16 wave /C
NEW WAVE out 0_$#samples
NEW WAVE s 1 16000 /Q
SET s SIGNAL * 0 0 Value $#samples 0.5
SET s END
x := SET s COPY out
WRITELOG 'copy: $x'
IF '$#then' == 'wait' THEN
  DO FOREVER
    MSG LOOP
  END
END
DELETE out
UNLOAD SOUNDFILE '$#path'
WRITELOG 'unload: $RC'
[MACRO record #path #seconds #wait]
// Records stereo PCM24 from the loop-back pair; with #wait, waits after
// the first block has been recorded.
LOAD SOUNDFILE '$#path' 8000 2 PCM24 wave /C
NEW WAVE r 0_$(EVAL 8000 * $#seconds)
SET r DEVICE 1 1 /I
SET r RECORD 256 4
WRITELOG 'record: $RC'
DO FOREVER
  MSG LOOP
  IF '$#wait' == 'wait' WRITELOG recording
  IF '$(WORD 2 $#MSG)' != 'RUN' BREAK
END
WRITELOG 'end: $(WORD 2 $#MSG) $(WORD 4 $#MSG) $(WORD 5 $#MSG), $(WORD 3 $#MSG) frames, RC r[!RC], EMSG r[!EMSG]'
DELETE r
WRITELOG 'delete: $RC'
UNLOAD SOUNDFILE '$#path'
WRITELOG 'unload: $RC'
[MACRO outgrown #path]
// A file left open at the end, grown meanwhile past what its header states.
LOAD SOUNDFILE '$#path' 16000 1 PCM16 wave /C
NEW WAVE out 0_100
NEW WAVE s 1 16000 /Q
SET s SIGNAL * 0 0 Value 100 0.5
SET s END
SET s COPY out
x := SYSTEM truncate -s 5G '$#path'
[MACRO frames #path]
LOAD SOUNDFILE '$#path' /R
WRITELOG 'zeq frames: $(WORD 2 $CSFH)'
EOF

# The frames the header states, the whole frames the file holds, and the
# frames Python's wave module reads: "stated held read".
frames() {
  python3 - "$1" <<'EOF'
import os, struct, sys, wave
path = sys.argv[1]
with open(path, 'rb') as f:
    header = f.read(44)
channels, bits = struct.unpack('<H', header[22:24])[0], struct.unpack('<H', header[34:36])[0]
frame = channels * bits // 8
stated = struct.unpack('<I', header[40:44])[0] // frame
held = (os.path.getsize(path) - 44) // frame
with wave.open(path) as w:
    read = len(w.readframes(w.getnframes())) // frame
print(stated, held, read)
EOF
}
zeq_frames() { "$zeq" ends.mac frames "$1" 2>/dev/null | sed -n 's/^zeq frames: //p'; }

# A file-size limit: SET COPY answers 107, the program goes on, the header
# states what the file holds.
out=$( (ulimit -f 32 && "$zeq" ends.mac copy "$dir/lim.wav" 100000 unload 2>/dev/null) )
status=$?
[ "$status" = 0 ] || fail "limit: status $status"
grep -qx 'copy: 107' <<<"$out" || fail "limit: $out"
grep -qx 'unload: 0' <<<"$out" || fail "limit: $out"
read -r stated held read <<<"$(frames lim.wav)"
[ "$stated" = 16362 ] && [ "$held" = "$stated" ] && [ "$read" = "$stated" ] || fail "limit: $stated $held $read"

# A recording that reaches the limit ends on the error, reports the whole
# frames written, and leaves a header that states them.
out=$( (ulimit -f 32 && "$zeq" ends.mac record "$dir/rec.wav" 10 2>/dev/null) )
read -r stated held read <<<"$(frames rec.wav)"
grep -qx "end: EXIT ERROR 107, $held frames, RC 107, EMSG file size exceeding word size" <<<"$out" ||
  fail "recording at the limit: $out"
[ "$stated" = 5454 ] && [ "$held" = "$stated" ] && [ "$read" = "$stated" ] || fail "recording: $stated $held $read"
grep -qx 'delete: 0' <<<"$out" && grep -qx 'unload: 0' <<<"$out" || fail "recording at the limit: $out"

# kill -9 while a copy writes: once the header states frames, the file cut
# there reads back what the header states.
"$zeq" ends.mac copy "$dir/big.wav" 28800000 wait >big.log 2>&1 &
pid=$!
stated=0
for _ in $(seq 600); do
  [ -s big.wav ] && read -r stated _ _ <<<"$(frames big.wav 2>/dev/null)"
  [ "${stated:-0}" -gt 0 ] && break
  sleep 0.1
done
kill -9 "$pid"
wait "$pid" 2>/dev/null
pid=
read -r stated held read <<<"$(frames big.wav)"
[ "$stated" -gt 0 ] && [ "$stated" -le "$held" ] && [ "$read" = "$stated" ] || fail "killed copy: $stated $held $read"
[ "$(zeq_frames "$dir/big.wav")" = "$stated" ] || fail "killed copy: zeq reads $(zeq_frames "$dir/big.wav")"

# A signal ends the program as its own end does: a recording stops and its
# file closes with its header; so does a written file left open.
for signal in TERM INT HUP; do
  rm -f sig.wav sig.log
  env --default-signal "$zeq" ends.mac record "$dir/sig.wav" 60 wait >sig.log 2>&1 &
  pid=$!
  wait_for sig.log recording || fail "$signal: no recording: $(cat sig.log)"
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  pid=
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "$signal: status $status"
  read -r stated held read <<<"$(frames sig.wav)"
  [ "$stated" -gt 0 ] && [ "$held" = "$stated" ] && [ "$read" = "$stated" ] || fail "$signal: $stated $held $read"

  rm -f open.wav open.log
  env --default-signal "$zeq" ends.mac copy "$dir/open.wav" 16000 wait >open.log 2>&1 &
  pid=$!
  wait_for open.log 'copy: 0' || fail "$signal: not written: $(cat open.log)"
  kill -s "$signal" "$pid"
  wait "$pid"
  status=$?
  pid=
  [ "$status" = $((128 + $(kill -l "$signal"))) ] || fail "$signal: status $status"
  read -r stated held read <<<"$(frames open.wav)"
  [ "$stated" = 16000 ] && [ "$held" = 16000 ] && [ "$read" = 16000 ] || fail "$signal: $stated $held $read"
done

# A hangup the program was started to ignore (nohup) stays ignored.
rm -f open.wav open.log
(trap '' HUP && exec "$zeq" ends.mac copy "$dir/open.wav" 16000 wait >open.log 2>&1) &
pid=$!
wait_for open.log 'copy: 0' || fail "nohup: not written: $(cat open.log)"
kill -s HUP "$pid"
sleep 0.5
kill -0 "$pid" 2>/dev/null || fail "nohup: a hangup ended the program"
kill -s TERM "$pid"
wait "$pid"
status=$?
pid=
[ "$status" = 143 ] || fail "nohup: status $status after TERM"

# A file still open at the end whose close fails: standard error names it,
# the status is 1. Only where the file system keeps holes small.
truncate -s 1G probe && sparse=$(($(stat -c %b probe) * 512 < 1048576)) && rm -f probe
if [ "${sparse:-0}" = 1 ]; then
  err=$("$zeq" ends.mac outgrown "$dir/outgrown.wav" 2>&1 >/dev/null)
  status=$?
  [ "$status" = 1 ] || fail "outgrown: status $status"
  grep -q "^zeq: $dir/outgrown.wav not written whole: " <<<"$err" || fail "outgrown: $err"
else
  echo "no sparse files: the outgrown file is not tried"
fi

[ "$failures" = 0 ] || exit 1
echo "all cases pass"
