#!/usr/bin/env python3
"""SIGTERM while a statement waits for another program's lock on a text
file (a load, a WRITE) ends zeq with status 143, and no statement behind the
wait runs: the output file that the next statements would write stays as it
was, and so does the locked file.
Usage: end_during_lock_wait_test.py ZEQ [rounds]"""
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import time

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
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def wait_until(test, seconds):
    """True as soon as test() holds, false when the time is up."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if test():
            return True
        time.sleep(0.05)
    return test()


def end_during_wait(zeq, folder, macro, kind, round_):
    name = os.path.join(folder, "%s-%d" % (kind, round_))
    held_path, out_path, log_path = name + ".txt", name + ".out.txt", name + ".log"
    with open(out_path, "wb") as out:
        out.write(OUT)
    with open(held_path, "wb") as held:
        held.write(BEFORE)
        held.flush()
        fcntl.lockf(held, fcntl.LOCK_EX)
        with open(log_path, "wb") as log:
            run = subprocess.Popen([zeq, macro, kind, held_path, out_path], stdout=log, stderr=log)
        try:
            logged = lambda: read(log_path).decode("utf-8", "replace")
            waits = "%s: waits for another program's lock on '%s'" % (WAITERS[kind], held_path)
            check(wait_until(lambda: waits in logged(), 60), "%s: no line of the wait: %r" % (kind, logged()))
            run.send_signal(signal.SIGTERM)
            try:
                status = run.wait(timeout=30)
            except subprocess.TimeoutExpired:
                status = None
        finally:
            if run.poll() is None:
                run.kill()
                run.wait()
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
