#!/usr/bin/env python3
"""TEXT items whose file is a stream (a device, a FIFO, standard output):
rows go as they come, in windows-1252 or, with a character it lacks, in
UTF-8 without a mark (one log line per item); a full device answers 53,
/dev/null takes everything, a FIFO without a reader is refused at once with
the system's reason, one with a reader gets the rows, standard output gets
them into a pipe and into a file (whose log lines stay); a FIFO is read
until its writer closes it. SIGTERM ends a write that a FIFO's idle reader
holds, or a read that waits for a writer, at once.
Usage: text_streams_test.py ZEQ"""
import os
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from lock_wait_run import check, failures, read, wait_until  # noqa: E402

MACRO = """[MACRO devices #full]
NEW FILE n '/dev/null' /T /W
WRITE n 'hello' /N
WRITELOG 'null: RC $RC'
NEW FILE f '$#full' /T /W
WRITELOG 'full open: RC $RC'
WRITE f 'hello' /N
WRITELOG 'full write: RC $RC $EMSG'
NEW TABLE t 1
SET t DEFINE 0 STRING a
t[*,a] := 'one'
SET f SAVE t
WRITELOG 'full save: RC $RC'
[MACRO rows #path]
WRITELOG 'begin'
NEW FILE a '$#path' /T /W
WRITE a 'café' /N
WRITE a 'Ωmega' /N
WRITE a '∀x' /N
NEW FILE b '$#path' /T /A
WRITE b 'Ω' /N
WRITELOG 'end: RC $RC'
[MACRO noreader #fifo]
NEW FILE f '$#fifo' /T /W
WRITELOG 'RC $RC $EMSG'
[MACRO hold #fifo]
NEW FILE f '$#fifo' /T /W
WRITELOG 'opened: RC $RC'
FOR #i := 0 TO $#i < 1000000 STEP #i := EVAL $#i + 1
  WRITE f 'a row that fills the FIFO, a row that fills the FIFO, a row that fills the FIFO' /N
END
NEW FILE o '$#fifo.after' /T /W
[MACRO readfifo #fifo]
WRITELOG 'reading'
NEW FILE r '$#fifo' /T
WRITELOG 'open: RC $RC'
READ r /N l
WRITELOG 'line: <$l>'
NEW FILE o '$#fifo.after' /T /W
"""

STREAM_LINE = "' is a stream: rows with a character that windows-1252 lacks go to it in UTF-8 without a mark"
ROWS = b"caf\xe9\r\n\xce\xa9mega\r\n\xe2\x88\x80x\r\n\xce\xa9\r\n"


def run(zeq, macro, args, stdout=subprocess.PIPE, timeout=60):
    """zeq's status and standard output ("" when it went to a file); a run
    that does not end in time is killed, a failure with status None."""
    try:
        done = subprocess.run([zeq, macro] + args, stdout=stdout, stderr=subprocess.DEVNULL, timeout=timeout)
    except subprocess.TimeoutExpired as expired:
        check(False, "%s: no end within %d s" % (args[0], timeout))
        return None, (expired.stdout or b"").decode("utf-8", "replace")
    return done.returncode, (done.stdout or b"").decode("utf-8", "replace")


def devices(zeq, macro):
    status, log = run(zeq, macro, ["devices", "/dev/full"], timeout=30)
    check(status == 0, "devices: status %s" % status)
    for line in ("null: RC 0", "full open: RC 0", "full write: RC 53 ", "full save: RC 53"):
        check(line in log, "devices: no %r in %r" % (line, log))


def stream_lines(log, path):
    return log.count("'" + path + STREAM_LINE)


def fifo_with_reader(zeq, macro, folder):
    fifo = os.path.join(folder, "rows.fifo")
    os.mkfifo(fifo)
    got = []
    # The reader opens first, so that zeq finds it; it reads until zeq's
    # last item closes the FIFO.
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    keep = os.open(fifo, os.O_WRONLY)  # no end before zeq has written
    os.set_blocking(reader, True)

    def take():
        while True:
            block = os.read(reader, 65536)
            if not block:
                return
            got.append(block)

    thread = threading.Thread(target=take, daemon=True)
    thread.start()
    status, log = run(zeq, macro, ["rows", fifo], timeout=30)
    os.close(keep)
    thread.join(30)
    os.close(reader)
    check(status == 0, "fifo: status %s" % status)
    check(b"".join(got) == ROWS, "fifo: the reader got %r" % b"".join(got))
    check(stream_lines(log, fifo) == 2, "fifo: not one line per item: %r" % log)
    check("end: RC 0" in log, "fifo: %r" % log)


