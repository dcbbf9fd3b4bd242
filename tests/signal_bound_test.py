#!/usr/bin/env python3
"""The end at a signal has a bound, whatever runs: a statement that computes
for minutes without asking for the stop ends within 6 s of SIGTERM with
status 143 and one line, on standard error and in the log, naming it and its
line; the log file holds every line written before the signal, and a WAVE
file being recorded states every frame it holds. A second signal ends the
program at once; a signal ignored when the program started (SIGTERM,
SIGINT, SIGQUIT) stays ignored;
while the program starts (here: waiting for a session bus that never
answers) the first signal ends it at once. A file that FILE COPY is saving
when the signal comes, in place (a folder that takes no new file) or through
a rename, reads old or new, whole, with no temporary file beside it.
A write that the test holds past the bound (a FILE COPY, through a
temporary file or in place, whose source's reads it holds after two pieces,
and a SAVE) is waited for 10 s more, then cut: the temporary file is
removed, a WAVE file being recorded beside it states every frame it holds,
and the line names the file written in place only in part, or not written.
One written in place that the test lets go on 3 s past the bound is waited
for and stands whole: the line names its statement and no file.
Usage: signal_bound_test.py ZEQ"""
import ctypes
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

# Six lines that record from the loop-back pair into rec.wav of the folder.
RECORDING = r"""LOAD SOUNDFILE '$#dir/rec.wav' 48000 2 PCM16 wave /C
NEW WAVE r 0_$(EVAL 48000 * 600)
SET r DEVICE 1 1 /I
SET r RECORD 256 4
// The first block recorded.
MSG LOOP
"""

MACROS = r"""[MACRO stuck #dir]
// Log lines in a file, a recording into a WAVE file, then a statement that
// computes for minutes without asking for the stop.
MSG LOGFILE '$#dir/run.log'
FOR #i := 1 TO $#i <= 200 STEP #i := EVAL $#i + 1
  WRITELOG 'line $#i'
END
RECORDING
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
[MACRO held #dir #what #from #to]
// A recording into a WAVE file, then, once the test says go, a write that
// the test holds past the end's bound: a FILE COPY whose source's reads
// it holds, or the SAVE of an XML file, whose opening it holds.
MSG LOGFILE '$#dir/run.log'
RECORDING
NEW FILE f
IF '$#what' == 'save' THEN
  NEW FILE x '$#to' /X
END
WRITELOG 'ready $RC'
NEW FILE go '$#dir/go' /T
IF '$#what' == 'save' THEN
  SET x SAVE
ELSE
  SET f COPY '$#from' '$#to'
END
WRITELOG 'went on $RC'
""".replace("RECORDING\n", RECORDING)

failures = []

libc = ctypes.CDLL(None, use_errno=True)
libc.fanotify_mark.argtypes = [ctypes.c_int, ctypes.c_uint, ctypes.c_uint64, ctypes.c_int, ctypes.c_char_p]
FAN_CLOEXEC, FAN_CLASS_CONTENT, FAN_MARK_ADD, FAN_ALLOW = 0x1, 0x4, 0x1, 0x1
FAN_OPEN_PERM, FAN_ACCESS_PERM = 0x10000, 0x20000
AT_FDCWD = -100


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

    # As nohup leaves SIGHUP, and a script's job started with & SIGINT and
    # SIGQUIT; SIGTERM goes the same way.
    ignored = (signal.SIGTERM, signal.SIGINT, signal.SIGQUIT)

    def ignore():
        for sig in ignored:
            signal.signal(sig, signal.SIG_IGN)

    run = Run(zeq, folder, "ignored", [os.path.join(folder, "ends.mac"), "stuck", os.path.join(folder, "c")], env,
              preexec=ignore)
    try:
        if not run.wait_for("ready"):
            return fail("ignored: not ready: " + run.text() + run.text("err"))
        with open("/proc/%d/status" % run.process.pid) as f:
            mask = int([l.split()[1] for l in f if l.startswith("SigIgn:")][0], 16)
        taken = [sig.name for sig in ignored if not mask & (1 << (sig - 1))]
        if taken:
            fail("ignored: no longer ignored: %s" % taken)
        for sig in ignored:
            run.process.send_signal(sig)
        time.sleep(7)
        if run.process.poll() is not None:
            return fail("ignored: an ignored signal ended the program: %s" % run.process.returncode)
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


class Gate:
    """Holds back one process's reads (FAN_ACCESS_PERM) or openings
    (FAN_OPEN_PERM) of a file, as a source fed slowly would: `through` of
    them pass, the next waits in the system call, where no signal but a
    fatal one stops it, until the gate closes; other processes pass."""

    def __init__(self, path, mask, pid, through):
        self.fd = libc.fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, os.O_RDONLY)
        if self.fd < 0:
            raise OSError(ctypes.get_errno(), "fanotify_init")
        if libc.fanotify_mark(self.fd, FAN_MARK_ADD, mask, AT_FDCWD, path.encode()) != 0:
            error = ctypes.get_errno()
            os.close(self.fd)
            raise OSError(error, "fanotify_mark")
        self.pid, self.through = pid, through
        self.held = threading.Event()
        self.kept = []
        self.closing = False
        self.thread = threading.Thread(target=self.answer, daemon=True)
        self.thread.start()

    def answer(self):
        while not self.closing:
            if not select.select([self.fd], [], [], 0.1)[0]:
                continue
            data = os.read(self.fd, 4096)
            at = 0
            while at < len(data):
                length, _, _, _, _, fd, pid = struct.unpack_from("<IBBHQii", data, at)
                at += length
                if pid == self.pid and self.through == 0:
                    self.kept.append(fd)
                    self.held.set()
                    continue
                if pid == self.pid:
                    self.through -= 1
                os.write(self.fd, struct.pack("<iI", fd, FAN_ALLOW))
                os.close(fd)

    def close(self):
        """What is held goes on: the system lets it pass. Once."""
        if self.closing:
            return
        self.closing = True
        self.thread.join()
        os.close(self.fd)
        for fd in self.kept:
            os.close(fd)


