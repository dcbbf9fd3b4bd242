#!/usr/bin/env bash
# What an IP item's sends left when the program ends goes before it ends:
# a peer that reads slowly gets every byte, the last message too, and the
# status is 0. A peer that never reads: the program waits the item's send
# time-out (10 s where that is 0), then standard error says what was not
# sent and the status is 1.
# Usage: ip_send_at_end_test.sh ZEQ
set -uo pipefail
command -v python3 >/dev/null || exit 77
zeq=$(realpath "$1")
export QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY
dir=$(mktemp -d)
peer=
trap '[ -z "$peer" ] || kill "$peer" 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cat >send.mac <<'EOF'
[MACRO send #port #timeout]
// 8 MiB and a last message, sent without W; the macro ends at once.
#s := x
FOR #i := 0 TO $#i < 23 STEP #i := EVAL $#i + 1
  #s := '$#s$#s'
END
NEW IP i 127.0.0.1 0 127.0.0.1 $#port $#timeout
NEW VALUE v on 10
#rc := 7
WHILE $#rc != 0
  MSG LOOP
  i SEND first * * *
  #rc := $RC
END
DELETE v
i SEND '$#s' * * *
#big := $RC
i SEND after * * *
WRITELOG 'sent: $#big $RC'
EXIT 0
EOF

# The peer: accepts one client and writes its port to "port"; "slow" reads
# 64 KiB every 2 ms until the client closes and writes what it got to
# "received"; "never" reads nothing until "stop" exists.
cat >peer.py <<'EOF'
import os, socket, sys, time
mode = sys.argv[1]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
with open("port.tmp", "w") as f:
    f.write(str(listener.getsockname()[1]))
os.rename("port.tmp", "port")
client, _ = listener.accept()
if mode == "slow":
    received = bytearray()
    while True:
        chunk = client.recv(65536)
        if not chunk:
            break
        received += chunk
        time.sleep(0.002)
    with open("received", "wb") as f:
        f.write(received)
else:
    while not os.path.exists("stop"):
        time.sleep(0.05)
EOF

start_peer() {
  rm -f port received stop
  python3 peer.py "$1" &
  peer=$!
  for _ in $(seq 300); do
    [ -s port ] && return 0
    sleep 0.1
  done
  fail "$1: the peer did not start"
  return 1
}

stop_peer() {
  touch stop
  wait "$peer" 2>/dev/null
  peer=
}

# A peer that reads slowly, with and without a time-out.
expected=$(python3 -c 'import sys; sys.stdout.buffer.write(b"first\n\0" + b"x" * (1 << 23) + b"\n\0after\n\0")' | md5sum)
for timeout in 0 60000; do
  start_peer slow || continue
  err=$("$zeq" send.mac send "$(cat port)" "$timeout" 2>&1 >out.log)
  status=$?
  stop_peer
  [ "$status" = 0 ] || fail "slow peer, time-out $timeout: status $status: $err"
  grep -qx 'sent: 0 0' out.log || fail "slow peer, time-out $timeout: $(cat out.log)"
  grep -q 'not written whole' <<<"$err" && fail "slow peer, time-out $timeout: $err"
  [ "$(md5sum <received)" = "$expected" ] || fail "slow peer, time-out $timeout: $(wc -c <received) bytes received"
done

# A peer that never reads: the time-out, or 10 s without one.
for timeout in 500 0; do
  start_peer never || continue
  port=$(cat port)
  err=$("$zeq" send.mac send "$port" "$timeout" 2>&1 >out.log)
  status=$?
  stop_peer
  limit=$timeout
  [ "$timeout" = 0 ] && limit=10000
  [ "$status" = 1 ] || fail "peer that never reads, time-out $timeout: status $status"
  grep -qE "^zeq: item i not written whole: [0-9]+ bytes not sent to 127.0.0.1 port $port within $limit ms$" <<<"$err" ||
    fail "peer that never reads, time-out $timeout: $err"
done

[ "$failures" = 0 ] || exit 1
echo "all cases pass"
