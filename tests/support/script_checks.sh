# What the shell-script tests share; sourced, not run.

# A failed check: said, counted in $failures; the test ends with status 1
# when any failed.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Waits (at most 60 s) until the file holds the line.
wait_for() {
  for _ in $(seq 600); do
    grep -qx "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