def can_hold_files():
    fd = libc.fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, os.O_RDONLY)
    if fd < 0:
        return False
    os.close(fd)
    return True


def say_go(path, limit=120):
    """Opens the FIFO once the program reads it, and closes it: its end."""
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        try:
            os.close(os.open(path, os.O_WRONLY | os.O_NONBLOCK))
            return True
        except OSError:
            time.sleep(0.05)
    return False


PIECE = 16384  # what FILE COPY reads and writes at a time


LET_GO = 8  # seconds after the signal: past the bound, well within the 10 s more


def held_write(zeq, env, folder, case):
    """A write held past the bound: the end waits 10 s more for it, then
    cuts it and does what it would have: the temporary file beside the
    target removed, the WAVE header true, the file cut in part (written in
    place as far as the test let it, or a SAVE not begun) named on standard
    error and in the log. A write in place let go before that ("let go")
    is waited for: the file is whole, and the line names no file."""
    in_place = case in ("in place", "let go")
    place = os.path.join(folder, "held-" + case)
    work = os.path.join(place, "w")  # the program's own files
    os.makedirs(work)
    os.chmod(work, 0o777)
    source = os.path.join(place, "source.bin")
    new = os.urandom(64 * PIECE)
    with open(source, "wb") as f:
        f.write(new)
    old = b"<r/>\n" if case == "save" else b"old content\n"
    target = os.path.join(place, "doc.xml" if case == "save" else "target.bin")
    with open(target, "wb") as f:
        f.write(old)
    os.mkfifo(os.path.join(work, "go"))
    os.chmod(os.path.join(work, "go"), 0o666)
    user = None
    if in_place:
        # A folder that takes no new file, for a user whom permissions bind.
        os.chmod(target, 0o666)
        os.chmod(place, 0o555)
        user = "nobody"
    what = "save" if case == "save" else "copy"
    run = Run(zeq, work, "held", [os.path.join(folder, "ends.mac"), "held", work, what, source, target], env,
              user=user)
    gate = None
    letting_go = None
    try:
        if not run.wait_for("ready 0"):
            return fail("held, %s: not ready: %s %s" % (case, run.text(), run.text("err")))
        # Two pieces of the copy pass; the SAVE is held at its first opening.
        if case == "save":
            gate = Gate(target, FAN_OPEN_PERM, run.process.pid, 0)
        else:
            gate = Gate(source, FAN_ACCESS_PERM, run.process.pid, 2)
        if not say_go(os.path.join(work, "go")) or not gate.held.wait(120):
            return fail("held, %s: the write never came: %s %s" % (case, run.text(), run.text("err")))
        if case == "let go":
            letting_go = threading.Timer(LET_GO, gate.close)
            letting_go.start()
        status, took = run.end_by(signal.SIGTERM)
        if status != 143 or took > 25 or (letting_go and took < LET_GO):
            return fail("held, %s: status %s after %.1f s: %s" % (case, status, took, run.text("err")))
    finally:
        run.kill()
        if letting_go:
            letting_go.cancel()
            letting_go.join()
        if gate:
            gate.close()
    said = [l for l in run.text("err").splitlines() if "did not stop" in l]
    statement = "SET x SAVE" if case == "save" else "SET f COPY"
    target = os.path.realpath(target)
    named = {"rename": None, "let go": None,
             "in place": "; '%s' written in place only in part: at least %d of %d bytes" % (target, 2 * PIECE, len(new)),
             "save": "; '%s' not written: the SAVE was under way" % target}[case]
    if len(said) != 1 or statement not in said[0] or (named and not said[0].endswith(named)) or \
            (case == "let go" and target in said[0]):
        fail("held, %s: standard error: %s" % (case, run.text("err")))
    with open(os.path.join(work, "run.log"), errors="replace") as f:
        logged = f.read().splitlines()
    if not said or logged[-1:] != [said[0][len("zeq: "):]]:
        fail("held, %s: the log ends %s" % (case, logged[-2:]))
    if "went on" in run.text():
        fail("held, %s: the macro went on" % case)
    with open(target, "rb") as f:
        content = f.read()
    wanted = {"in place": new[:2 * PIECE], "let go": new}.get(case, old)
    if content != wanted:
        fail("held, %s: the file holds %d bytes, not what the line says" % (case, len(content)))
    left = sorted(set(os.listdir(place)) - {"w", "source.bin", os.path.basename(target)})
    if left:
        fail("held, %s: left beside it: %s" % (case, left))
    whole, sizes = wave_states_its_frames(os.path.join(work, "rec.wav"))
    if not whole:
        fail("held, %s: the WAVE file states RIFF %d, data %d of %d bytes" % ((case,) + sizes))


def held_writes(zeq, folder, env):
    """The four at once: each waits for the end's bound."""
    if not can_hold_files():
        print("the writes held past the bound are not tried: no fanotify permission events here")
        return
    threads = [threading.Thread(target=held_write, args=(zeq, env, folder, case))
               for case in ("rename", "in place", "save", "let go")]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()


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
        held_writes(zeq, folder, env)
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
