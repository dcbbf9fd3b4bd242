#!/usr/bin/env bash
# Finds return codes defined outside shell/core/return_codes.h. A constant
# or enumerator counts as a return code when it holds a code number (1 to
# 485) and the file that defines it hands it on as a code: returns it (alone
# or as a branch of ?:), stores it in a variable named like a code, or
# passes it to a function that takes codes. Sizes, limits, flags and
# indexes are not handed on that way and stay where they are. A file that
# handles commands (it reads command words or options, or knows the named
# codes) may not hand on a bare number of 2 to 485 in those ways either.
# A constant of a header is seen by every file that includes it: an
# int32_t constant, as codes are, is a return code when a file that handles
# commands hands it on so.
# platform/ and dsp/ lie below the shell and know no command codes; bench/,
# fuzz/ and tests/ are programs over the layers, and unit tests write codes
# as the numbers a macro sees.
# Usage: check-return-codes.sh SOURCE_DIR
set -euo pipefail
root=${1:?usage: check-return-codes.sh SOURCE_DIR}
cd "$root"

folders=()
for dir in */; do
  dir=${dir%/}
  case $dir in platform | dsp | bench | fuzz | tests) continue ;; esac
  [ -e "$dir/CMakeCache.txt" ] || folders+=("$dir")
done
sources=$(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) ! -path shell/core/return_codes.h -print | sort)
# shellcheck disable=SC2086
awk '
  # Where a code named `name` is handed on: returned (alone or as a branch
  # of ?:), stored in a variable named like a code, passed to a function
  # that takes or makes codes, or the code of a returned pair.
  function handedOn(name,    w, q, v, used) {
    w = "(^|[^A-Za-z0-9_])"
    q = "([A-Za-z_][A-Za-z0-9_]*::)?"
    v = "[ \t]*([^;]*[?][^;]*:[ \t]*)?" q name "[ \t)]*[;+]"
    v = v "|[^;]*[?][ \t]*" q name "[ \t]*:"
    v = v "|[^;]*" w "([Ff]ail|[Cc]ode|Soft[A-Za-z]*|Either|ToSoftRC|SetReturnCode)[ \t]*[(]([^;]*[(,?:])?[ \t]*" q name "[ \t]*[),:+]"
    v = v "|[^;]*" w "(ErrnoToRC|Win32ErrorToRC)[ \t]*[(][^;]*,[ \t]*" q name "[ \t]*[)]"
    v = v "|[ \t]*[{][^;}]*,[ \t]*" q name "[ \t]*[}]"
    used = w "return(" v ")"
    used = used "|" w "([A-Za-z_]*([Cc]ode|[Ee]rror)|rc|result)[ \t]*=(" v ")"
    used = used "|" w "(Fail|SetReturnCode|ToSoftRC|Either)[ \t]*[(]([^;]*[(,?:])?[ \t]*" q name "[ \t]*[),:]"
    used = used "|" w "(ErrnoToRC|Win32ErrorToRC)[ \t]*[(][^;]*,[ \t]*" q name "[ \t]*[)]"
    return used
  }
  function report(where, name, value, user) {
    print where ": " name " = " value " is a return code" user ": name it in shell/core/return_codes.h" > "/dev/stderr"
    ++failures
  }
  function check(    i, name, own, line) {
    # A getter returns a property, never a code.
    gsub(/Get[A-Za-z0-9_]*[(][^)]*[)][^{;]*[{][ \t]*return[^;]*;[ \t]*[}]/, "", text)
    split("", own)
    for (i = 1; i <= count; ++i) {
      own[names[i]] = 1
      if (text ~ handedOn(names[i])) report(file ":" lines[i], names[i], values[i], "")
    }
    for (name in shared) {
      if (!handler || name in own || name in reported || !index(text, name) || text !~ handedOn(name)) continue
      report(sharedAt[name], name, shared[name], " (" file " hands it on)")
      reported[name] = 1
    }
    if (!handler || file ~ /_test[.]cpp$/) return
    for (i = 1; i <= nbody; ++i) {
      line = body[i]
      sub(/[/][/].*/, "", line)
      # Constants are checked above; a switch that maps keys to small
      # numbers maps no codes.
      if (line ~ /constexpr|(^|[^A-Za-z0-9_])(case[^:]*|default):[ \t]*return/) continue
      if (line ~ bare) {
        print file ":" i ": a bare return code: name it in shell/core/return_codes.h" > "/dev/stderr"
        ++failures
      }
    }
  }
  # The files come twice: the first pass collects the code constants of the
  # headers, the second checks every file.
  BEGIN {
    bare = handedOn("([2-9]|[1-9][0-9]|[1-3][0-9][0-9]|4[0-7][0-9]|48[0-5])")
    nfiles = (ARGC - 1) / 2
  }
  FNR == 1 {
    if (pass == 2) check()
    pass = ++nth > nfiles ? 2 : 1
    file = FILENAME; text = ""; count = 0; inEnum = 0; nbody = 0; handler = 0
  }
  pass == 1 && FILENAME !~ /[.]h$/ { nextfile }
  /CommandWord|OptionEntry|shell[/]core[/]return_codes[.]h/ { handler = 1 }
  {
    text = text $0 "\n"
    body[++nbody] = $0
    if ($0 ~ /enum[^;]*[{]/) inEnum = 1
    line = $0
    declared = inEnum || line ~ /(constexpr|const)[ \t]+(static[ \t]+)?(int|int32_t|int16_t|long|short)[ \t]+k[A-Za-z0-9_]+[ \t]*=/
    # Codes are int32_t, as in shell/core/return_codes.h.
    codeTyped = !inEnum && line ~ /(constexpr|const)[ \t]+int32_t[ \t]+k[A-Za-z0-9_]+[ \t]*=/
    while (declared && match(line, /(^|[^A-Za-z0-9_])k[A-Za-z0-9_]+[ \t]*=[ \t]*-?[0-9]+/)) {
      pair = substr(line, RSTART, RLENGTH)
      line = substr(line, RSTART + RLENGTH)
      sub(/^[^k]*/, "", pair)
      gsub(/[ \t]/, "", pair)
      split(pair, kv, "=")
      if (kv[2] + 0 < 1 || kv[2] + 0 > 485) continue
      if (pass == 1) {
        if (codeTyped) { shared[kv[1]] = kv[2]; sharedAt[kv[1]] = file ":" FNR }
      } else {
        ++count; names[count] = kv[1]; values[count] = kv[2]; lines[count] = FNR
      }
    }
    if (inEnum && $0 ~ /[}]/) inEnum = 0
  }
  END {
    if (pass == 2) check()
    if (failures) {
      print failures " return code(s) not named in shell/core/return_codes.h" > "/dev/stderr"
      exit 1
    }
    print "return codes: every code constant is in shell/core/return_codes.h"
  }' $sources $sources
