#!/usr/bin/env bash
# DDECONV items against partners of another program's making
# (zeq_dde_partner): advise loops on one item and format bring each update
# once to each loop, whether the partner sends one update per loop it was
# asked for or one per link, and to each of the loops on one item spelled
# in two cases; an XlTable of another width than its table is named once
# per REQUEST and once per advise loop; the loops on an item whose partner
# refuses a change of its loop's kind can always be stopped, and none stays
# without a loop of the partner; XlTable data that are no XlTable leave
# the table as it was; a conversation the partner ends as it
# answers the connect ends (DDECONV ... EXIT), every time; a service that is
# not there is named. Runs on a session bus of its own.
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
# The partner names its updates in lower case: each loop on the item, in
# whichever case, gets each, those spelled as the update first.
cat >cases.mac <<'EOF'
[MACRO main]
NEW DDECONV d partner T
d ADVISE T TEXT a /H
d ADVISE t TEXT b /H
WRITELOG advise $RC d[!ADVISE]
d POKE t TEXT 6f6e6500
MSG LOOP
WRITELOG $#MSG
MSG LOOP
WRITELOG $#MSG
WRITELOG a <$a> b <$b>
d STOPADVISE t
WRITELOG stop $RC d[!ADVISE] d[!ADVISE,0]
d POKE T TEXT 74776f00
MSG LOOP
WRITELOG $#MSG
WRITELOG a <$a> b <$b>
d STOPADVISE T
WRITELOG stop $RC d[!ADVISE]
DELETE d
EXIT
EOF
cases_log='advise 0 2
DDECONV d ADVISEDATA t 1
DDECONV d ADVISEDATA T 0
a <one> b <one>
stop 0 1 T TEXT 1 a
DDECONV d ADVISEDATA T 0
a <two> b <one>
stop 0 0'
for rule in loop link; do
  start_partner "$rule"
  run loops.mac "$loops_log" "an update per $rule"
  run cases.mac "$cases_log" "an update per $rule"
  stop_partner
done

# The partner's items "hot", "once" and "stuck" take hot loops only, refuse
# to start a loop again, and refuse to end one.
cat >kinds.mac <<'EOF'
[MACRO main]
NEW DDECONV d partner T
NEW DDECONV e partner T
// The last hot loop stops beside a warm one: the partner keeps its loop
// hot, which serves the warm loop; a hot loop joins it unasked.
d ADVISE hot TEXT a /H
d ADVISE hot TEXT /W
d STOPADVISE hot
WRITELOG hot $RC d[!ADVISE]
d POKE hot TEXT 6f6e6500
MSG LOOP
WRITELOG $#MSG
d ADVISE hot TEXT b /H
WRITELOG hot join $RC d[!ADVISE]
d STOPADVISE
WRITELOG hot stop $RC d[!ADVISE]
// A hot loop that joins warm ones is refused and so is the warm loops'
// restart: they end.
d ADVISE once TEXT /W
d ADVISE ONCE TEXT /W
d ADVISE once TEXT c /H
WRITELOG once $RC d[!ADVISE]
d STOPADVISE once
WRITELOG once stop $RC
// The last hot loop stops and the partner starts no loop again.
e ADVISE once TEXT f /H
e ADVISE ONCE TEXT /W
e STOPADVISE once
WRITELOG once $RC e[!ADVISE]
e STOPADVISE ONCE
WRITELOG once stop $RC
// The partner's loop that never ends stays hot; the last loop stays too.
d ADVISE stuck TEXT s /H
d ADVISE stuck TEXT /W
d STOPADVISE stuck
WRITELOG stuck $RC d[!ADVISE]
d STOPADVISE stuck
WRITELOG stuck $RC d[!ADVISE]
DELETE e
DELETE d
EXIT
EOF
kinds_log='DDE advise loop of the partner on hot in TEXT stays hot: the partner refused a warm loop (the partner refused)
hot 0 1
DDECONV d ADVISEDATA hot 0
hot join 0 2
hot stop 0 0
DDE advise loops on once, ONCE in TEXT ended: the partner refused a hot loop (the partner refused) and to start its loop again (the partner refused)
once 271 0
once stop 0
DDE advise loop on ONCE in TEXT ended: the partner refused a warm loop (the partner refused) and to start its loop again (the partner refused)
once 0 0
once stop 0
DDE advise loop of the partner on stuck in TEXT stays hot: the partner refused to end its loop to start it warm (the partner refused)
stuck 0 1
stuck 272 1'
# XlTable data that end inside a number: the cell holds 0 and is named; so
# is an empty cell stored as 0 into a NUMBER field. CSV asked for as
# XlTable is no XlTable: a REQUEST fails with 270 and advise data are
# refused, the table kept whole either way.
cut=1000040001000200010010000000000000000c40000000
blank=1000040001000200050002000100010008000000000000000c40
csv=312c322c330d0a342c352c360d0a00
cat >xltable.mac <<EOF
[MACRO main]
NEW DDECONV d partner T
NEW TABLE tab 2
SET tab DEFINE 0 NUMBER a
SET tab DEFINE 1 NUMBER b
d POKE t TEXT $cut
d REQUEST t XLTABLE tab
WRITELOG request \$RC: tab[] rows, tab[0,a] tab[0,b]
d POKE t TEXT $blank
d REQUEST t XLTABLE tab
WRITELOG request \$RC: tab[] rows, tab[0,a] tab[0,b]
d POKE t TEXT $csv
d REQUEST t XLTABLE tab
WRITELOG request \$RC <\$EMSG>: tab[] rows, tab[0,a] tab[0,b]
d ADVISE t XLTABLE tab /H
d POKE t TEXT $csv
MSG LOOP
WRITELOG \$#MSG: tab[] rows, tab[0,a] tab[0,b]
DELETE d
EXIT
EOF
xltable_log='DDE REQUEST of t into table tab: row 0, field b: a number cut after 3 of its 8 bytes, stored as 0
request 0: 1 rows, 3.5 0
DDE REQUEST of t into table tab: row 0, field a: an empty cell stored as 0
request 0: 1 rows, 0 3.5
DDE REQUEST of t from partner|T in XlTable: the data are no XlTable (they do not begin with its table-size record); table tab kept as it was
request 270 <DDE request failed: the data are no XlTable (they do not begin with its table-size record)>: 1 rows, 0 3.5
DDE advise data of t from partner|T in XlTable: the data are no XlTable (they do not begin with its table-size record); table tab kept as it was
DDECONV d ADVISEDATA t 0: 1 rows, 0 3.5'
start_partner loop
run kinds.mac "$kinds_log" "loops the partner refuses"
run xltable.mac "$xltable_log" "XlTable data cut short, with an empty cell, and no XlTable"
stop_partner

cat >missing.mac <<'EOF'
[MACRO main]
NEW DDECONV z nosuchservice T
WRITELOG new $RC
EXIT
EOF
run missing.mac 'NEW DDECONV z: no conversation with nosuchservice|T: no such service on the session bus
new 7' "a missing service"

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