def standard_output(zeq, macro, folder):
    status, log = run(zeq, macro, ["rows", "/dev/stdout"])
    check(status == 0, "stdout pipe: status %s" % status)
    for row in (b"\xce\xa9mega\r\n", b"\xe2\x88\x80x\r\n"):
        check(row.decode("utf-8") in log, "stdout pipe: no row %r in %r" % (row, log))
    check(stream_lines(log, "/dev/stdout") == 2, "stdout pipe: not one line per item: %r" % log)
    path = os.path.join(folder, "out.txt")
    with open(path, "wb") as out:
        status, _ = run(zeq, macro, ["rows", "/dev/stdout"], stdout=out)
    written = read(path)
    check(status == 0, "stdout file: status %s" % status)
    for part in (b"begin\n", b"end: RC 0\n", b"caf\xe9\r\n", b"\xce\xa9mega\r\n", b"\xe2\x88\x80x\r\n"):
        check(part in written, "stdout file: no %r in %r" % (part, written))
    check(b"\0" not in written, "stdout file: holes in %r" % written)


def fifo_without_reader(zeq, macro, folder):
    fifo = os.path.join(folder, "lonely.fifo")
    os.mkfifo(fifo)
    start = time.monotonic()
    status, log = run(zeq, macro, ["noreader", fifo], timeout=30)
    check(time.monotonic() - start < 20, "no reader: took %.1f s" % (time.monotonic() - start))
    check(status == 0, "no reader: status %s" % status)
    line = "RC 48 device not ready: '%s' is a FIFO: No such device or address" % fifo
    check(line in log, "no reader: no %r in %r" % (line, log))


def signal_during(zeq, macro, kind, fifo, ready, said=None):
    """Runs the macro kind against fifo; once its log holds ready, SIGTERM
    must end it within 5 s with 143, and no statement behind runs; its
    standard error then says said."""
    log_path = fifo + ".log"
    with open(log_path, "wb") as log:
        zeq_run = subprocess.Popen([zeq, macro, kind, fifo], stdout=log, stderr=log)
    try:
        check(wait_until(lambda: ready in read(log_path).decode("utf-8", "replace"), 60),
              "%s: never %r: %r" % (kind, ready, read(log_path)))
        time.sleep(0.5)
        zeq_run.send_signal(signal.SIGTERM)
        start = time.monotonic()
        try:
            status = zeq_run.wait(timeout=30)
        except subprocess.TimeoutExpired:
            status = None
        took = time.monotonic() - start
    finally:
        if zeq_run.poll() is None:
            zeq_run.kill()
            zeq_run.wait()
    check(status == 128 + signal.SIGTERM, "%s: status %s" % (kind, status))
    check(took < 5, "%s: the end took %.1f s" % (kind, took))
    check(not os.path.exists(fifo + ".after"), "%s: a statement behind the wait ran" % kind)
    if said:
        check(said in read(log_path).decode("utf-8", "replace"), "%s: no %r in %r" % (kind, said, read(log_path)))


def signal_ends_waits(zeq, macro, folder):
    fifo = os.path.join(folder, "held.fifo")
    os.mkfifo(fifo)
    idle = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)  # a reader that never reads
    signal_during(zeq, macro, "hold", fifo, "opened: RC 0",
                  "WRITE to f: the row 'a row that fills the FIFO, a row that fills the FIFO, a row that fills the "
                  "FIFO': the program ended while the stream took no more")
    try:
        held = os.read(idle, 100)
    except BlockingIOError:
        held = b""
    check(held.startswith(b"a row that fills the FIFO"), "hold: the FIFO holds %r" % held)
    os.close(idle)
    fifo = os.path.join(folder, "unwritten.fifo")
    os.mkfifo(fifo)
    signal_during(zeq, macro, "readfifo", fifo, "reading")


def fifo_read(zeq, macro, folder):
    fifo = os.path.join(folder, "read.fifo")
    os.mkfifo(fifo)

    def write():
        with open(fifo, "wb") as out:
            out.write(b"first line\r\nsecond\r\n")

    writer = threading.Thread(target=write, daemon=True)
    writer.start()
    status, log = run(zeq, macro, ["readfifo", fifo], timeout=30)
    writer.join(30)
    check(status == 0, "read: status %s" % status)
    check("open: RC 0" in log and "line: <first line>" in log, "read: %r" % log)
    if os.path.exists(fifo + ".after"):
        os.remove(fifo + ".after")


def main():
    zeq = os.path.realpath(sys.argv[1])
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory() as folder:
        macro = os.path.join(folder, "streams.mac")
        with open(macro, "w", encoding="utf-8") as f:
            f.write(MACRO)
        devices(zeq, macro)
        fifo_with_reader(zeq, macro, folder)
        standard_output(zeq, macro, folder)
        fifo_without_reader(zeq, macro, folder)
        fifo_read(zeq, macro, folder)
        signal_ends_waits(zeq, macro, folder)
    if failures:
        sys.exit(1)
    print("all cases pass")


if __name__ == "__main__":
    main()
