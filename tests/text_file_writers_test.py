#!/usr/bin/env python3
"""Text files under writers that are not this program's statements alone:
two programs writing WRITE rows into one file leave every line whole; a
WRITE or SAVE that meets another program's lock waits for it, says so once
in the log when the wait has lasted a second, writes when the lock goes,
and SIGTERM ends the wait at once: the rows are not written, standard error
names the file and the rows, and the status is 143. The reading of a text
file, a section file and a macro source waits and says so alike. A WRITE and a SAVE that
cross the file-size limit answer 7 and 236 and leave the file as long as it
was, so that the next row, written once there is room, stands whole.
Usage: text_file_writers_test.py ZEQ"""
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile

# The shared module is imported without leaving its bytecode in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from lock_wait_run import check, failures, read, run_against_lock, wait_line  # noqa: E402

MACRO = """[MACRO writes #path #who #n]
NEW FILE f '$#path' /T /A
#i := 0
WHILE $#i < $#n
  WRITE f '$#who row $#i é' /N
  #i := EVAL $#i + 1
END
WRITELOG 'done $#who'
[MACRO write #path]
NEW FILE f '$#path' /T /A
WRITELOG ready
WRITE f 'the row held back' /N
WRITELOG 'write: RC $RC'
[MACRO save #path]
NEW FILE f '$#path' /T /A
NEW TABLE t 1
SET t * one
SET t * two
WRITELOG ready
SET f SAVE t
WRITELOG 'save: RC $RC'
[MACRO load #path]
NEW FILE r '$#path' /T
WRITELOG 'load: RC $RC'
[MACRO section #path]
NEW FILE s '$#path' /S
WRITELOG 'section: RC $RC'
[MACRO source #path]
LOAD MACRO '$#path'
WRITELOG 'source: RC $RC'
[MACRO limited #path]
NEW FILE f '$#path' /T /A
WRITE f 'a row of some length that does not fit' /N
WRITELOG 'write: RC $RC'
NEW TABLE t 1
SET t DEFINE 0 STRING s
SET t * s 'a row of some length'
SET t * s 'that does not fit'
SET f SAVE t
WRITELOG 'save: RC $RC'
[MACRO next #path]
NEW FILE f '$#path' /T /A
WRITE f 'next row' /N
WRITELOG 'next: RC $RC'
"""

ROWS = 10000

def two_writers(zeq, folder, macro):
    path = os.path.join(folder, "shared.txt")
    runs = [subprocess.Popen([zeq, macro, "writes", path, who, str(ROWS)], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL) for who in ("P1", "P2")]
    for run in runs:
        run.communicate(timeout=120)
        check(run.returncode == 0, "two writers: status %d" % run.returncode)
    lines = read(path).split(b"\r\n")
    check(lines[-1] == b"", "two writers: the file ends with a cut line")
    whole = re.compile(rb"P[12] row \d+ \xe9\Z")
    cut = [line for line in lines[:-1] if not whole.match(line)]
    check(not cut and len(lines) - 1 == 2 * ROWS,
          "two writers: %d lines, %d not whole, first %r" % (len(lines) - 1, len(cut), cut[:1]))


# What each statement names in the line of its wait.
WAITERS = {"write": "WRITE to f", "save": "SAVE of table t", "load": "NEW FILE", "section": "NEW FILE",
           "source": "LOAD"}


def held_lock(zeq, folder, macro, kind, release):
    """zeq writes or reads while this program holds the file's lock; the
    lock goes (release) or zeq gets SIGTERM."""
    path = os.path.join(folder, kind + ("-released" if release else "-ended") + ".txt")
    before = "[MACRO held]\r\nWRITELOG held\r\n" if kind == "source" else "before\r\n"
    with open(path, "a", newline="") as held:
        held.write(before)
        held.flush()
        status, logged = run_against_lock([zeq, macro, kind, path], held, path + ".log", WAITERS[kind], release,
                                          err_path=path + ".err")
    check(logged.count(wait_line(WAITERS[kind], path)) == 1, "%s: the wait said more than once: %r" % (kind, logged))
    text = read(path)
    errors = read(path + ".err").decode("utf-8", "replace")
    if release:
        check(status == 0, "%s after the lock went: status %s" % (kind, status))
        check(kind + ": RC 0" in logged, "%s: %r" % (kind, logged))
        rows = {"write": 2, "save": 3}.get(kind, before.count("\r\n"))
        check(text.count(b"\r\n") == rows, "%s: file %r" % (kind, text))
        return
    check(status == 128 + signal.SIGTERM, "%s ended by SIGTERM: status %s" % (kind, status))
    check(text == before.encode(), "%s ended by SIGTERM: the file holds %r" % (kind, text))
    if kind not in ("write", "save"):
        return
    rows = "the row 'the row held back'" if kind == "write" else "2 rows"
    said = "zeq: %s not written whole: %s: " % (path, "WRITE to f" if kind == "write" else "SAVE of table t")
    check(said in errors and rows + " not written" in errors, "%s: standard error %r" % (kind, errors))


def size_limit(zeq, folder, macro):
    """The limit is that of a child process: the file nearly reaches it."""
    path = os.path.join(folder, "limited.txt")
    old = b"x" * 4070 + b" saved row\r\n"
    with open(path, "wb") as f:
        f.write(old)

    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

    run = subprocess.run([zeq, macro, "limited", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                         preexec_fn=limit, timeout=120)
    logged = run.stdout.decode("utf-8", "replace")
    check(run.returncode == 0, "size limit: status %d" % run.returncode)
    check("write: RC 7" in logged and "save: RC 236" in logged, "size limit: %r" % logged)
    check(read(path) == old, "size limit: the file ends in %r" % read(path)[len(old) - 12:])
    run = subprocess.run([zeq, macro, "next", path], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120)
    check(read(path) == old + b"next row\r\n", "after the limit: the file ends in %r" % read(path)[len(old) - 12:])


def main():
    zeq = os.path.realpath(sys.argv[1])
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as folder:
        macro = os.path.join(folder, "writers.mac")
        with open(macro, "w", encoding="utf-8") as f:
            f.write(MACRO)
        two_writers(zeq, folder, macro)
        for kind in WAITERS:
            for release in (True, False):
                held_lock(zeq, folder, macro, kind, release)
        size_limit(zeq, folder, macro)
    if failures:
        sys.exit(1)
    print("all cases pass")


if __name__ == "__main__":
    main()
