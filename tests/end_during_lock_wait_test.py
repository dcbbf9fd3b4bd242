#!/usr/bin/env python3
"""SIGTERM while a statement waits for another program's lock on a text
file (a load, a WRITE) ends zeq with status 143, and no statement behind the
wait runs: the output file that the next statements would write stays as it
was, and so does the locked file.
Usage: end_during_lock_wait_test.py ZEQ [rounds]"""
import os
import signal
import sys
import tempfile

# The shared module is imported without leaving its bytecode in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from lock_wait_run import check, failures, read, run_against_lock  # noqa: E402

MACRO = """[MACRO load #held #out]
NEW FILE r '$#held' /T
NEW FILE o '$#out' /T /W
WRITE o 'ran on after the load' /N
[MACRO write #held #out]
NEW FILE f '$#held' /T /A
WRITE f 'the row held back' /N
NEW FILE o '$#out' /T /W
WRITE o 'ran on after the write' /N
"""

# What each waiting statement names in the line of its wait.
WAITERS = {"load": "NEW FILE", "write": "WRITE to f"}
BEFORE = b"before\r\n"
OUT = b"the output as it was\r\n"

def end_during_wait(zeq, folder, macro, kind, round_):
    name = os.path.join(folder, "%s-%d" % (kind, round_))
    held_path, out_path, log_path = name + ".txt", name + ".out.txt", name + ".log"
    with open(out_path, "wb") as out:
        out.write(OUT)
    with open(held_path, "wb") as held:
        held.write(BEFORE)
        held.flush()
        status, _ = run_against_lock([zeq, macro, kind, held_path, out_path], held, log_path, WAITERS[kind],
                                     release=False)
    what = "%s, round %d" % (kind, round_)
    check(status == 128 + signal.SIGTERM, "%s: status %s" % (what, status))
    check(read(out_path) == OUT, "%s: the output file holds %r" % (what, read(out_path)))
    check(read(held_path) == BEFORE, "%s: the locked file holds %r" % (what, read(held_path)))


def main():
    zeq = os.path.realpath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 2
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as folder:
        macro = os.path.join(folder, "ends.mac")
        with open(macro, "w", encoding="utf-8") as f:
            f.write(MACRO)
        for round_ in range(rounds):
            for kind in WAITERS:
                end_during_wait(zeq, folder, macro, kind, round_)
    if failures:
        sys.exit(1)
    print("all cases pass")


if __name__ == "__main__":
    main()
