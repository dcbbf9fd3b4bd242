#!/usr/bin/env bash
# Another program drives a waiting zeq with gdbus, as the README shows: each
# command it executes on the DDE topic ZEQ runs, quotes and all, as a
# statement of the master shell, once and in the order executed, also when
# it arrives while an earlier one still runs; a failing one does not end the
# run, and MSG EXIT = does. Its comment goes as a macro file line's does,
# and ends with it. Both ways of waiting: a shell whose macro has ended, and
# a loop over MSG LOOP. Then executes that reach a master shell whose macro
# is busy, and ends: they run before the program ends, and one that comes
# once the shell is ending is answered false. Then SIGTERM while an
# execute's statement does not stop: the end's line gives that execute's
# text. Last, a program beside a library of the user's own whose master
# shell returns without EXIT: it waits for executes. Runs on a session bus
# of its own.
# Usage: dde_round_trip_test.sh ZEQ
set -euo pipefail
command -v gdbus >/dev/null && command -v dbus-run-session >/dev/null || exit 77
if [ -z "${ZEQ_TEST_OWN_BUS:-}" ]; then
  ZEQ_TEST_OWN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
zeq=$1
dir=$(mktemp -d)
pid=
trap '[ -z "$pid" ] || kill "$pid" 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir"

cat >idle_shell.mac <<'EOF'
[MACRO main]
SHELL serve
[MACRO serve]
@MASTER := $(WORD 0 $SHELL)
WRITELOG url http://x.org/a // not comment
WRITELOG ready
EOF
cat >message_loop.mac <<'EOF'
[MACRO main]
WRITELOG url http://x.org/a // not comment
WRITELOG ready
WHILE 1 == 1
  MSG LOOP
  READVAR #MSG #from #sender #kind #command
  IF '$#kind' == 'RUN' THEN
    INTERPRET #command
  END
END
EOF

cat >busy_master.mac <<'EOF'
[MACRO main]
WRITELOG ready
// Busy until every execute was answered.
x := SYSTEM test -e sent
WHILE $XRC != 0
  x := SYSTEM sleep 0.1
  x := SYSTEM test -e sent
END
EXIT 1 3
EOF

answer() {
  gdbus call --session --dest org.zeq.dde.zeq --object-path /dde --method org.zeq.Dde1.Execute ZEQ "$1"
}
execute() {
  answer "$1" >/dev/null
}

# Starts zeq on the macro file $1, its output in $1.out and $1.err (files of
# this run's own: until the background job creates them, the wait must not
# find the last run's "ready"), and waits until the macro is ready.
start() {
  unset DISPLAY WAYLAND_DISPLAY
  QT_QPA_PLATFORM=offscreen "$zeq" "$1" >"$1.out" 2>"$1.err" &
  pid=$!
  for _ in $(seq 300); do
    grep -q '^ready$' "$1.out" 2>/dev/null && break
    sleep 0.1
  done
}

failures=0
acknowledged() {
  [ "$(answer "$1")" = '(true,)' ] || { echo "not acknowledged: $1"; failures=1; }
}
# After MSG EXIT =: waits up to 30 s for the program to end, ends it past
# that (saying so under the label), and sets status to its exit status.
await_end() {
  for _ in $(seq 300); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null && echo "$1: still running after MSG EXIT ="
  status=0
  wait "$pid" || status=$?
}

drive() {
  local out=$1.out err=$1.err
  start "$1"
  # What follows arrives while this still runs.
  execute 'SYSTEM sleep 0.5'
  execute 'WRITELOG hello'
  execute "x := 'SYSTEM touch created'"
  execute 'WRITELOG x is $x'
  execute 'nosuchcommand'
  execute 'WRITELOG still running'
  execute 'WRITELOG url http://x.org/a // not comment'
  execute 'WRITELOG a /* b'
  execute 'WRITELOG c'
  execute 'MSG EXIT ='
  local status
  await_end "$1"
  pid=
  local expected='url http:
ready
hello
x is SYSTEM touch created
still running
url http:
a
c'
  if [ "$(cat "$out")" != "$expected" ] || [ "$status" -ne 0 ] || [ -e created ]; then
    echo "$1: exit status $status; stdout:"; cat "$out"
    echo "stderr:"; cat "$err"
    failures=1
  fi
}
drive idle_shell.mac
drive message_loop.mac

# An execute whose statement has more words than a statement takes is
# acknowledged, and its statement is not run: it answers 3, and the program
# check says how many words it had. WRITELOG's name is not counted in the 256.
start idle_shell.mac
execute 'MSG DEBUG RTERROR ON'
for n in 256 257 300; do
  acknowledged "WRITELOG $(seq -f 'w%g' -s ' ' 1 $n)"
