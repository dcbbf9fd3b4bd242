#!/usr/bin/env bash
# Finds thread_local variables whose type has a destructor. The C library
# registers such a variable's destructor at its first use in a thread, which
# allocates, and ends the program where memory refuses it. A thread keeps
# its state through platform::ThreadOwned (platform/sync/thread_owned.h)
# instead; a thread_local may only be a pointer or a number.
# tests/ holds macros and samples (a sample of this check among them); unit
# tests lie beside their code and are checked.
# Usage: check-thread-locals.sh SOURCE_DIR
set -euo pipefail
root=${1:?usage: check-thread-locals.sh SOURCE_DIR}
cd "$root"

folders=()
for dir in */; do
  dir=${dir%/}
  [ "$dir" = tests ] && continue
  [ -e "$dir/CMakeCache.txt" ] || folders+=("$dir")
done
[ ${#folders[@]} -gt 0 ] || { echo "$root: no source folder" >&2; exit 1; }
sources=$(find "${folders[@]}" \( -name '*.cpp' -o -name '*.h' \) -print | sort)
# shellcheck disable=SC2086
grep -Hn 'thread_local' $sources /dev/null | awk '
  {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    number = rest; sub(/:.*/, "", number)
    text = substr(rest, length(number) + 2)
    sub(/\/\/.*/, "", text)
    if (text !~ /(^|[^A-Za-z0-9_])thread_local[[:space:]]/) next
    decl = substr(text, match(text, /thread_local[[:space:]]/) + 13)
    # The declared names and their type, without initialisers and template
    # arguments (a pointer inside them is no pointer of the variable).
    sub(/[=;{(].*/, "", decl)
    while (gsub(/<[^<>]*>/, "", decl)) {}
    if (decl ~ /\*/) next
    gsub(/(^|[[:space:]])(static|inline|extern|const|constexpr|volatile)[[:space:]]/, " ", decl)
    split(decl, words, " ")
    type = words[1]
    if (type ~ /^(std::)?(bool|char|wchar_t|int|unsigned|signed|long|short|float|double|size_t|ptrdiff_t|u?int(8|16|32|64)_t|ThreadId)$/) next
    print file ":" number ": thread_local " type " has a destructor the C library registers with memory; use platform::ThreadOwned" > "/dev/stderr"
    ++failures
  }
  END {
    if (failures) {
      print failures " thread_local(s) with a destructor" > "/dev/stderr"
      exit 1
    }
    print "thread_locals: none has a destructor"
  }'
