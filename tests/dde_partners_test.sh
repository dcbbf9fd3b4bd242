#!/usr/bin/env bash
# DDECONV items against partners of another program's making
# (zeq_dde_partner): advise loops on one item and format bring each update
# once to each loop, whether the partner sends one update per loop it was
# asked for or one per link; an XlTable of another width than its table is
# named once per REQUEST and once per advise loop; a conversation the partner
# ends as it answers the connect ends (DDECONV ... EXIT), every time. Runs on
# a session bus of its own.
# Usage: dde_partners_test.sh ZEQ PARTNER
set -euo pipefail
command -v dbus-run-session >/dev/null || exit 77
if [ -z "${ZEQ_TEST_OWN_BUS:-}" ]; then
  ZEQ_TEST_OWN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
zeq=$1
partner=$2
dir=$(mktemp -d)
partner_pid=
trap '[ -z "$partner_pid" ] || kill "$partner_pid" 2>/dev/null; rm -rf "$dir"' EXIT
cd "$dir"
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen

# Starts the partner "partner" with the given arguments and waits until it serves.
start_partner() {
  "$partner" partner "$@" >partner.out &
  partner_pid=$!
  for _ in $(seq 300); do
    grep -q '^ready$' partner.out 2>/dev/null && return
    sleep 0.1
  done
  echo "the partner did not start"
  exit 1
}
stop_partner() {
  kill "$partner_pid"
  wait "$partner_pid" || true
  partner_pid=
}

failures=0
# Runs zeq on the macro file $1 and compares its log with $2.
run() {
  local status=0
  timeout 20 "$zeq" "$1" >"$1.out" 2>"$1.err" || status=$?
  if [ "$(cat "$1.out")" != "$2" ] || [ "$status" -ne 0 ]; then
    echo "$1 ($3): exit status $status; expected:"; echo "$2"; echo "stdout:"; cat "$1.out"
    echo "stderr:"; cat "$1.err"
    failures=1
  fi
}

# A 3 x 4 XlTable of the numbers 1-4, 11-14, 21-24.
xl=100004000300040001006000
for n in f03f 0040 0840 1040 2640 2840 2a40 2c40 3540 3640 3740 3840; do xl+=000000000000$n; done
cat >loops.mac <<EOF
[MACRO main]
NEW DDECONV d partner T
NEW DDECONV e partner T
// A hot loop that joins a warm one makes the partner's loop hot.
d ADVISE t TEXT /W
d ADVISE t TEXT a /H
d ADVISE t TEXT b /H
WRITELOG advise \$RC d[!ADVISE]
// A hot loop the partner refuses fails alone.
d ADVISE cold TEXT /W
d ADVISE cold TEXT c /H
WRITELOG cold \$RC d[!ADVISE]
// The other conversation's update comes after all of d's.
e ADVISE t TEXT /W
d POKE t TEXT 6f6e6500
MSG LOOP
WRITELOG \$#MSG
MSG LOOP
WRITELOG \$#MSG
MSG LOOP
WRITELOG \$#MSG
MSG LOOP
WRITELOG \$#MSG
WRITELOG a <\$a> b <\$b>
d STOPADVISE
e STOPADVISE
WRITELOG stop \$RC d[!ADVISE]
NEW TABLE tab 3
SET tab DEFINE 0 NUMBER a
SET tab DEFINE 1 NUMBER b
SET tab DEFINE 2 NUMBER c
NEW TABLE tab2 3
SET tab2 DEFINE 0 NUMBER a
SET tab2 DEFINE 1 NUMBER b
SET tab2 DEFINE 2 NUMBER c
d POKE t TEXT $xl
d REQUEST t XLTABLE tab
WRITELOG request \$RC: tab[] rows, tab[1,a] tab[1,b] tab[1,c]
d REQUEST t XLTABLE tab
d ADVISE t XLTABLE tab /H
d ADVISE t XLTABLE tab2 /H
d POKE t TEXT $xl
MSG LOOP
MSG LOOP
d POKE t TEXT $xl
MSG LOOP
MSG LOOP
WRITELOG tab2 tab2[] rows, tab2[3,a] tab2[3,b] tab2[3,c]
DELETE e
DELETE d
EXIT
EOF
loops_log='advise 0 3
cold 271 4
DDECONV d ADVISEDATA t 0
DDECONV d ADVISEDATA t 1
DDECONV d ADVISEDATA t 2
DDECONV e ADVISEDATA t 0
a <one> b <one>
stop 0 0
DDE REQUEST of t into table tab: the XlTable data have 4 columns, the table 3 fields: rows wrap at the table'"'"'s width
request 0: 4 rows, 4 11 12
DDE REQUEST of t into table tab: the XlTable data have 4 columns, the table 3 fields: rows wrap at the table'"'"'s width
DDE advise data of t into table tab: the XlTable data have 4 columns, the table 3 fields: rows wrap at the table'"'"'s width
DDE advise data of t into table tab2: the XlTable data have 4 columns, the table 3 fields: rows wrap at the table'"'"'s width
tab2 4 rows, 22 23 24'
for rule in loop link; do
  start_partner "$rule"
  run loops.mac "$loops_log" "an update per $rule"
  stop_partner
done

cat >ended.mac <<'EOF'
[MACRO main]
NEW DDECONV d partner T
WRITELOG new $RC
MSG LOOP
WRITELOG $#MSG
d EXECUTE x
WRITELOG execute $RC
EXIT
EOF
start_partner loop end-at-once
for round in 1 2 3 4 5; do
  run ended.mac 'new 0
DDECONV d EXIT
execute 273' "round $round"
done
stop_partner
exit $failures