done
execute 'MSG EXIT ='
status=0
wait "$pid" || status=$?
pid=
expected_err=" too many arguments: the statement has 258 words, at most 257 are taken.
 too many arguments: the statement has 301 words, at most 257 are taken."
if [ "$(tail -n +3 idle_shell.mac.out)" != "$(seq -f 'w%g' -s ' ' 1 256)" ] || [ "$status" -ne 0 ] ||
  [ "$(grep -A2 '^Zeq: Program check interruption #3 ' idle_shell.mac.err | grep '^ ')" != "$expected_err" ]; then
  echo "long executes: exit status $status; stdout:"; cat idle_shell.mac.out
  echo "stderr:"; cat idle_shell.mac.err
  failures=1
fi

# Twenty executes while the macro is busy, all acknowledged; before the
# eleventh, one that executes one more once the shell is ending, which is
# refused. The macro's result stays the exit status.
start busy_master.mac
late="x := SYSTEM sh -c 'gdbus call --session --dest org.zeq.dde.zeq --object-path /dde \
--method org.zeq.Dde1.Execute ZEQ \"WRITELOG late\" >late'"
expected=ready
for i in $(seq 20); do
  [ "$i" -ne 11 ] || acknowledged "$late"
  acknowledged "WRITELOG cmd $i"
  expected="$expected
cmd $i"
done
touch sent
status=0
wait "$pid" || status=$?
pid=
if [ "$(cat busy_master.mac.out)" != "$expected" ] || [ "$status" -ne 3 ] || [ -s busy_master.mac.err ] ||
  [ "$(cat late 2>&1)" != '(false,)' ]; then
  echo "busy_master.mac: exit status $status; stdout:"; cat busy_master.mac.out
  echo "stderr:"; cat busy_master.mac.err
  echo "late:"; cat late
  failures=1
fi

# An execute whose statement does not stop, then SIGTERM: the end's line
# names the library's line that runs executes and the text this one runs,
# cut as the line's other texts are.
start idle_shell.mac
execute 'NEW TABLE d 1'
execute 'd := EVAL Fill(20001, 0, 0)'
execute 'NEW TABLE x 1'
execute 'x := EVAL Sin(Fill(2000000, 0, 0.1))'
execute 'WRITELOG computing'
stuck="#y := EVAL FIR2(Fill(20001, 0, 0.00001), d, x)$(printf ' + 0%.0s' $(seq 60))"
execute "$stuck"
execute 'WRITELOG went on'
for _ in $(seq 300); do
  grep -q '^computing$' idle_shell.mac.out && break
  sleep 0.1
done
sleep 1
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
said=$(grep 'did not stop' idle_shell.mac.err || true)
shown="INTERPRET #command (running: ${stuck:0:240}...)"
if [ "$status" -ne 143 ] || [ "$(grep -c 'did not stop' idle_shell.mac.err)" -ne 1 ] ||
  [[ "$said" != *"zeq.lib', line "[0-9]*": $shown" ]] || grep -q 'went on' idle_shell.mac.out; then
  echo "an execute that does not stop: exit status $status; stdout:"; cat idle_shell.mac.out
  echo "stderr:"; cat idle_shell.mac.err
  failures=1
fi
# A library of the user's own beside a copy of the program, whose
# MASTERSHELL names its shell the master and returns without EXIT: the
# program waits for executes until MSG EXIT = ends it with 0.
mkdir own
ln "$zeq" own/zeq 2>/dev/null || cp "$zeq" own/zeq
cat >own/zeq.lib <<'EOF'
[MACRO MASTERSHELL]
@MASTER := $(WORD 0 $SHELL)
[MACRO DDE]
ARG /V #command
INTERPRET #command
EOF
QT_QPA_PLATFORM=offscreen own/zeq ignored.mac >own.out 2>own.err &
pid=$!
# Two seconds at least, and until its server is there on a busy machine.
sleep 2
for _ in $(seq 300); do
  [ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.zeq.dde.zeq)" = '(true,)' ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
acknowledged 'WRITELOG hello'
acknowledged 'MSG EXIT ='
await_end "own library"
pid=
if [ "$(cat own.out)" != hello ] || [ "$status" -ne 0 ] || [ -s own.err ]; then
  echo "own library: exit status $status; stdout:"; cat own.out
  echo "stderr:"; cat own.err
  failures=1
fi
exit "$failures"
