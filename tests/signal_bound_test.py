#!/usr/bin/env python3
"""The end at a signal has a bound, whatever runs: a statement that computes
for minutes without asking for the stop ends within 6 s of SIGTERM with
status 143 and one line, on standard error and in the log, naming it and its
line; the log file holds every line written before the signal, and a WAVE
file being recorded states every frame it holds. A second signal ends the
program at once; a signal ignored when the program started stays ignored;
while the program starts (here: waiting for a session bus that never
answers) the first signal ends it at once. A file that FILE COPY is saving
when the signal comes, in place (a folder that takes no new file) or through
a rename, reads old or new, whole, with no temporary file beside it.
Usage: signal_bound_test.py ZEQ"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

MACROS = r"""[MACRO stuck #dir]
// Log lines in a file, a recording into a WAVE file, then a statement that
// computes for minutes without asking for the stop.
MSG LOGFILE '$#dir/run.log'
FOR #i := 1 TO $#i <= 200 STEP #i := EVAL $#i + 1
  WRITELOG 'line $#i'
END
LOAD SOUNDFILE '$#dir/rec.wav' 8000 2 PCM16 wave /C
NEW WAVE r 0_$(EVAL 8000 * 600)
SET r DEVICE 1 1 /I
SET r RECORD 256 4
// The first block recorded.
MSG LOOP
NEW TABLE d 1
d := EVAL Fill(20001, 0, 0)
NEW TABLE x 1
x := EVAL Sin(Fill(2000000, 0, 0.1))
WRITELOG ready
#y := EVAL FIR2(Fill(20001, 0, 0.00001), d, x)
WRITELOG 'went on'
[MACRO copies #from #to]
// The same file saved over and over.
NEW FILE f
SET f COPY '$#from' '$#to'
WRITELOG 'ready $RC'
DO FOREVER
  SET f COPY '$#from' '$#to'
END
"""

failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, file=sys.stderr)


class Run:
    """zeq with the arguments, its output in files of the folder."""

    def __init__(self, zeq, folder, name, args, env=None, preexec=None, user=None):
        self.out = os.path.join(folder, name + ".out")
        self.err = os.path.join(folder, name + ".err")
        command = [zeq] + args
        if user:
            command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] + command
        with open(self.out, "wb") as out, open(self.err, "wb") as err:
            self.process = subprocess.Popen(command, stdout=out, stderr=err, env=env,
                                            preexec_fn=preexec, restore_signals=True)

    def text(self, which="out"):
        with open(self.out if which == "out" else self.err, errors="replace") as f:
            return f.read()

    def wait_for(self, line, limit=120):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if line in self.text().splitlines() or self.process.poll() is not None:
                break
            time.sleep(0.05)
        return line in self.text().splitlines()

    def end_by(self, sig, limit=30):
        """Sends the signal; (status, seconds to the end), status None when
        the program still ran after the limit (it is then killed)."""
        started = time.monotonic()
        self.process.send_signal(sig)
        try:
            status = self.process.wait(limit)
        except subprocess.TimeoutExpired:
            self.kill()
            return None, limit
        return status, time.monotonic() - started

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def wave_states_its_frames(path):
    with open(path, "rb") as f:
        header = f.read(44)
    size = os.path.getsize(path)
    riff, = struct.unpack_from("<I", header, 4)
    data, = struct.unpack_from("<I", header, 40)
    return data > 0 and data % 4 == 0 and riff == size - 8 and data == size - 44, (riff, data, size)


def stuck_statement(zeq, folder, env):
    """A statement that does not stop: the end is cut at its bound."""
    run = Run(zeq, folder, "stuck", [os.path.join(folder, "ends.mac"), "stuck", folder], env)
    try:
        if not run.wait_for("ready"):
            return fail("stuck: not ready: " + run.text() + run.text("err"))
        time.sleep(1)  # into the statement, the recording running on
        status, took = run.end_by(signal.SIGTERM)
        if status != 143 or took > 6:
            return fail("stuck: status %s after %.1f s: %s" % (status, took, run.text("err")))
        said = [l for l in run.text("err").splitlines() if "did not stop" in l]
        if len(said) != 1 or "line 19: #y := EVAL FIR2(" not in said[0]:
            fail("stuck: standard error: " + run.text("err"))
        with open(os.path.join(folder, "run.log"), errors="replace") as f:
            logged = f.read().splitlines()
        wanted = ["line %d" % i for i in range(1, 201)] + ["ready"]
        if logged[:201] != wanted or len(logged) != 202 or logged[201] != said[0][len("zeq: "):]:
            fail("stuck: the log file holds %d lines, ending %s" % (len(logged), logged[-3:]))
        if "went on" in run.text():
            fail("stuck: the macro went on")
        whole, sizes = wave_states_its_frames(os.path.join(folder, "rec.wav"))
        if not whole:
            fail("stuck: the WAVE file states RIFF %d, data %d of %d bytes" % sizes)
    finally:
        run.kill()


def second_and_ignored(zeq, folder, env):
    """A second signal ends at once; an ignored one stays ignored."""
    run = Run(zeq, folder, "second", [os.path.join(folder, "ends.mac"), "stuck", os.path.join(folder, "b")], env)
    try:
        if not run.wait_for("ready"):
            return fail("second: not ready: " + run.text() + run.text("err"))
        time.sleep(1)  # into the statement, which a first signal does not end
        run.process.send_signal(signal.SIGTERM)
        time.sleep(0.5)
        status, took = run.end_by(signal.SIGINT)
        if status != -signal.SIGINT or took > 3:
            fail("second: status %s after %.1f s" % (status, took))
    finally:
        run.kill()

    def ignore_term():
        signal.signal(signal.SIGTERM, signal.SIG_IGN)

    run = Run(zeq, folder, "ignored", [os.path.join(folder, "ends.mac"), "stuck", os.path.join(folder, "c")], env,
              preexec=ignore_term)
    try:
        if not run.wait_for("ready"):
            return fail("ignored: not ready: " + run.text() + run.text("err"))
        run.process.send_signal(signal.SIGTERM)
        time.sleep(7)
        if run.process.poll() is not None:
            return fail("ignored: SIGTERM ended the program: %s" % run.process.returncode)
        status, took = run.end_by(signal.SIGHUP)
        if status != 129 or took > 6:
            fail("ignored: SIGHUP: status %s after %.1f s" % (status, took))
    finally:
        run.kill()


def starting(zeq, folder, env):
    """A session bus that takes the connection and never answers holds
    the start; the first signal ends it at once."""
    path = os.path.join(folder, "bus")
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(4)
    taken = []
    accepted = threading.Event()

    def accept():
        try:
            taken.append(listener.accept()[0])
            accepted.set()
        except OSError:
            pass

    threading.Thread(target=accept, daemon=True).start()
    bus_env = dict(env, DBUS_SESSION_BUS_ADDRESS="unix:path=" + path)
    run = Run(zeq, folder, "starting", [os.path.join(folder, "ends.mac"), "stuck", os.path.join(folder, "d")], bus_env)
    try:
        if not accepted.wait(120):
            return fail("starting: the bus was never asked: " + run.text("err"))
        time.sleep(0.5)
        status, took = run.end_by(signal.SIGTERM)
        if status != 143 or took > 3:
            fail("starting: status %s after %.1f s" % (status, took))
    finally:
        run.kill()
        listener.close()
        for s in taken:
            s.close()


def saves(zeq, folder, env):
    """The signal comes while a file is saved over and over."""
    source = os.path.join(folder, "source.bin")
    with open(source, "wb") as f:
        f.write(os.urandom(1 << 20) * 32)
    with open(source, "rb") as f:
        new = f.read()
    old = b"old content\n"
    for way in ("rename", "in place"):
        place = os.path.join(folder, "saves-" + way.replace(" ", "-"))
        os.mkdir(place)
        target = os.path.join(place, "target.bin")
        with open(target, "wb") as f:
            f.write(old)
        user = None
        if way == "in place":
            # A folder that takes no new file, the file itself writable, for
            # a user whom permissions bind.
            os.chmod(target, 0o666)
            os.chmod(place, 0o555)
            user = "nobody"
        for attempt in range(3):
            run = Run(zeq, folder, "saves", [os.path.join(folder, "ends.mac"), "copies", source, target], env,
                      user=user)
            try:
                if not run.wait_for("ready 0"):
                    return fail("saves, %s: not ready: %s %s" % (way, run.text(), run.text("err")))
                time.sleep(0.05 + 0.1 * attempt)
                status, took = run.end_by(signal.SIGTERM)
                if status != 143 or took > 6:
                    fail("saves, %s: status %s after %.1f s" % (way, status, took))
            finally:
                run.kill()
            with open(target, "rb") as f:
                content = f.read()
            if content not in (old, new):
                fail("saves, %s: the file holds %d bytes, neither old nor new" % (way, len(content)))
            left = [n for n in os.listdir(place) if n != "target.bin"]
            if left:
                fail("saves, %s: left beside it: %s" % (way, left))


def main():
    zeq = os.path.realpath(sys.argv[1])
    folder = tempfile.mkdtemp()
    os.chmod(folder, 0o755)
    try:
        with open(os.path.join(folder, "ends.mac"), "w") as f:
            f.write(MACROS)
        for sub in ("b", "c", "d"):
            os.mkdir(os.path.join(folder, sub))
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        stuck_statement(zeq, folder, env)
        second_and_ignored(zeq, folder, env)
        starting(zeq, folder, env)
        saves(zeq, folder, env)
    finally:
        for root, dirs, _ in os.walk(folder):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("all cases pass")


if __name__ == "__main__":
    main()
