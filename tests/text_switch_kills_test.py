#!/usr/bin/env python3
"""The switch of a windows-1252 text file to UTF-8 under SIGKILL: the real
program, its log echoed to standard output into a file, is killed as each
kind of file beside the text file appears (and once an undo has cleared the
reservation's zeros, before the mark goes), another program changes the file
between runs where a kind needs it, and loads and appends run to the end.
Then every file left beside the text file is named by a line of some run's
log, no row written is lost (each in the file or in a kept file that the log
names) and the file holds no zero byte. A kind that did not appear before its
run ended is skipped with a line.
Usage: text_switch_kills_test.py ZEQ [CASE...]"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

MACRO = """[MACRO write #path #row]
NEW FILE f '$#path' /T /A
WRITE f '$#row' /N
WRITELOG 'write: RC $RC'
[MACRO load #path]
NEW FILE r '$#path' /T
WRITELOG 'load: RC $RC'
"""

ROWS = 50000
LENGTHENED = "o0031234;"
RUN_LIMIT = 60
MARK = b"\xef\xbb\xbf\xff"


OLD_ROWS = ["ID;TEXT;N"] + ["o%07d;caf\u00e9 cr\u00e8me %d;%d" % (i, i % 97, i) for i in range(ROWS)]


def make_file(path):
    with open(path, "wb") as f:
        f.write("".join(row + "\r\n" for row in OLD_ROWS).encode("cp1252"))


def beside(folder):
    return sorted(name for name in os.listdir(folder) if name != "f.csv")


def appeared(pattern):
    """Kill as soon as a file whose name matches appears beside the file."""
    regex = re.compile(pattern)

    def held(folder, path):
        return any(regex.fullmatch(name) for name in beside(folder))
    held.__doc__ = "a file matching %s appeared" % pattern
    return held


def rewrite_begun(folder, path):
    """the rewrite began
    (the first row's bytes behind the mark differ from the copy's)."""
    copy = os.path.join(folder, ".f.csv.utf8-old")
    if not os.path.exists(os.path.join(folder, ".f.csv.utf8-appended")):
        return False
    try:
        with open(path, "rb") as f, open(copy, "rb") as c:
            return f.read(64)[4:] != c.read(64)[4:]
    except OSError:
        return False


def head(path, n):
    try:
        with open(path, "rb") as f:
            return f.read(n)
    except OSError:
        return b""


def size_of(path):
    try:
        return os.path.getsize(path)
    except OSError:
        return -1


def reserved_unbegun(folder, path):
    """the growth was reserved, the rewrite not begun
    (the file marked and longer than its copy, its first row the copy's)."""
    return (head(path, 4) == MARK and size_of(path) > size_of(os.path.join(folder, ".f.csv.utf8-old")) > 0
            and not rewrite_begun(folder, path))


def byte_at(path, offset):
    try:
        with open(path, "rb") as f:
            f.seek(offset, os.SEEK_SET if offset >= 0 else os.SEEK_END)
            return f.read(1)
    except OSError:
        return b""


def undo_cleared(folder, path):
    """the undo cleared the zeros, before the mark went
    (the file marked and its last byte no longer a zero)."""
    return byte_at(path, -1) not in (b"", b"\0") and head(path, 4) == MARK


def kept_before_moving(size):
    """Kill once the file as found is kept, the finish's move not begun."""
    def held(folder, path):
        return os.path.exists(os.path.join(folder, ".f.csv.utf8-kept")) and size_of(path) == size
    held.__doc__ = "the file as found was kept before the move grew the file"
    return held


class Case:
    def __init__(self, name, folder, zeq, macro):
        self.name, self.folder, self.zeq, self.macro = name, folder, zeq, macro
        self.path = os.path.join(folder, "f.csv")
        self.logs = []
        self.written = []
        self.skipped = None

    def run(self, args, kill_when=None):
        """Runs zeq, killing it as kill_when holds; False where the run
        ended before it held."""
        log = os.path.join(os.path.dirname(self.macro), "%s-%d.log" % (self.name, len(self.logs)))
        self.logs.append(log)
        with open(log, "wb") as out:
            run = subprocess.Popen([self.zeq, self.macro] + args, stdout=out, stderr=subprocess.STDOUT)
        start = time.monotonic()
        killed = False
        while kill_when is not None and run.poll() is None:
            if kill_when(self.folder, self.path):
                run.send_signal(signal.SIGKILL)
                killed = True
                break
            if time.monotonic() - start > RUN_LIMIT:
                break
            time.sleep(0.0002)  # leaves the cores to the run between looks
        try:
            run.wait(timeout=RUN_LIMIT)
        except subprocess.TimeoutExpired:
            run.kill()
            run.wait()
            failures.append("%s: %s did not end" % (self.name, args[0]))
        if kill_when is not None and not killed:
            self.skipped = "%s: %s ended before %s" % (self.name, args[0], kill_when.__doc__.split("\n")[0])
        return killed or kill_when is None

    def write(self, row, kill_when=None):
        """A row counts as written once its run logs so: a killed WRITE
        may not have written it."""
        reached = self.run(["write", self.path, row], kill_when)
        if "write: RC 0" in open(self.logs[-1], encoding="utf-8", errors="replace").read():
            self.written.append(row)
        return reached

    def load(self, kill_when=None):
        return self.run(["load", self.path], kill_when)


failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def row_of(line):
    """A row by the reading rule: UTF-8 where it decodes so, else
    windows-1252 (a kept file may hold both)."""
    line = line.rstrip(b"\r\n")
    try:
        return line.decode("utf-8")
    except UnicodeDecodeError:
        return line.decode("cp1252", "replace")


def lines_of(data):
    if data.startswith(b"\xef\xbb\xbf"):
        data = data[3:]
    return {row_of(line) for line in data.split(b"\n")}


def finish_and_check(case, expected):
    """Loads and appends to the end, then the checks."""
    case.load()
    case.write("%s-after;\u03a9 after;1" % case.name)
    case.load()
    logged = "".join(open(log, encoding="utf-8", errors="replace").read() for log in case.logs)
    left = beside(case.folder)
    unnamed = [name for name in left if name not in logged]
    check(not unnamed, "%s: left beside the file and named by no line: %s\nlogs:\n%s" % (case.name, unnamed, logged))
    data = open(case.path, "rb").read()
    check(b"\0" not in data, "%s: a zero byte at %d" % (case.name, data.find(b"\0")))
    rows = lines_of(data)
    for name in left:
        if name in logged:
            rows |= lines_of(open(os.path.join(case.folder, name), "rb").read())
    lost = [row for row in expected + case.written if row not in rows]
    check(not lost, "%s: %d rows lost, first %r" % (case.name, len(lost), lost[:3]))


def switch_killed(case, kill_when):
    make_file(case.path)
    return case.write("%s-switch;\u03a9 switch;0" % case.name, kill_when)


def kill_in_switch(case, kill_when):
    if switch_killed(case, kill_when):
        finish_and_check(case, OLD_ROWS)


def sed(path, *script):
    """Another program's edit, in a UTF-8 locale as a user's shell has it."""
    subprocess.run(["sed", "-i"] + list(script) + [path], check=True, env=dict(os.environ, LC_ALL="C.UTF-8"))


def lengthen(path):
    """The edit's rows, and the rows they replace."""
    sed(path, "s/^%s/%slengthened;/" % (LENGTHENED, LENGTHENED))
    replaced = [row for row in OLD_ROWS if row.startswith(LENGTHENED)]
    return [row.replace(LENGTHENED, LENGTHENED + "lengthened;") for row in replaced], replaced


def edit_first_row(path):
    """sed's 1s stops at the mark's FF, which the row then holds."""
    sed(path, "1s/.*/ID;TEXT;N;edited/")
    with open(path, "rb") as f:
        return [row_of(f.readline())], OLD_ROWS[:1]


def kill_after_edit(case, kill_when, switch_kill, edit):
    """A switch killed at switch_kill; another program edits the file; a
    load is killed as kill_when holds. Where the rewrite had begun the
    switch is finished (every row of the copy stays) and the file as found
    kept; else it is undone, the edit standing in place of the rows it
    replaced."""
    if not switch_killed(case, switch_kill):
        return
    edited, replaced = edit(case.path)
    if not case.load(kill_when):
        return
    rows = OLD_ROWS
    if switch_kill is not rewrite_begun:
        rows = [row for row in rows if row not in replaced]
    finish_and_check(case, rows + edited)


def kill_after_lengthening(case, kill_when):
    kill_after_edit(case, kill_when, rewrite_begun, lengthen)


def kill_after_first_row_edit(case, kill_when):
    """The undo mends the first row."""
    kill_after_edit(case, kill_when, reserved_unbegun, edit_first_row)


def kill_in_undo(case, kill_when):
    kill_after_edit(case, kill_when, reserved_unbegun, lengthen)


def kill_after_repeating(case, kill_when):
    """A switch killed once its rewrite began; another program appends 100
    rows alike and deletes with sed -i a row as long as each; a load is
    killed once the file as found is kept, before its move; one more such
    row is appended, so that the rows behind fit two layouts (untouched and
    one appended, or moved whole) and the next load keeps the file as it
    stands again; that load is killed as kill_when holds."""
    if not switch_killed(case, rewrite_begun):
        return
    data = open(case.path, "rb").read()
    at = data.index(b"\n" + LENGTHENED.encode()) + 1
    late = "late;" + "r" * (data.index(b"\n", at) + 1 - at - 7)
    with open(case.path, "ab") as f:
        f.write((late + "\r\n").encode() * 100)
    sed(case.path, "/^%s/d" % LENGTHENED)
    if not case.load(kept_before_moving(os.path.getsize(case.path))):
        return
    with open(case.path, "ab") as f:
        f.write((late + "\r\n").encode())
    if case.load(kill_when):
        finish_and_check(case, OLD_ROWS + [late])


def kill_after_replacing(case, kill_when):
    """A switch killed once its copy stands; another program replaces the
    file by one without half its rows; a load is killed as the switch's
    text is kept."""
    if not switch_killed(case, appeared(r"\.f\.csv\.utf8-old")):
        return
    with open(case.path + ".new", "wb") as f:
        f.write("".join(row + "\r\n" for row in OLD_ROWS[: ROWS // 2]).encode("cp1252"))
    os.replace(case.path + ".new", case.path)
    if case.load(kill_when):
        finish_and_check(case, OLD_ROWS)


CASES = [
    ("copying", kill_in_switch, appeared(r"\.f\.csv\.utf8-old\.part")),
    ("copied", kill_in_switch, appeared(r"\.f\.csv\.utf8-old")),
    ("appended", kill_in_switch, appeared(r"\.f\.csv\.utf8-appended")),
    ("keeping", kill_after_lengthening, appeared(r"\.f\.csv\.utf8-kept.*\.part")),
    ("kept-passing", kill_after_lengthening, appeared(r"\.f\.csv\.utf8-kept")),
    ("kept-carried", kill_after_lengthening, appeared(r"\.f\.csv\.utf8-kept-carried")),
    ("as-found", kill_after_lengthening, appeared(r"f\.csv\.as-found.*")),
    ("mend-kept-passing", kill_after_first_row_edit, appeared(r"\.f\.csv\.utf8-mend-kept")),
    ("mend-carried", kill_after_first_row_edit, appeared(r"\.f\.csv\.utf8-mend-kept-carried")),
    ("mend-as-found", kill_after_first_row_edit, appeared(r"f\.csv\.as-found.*")),
    ("undoing", kill_in_undo, undo_cleared),
    ("kept-again-passing", kill_after_repeating, appeared(r"\.f\.csv\.utf8-kept-again")),
    ("kept-again", kill_after_repeating, appeared(r"f\.csv\.as-found-2")),
    ("switching", kill_after_replacing, appeared(r"\.f\.csv\.utf8-switched.*\.part")),
    ("switched-passing", kill_after_replacing, appeared(r"\.f\.csv\.utf8-switched")),
    ("switched", kill_after_replacing, appeared(r"f\.csv\.switched-to-utf8.*")),
]

# The kills that leave a file kept as found under its own name must be
# reached, or the test proves nothing there; the rest depend on how soon a
# poll sees a state that lasts a few milliseconds, and are told when missed.
MUST_REACH = {"as-found", "mend-as-found"}


def main():
    zeq = os.path.realpath(sys.argv[1])
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    only = sys.argv[2:]
    with tempfile.TemporaryDirectory() as top:
        macro = os.path.join(top, "kills.mac")
        with open(macro, "w", encoding="utf-8") as f:
            f.write(MACRO)
        for name, drive, kill_when in CASES:
            if only and name not in only:
                continue
            folder = os.path.join(top, name)
            os.mkdir(folder)
            case = Case(name, folder, zeq, macro)
            drive(case, kill_when)
            if case.skipped:
                print("skipped: " + case.skipped)
                check(name not in MUST_REACH, "%s not reached: %s" % (name, case.skipped))
            else:
                print("ran: %s" % name)
    for failure in failures:
        print("FAIL: " + failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
