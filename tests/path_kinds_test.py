#!/usr/bin/env python3
"""Every command that takes a path, given every kind of path a lab's folders
hold (a folder, a FIFO no program writes, a device, a file of /proc, a
missing file, a file in a missing folder, a loop of links): each answers at
once, or waits where a read waits for a FIFO's writer and is ended by
SIGTERM with a line naming the FIFO; a refusal gives its code and one line
naming the path (and its kind, where the kind is why); nothing is left
beside the path; the next statement runs.
Usage: path_kinds_test.py ZEQ"""
import os
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from lock_wait_run import check, failures, wait_until  # noqa: E402

# The statements of each command; #p is the path under test, #dir the
# folder that holds the run's own files. Those that read come first: those
# behind them may make a file where none was. Each group runs on paths
# made anew, since a delete or a rename takes its path away.
GROUPS = [
    {
        "LOAD SOUNDFILE": "LOAD SOUNDFILE '$#p' /R",
        "NEW FILE /T": "NEW FILE t '$#p' /T",
        "NEW FILE /S": "NEW FILE s '$#p' /S",
        "NEW FILE /X": "NEW FILE x '$#p' /X",
        "NEW FILE /B /R": "NEW FILE br '$#p' /B /R",
        "FILE COPY from": "SET c COPY '$#p' '$#dir/copy.txt'",
        "LOAD MACROCODE": "LOAD MACROCODE '$#p'",
        "LOAD SOUNDFILE /C": "LOAD SOUNDFILE '$#p' 8000 1 PCM16 wave /C",
        "NEW FILE /T /W": "NEW FILE tw '$#p' /T /W",
        "NEW FILE /T /A": "NEW FILE ta '$#p' /T /A",
        "NEW FILE /B": "NEW FILE b '$#p' /B",
        "NEW FILE /Y": "NEW FILE y '$#p' /Y 1 1 1",
        "FILE COPY onto": "SET c COPY '$#dir/src.txt' '$#p'",
        "RENAME onto": "SET c RENAME '$#dir/src.txt' '$#p'",
        "XML SAVE": "SET xs SAVE '$#p'",
        "picture": "SET d Print '$#p' /G /S",
        "graph picture": "SET g Print '$#p' /B",
    },
    {"DELETE": "SET c DELETE '$#p'"},
    {"RENAME from": "SET c RENAME '$#p' '$#dir/renamed.txt'"},
    {"MSG LOGFILE": "MSG LOGFILE '$#p'"},
]
COMMANDS = {name: text for group in GROUPS for name, text in group.items()}

# A FIFO that no program writes is waited for where the README says a
# read waits for its writer.
WAITS = {"NEW FILE /T", "NEW FILE /S", "LOAD MACROCODE"}

# The words the line gives for the kind, where the kind is the reason.
KIND_WORDS = {
    "folder": "is a folder",
    "fifo": "is a FIFO",
    "missing folder": "lies in a folder that does not exist",
    "loop": "is a loop of symbolic links",
}

# Cells whose code is fixed: LOAD SOUNDFILE's default for an open failure,
# FILE COPY's not found for its source, a bad path for a destination whose
# folder does not exist, and not found for the temporary that /proc refuses.
CODES = {
    ("LOAD SOUNDFILE", "fifo"): 247,
    ("LOAD SOUNDFILE", "device"): 247,
    ("FILE COPY from", "missing"): 46,
    ("FILE COPY from", "fifo"): 47,
    ("FILE COPY onto", "missing folder"): 279,
    ("FILE COPY onto", "proc"): 46,
    ("NEW FILE /T /W", "missing folder"): 279,
    ("NEW FILE /T /W", "fifo"): 48,
}

# The log file's refusal sets no code: its line goes to standard error,
# after the statement's row or before it.
CODELESS = {"MSG LOGFILE"}

# At most this long for a statement that answers at once: far above what
# one takes on a busy machine under a sanitizer, far below for ever.
ANSWER_SECONDS = 5


# The macro's first line: its statements run from here on.
BEGINS = "the macro begins"


def kinds(folder):
    """The paths of each kind, made in the folder."""
    fifo = os.path.join(folder, "ff.wav")
    os.mkfifo(fifo)
    sub = os.path.join(folder, "sub")
    os.mkdir(sub)
    os.symlink("loop2", os.path.join(folder, "loop1"))
    os.symlink("loop1", os.path.join(folder, "loop2"))
    found = {
        "folder": sub,
        "fifo": fifo,
        "missing": os.path.join(folder, "nosuch.txt"),
        "missing folder": os.path.join(folder, "nofolder", "x.txt"),
        "loop": os.path.join(folder, "loop1"),
    }
    # The super-user makes a null device of its own, which a DELETE may
    # take, and opens /proc/version to write; anyone else gets the system's
    # null device, which no DELETE or rename is given.
    if os.geteuid() == 0:
        found["device"] = os.path.join(folder, "null")
        os.mknod(found["device"], 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        found["proc"] = "/proc/version"
    else:
        found["device"] = "/dev/null"
    return found


def macro_text(commands):
    lines = ["[MACRO run #p #dir]", "NEW FILE c", "NEW FILE xs /X", "NEW DISPLAY d 'Paths' 1", "NEW GRAPH g 1 d 0",
             "WRITELOG '%s'" % BEGINS]
    for name in commands:
        lines += [COMMANDS[name], "WRITELOG '%s|RC $RC|$EMSG'" % name]
    lines.append("WRITELOG 'next statement ran'")
    return "\n".join(lines) + "\n"


def entries(folder):
    return sorted(os.listdir(folder))


def answers(zeq, folder, kind, path, names):
    """Runs the commands that answer at once on the path, one run while
    they do; a command that does not answer is a failure, and the run goes
    on with the commands behind it. The log lines of each command."""
    got = {}
    while names:
        macro = os.path.join(folder, "run.mac")
        with open(macro, "w", encoding="utf-8") as f:
            f.write(macro_text(names))
        log_path = os.path.join(folder, "run.log")
        with open(log_path, "wb") as log:
            run = subprocess.Popen([zeq, macro, "run", path, folder], stdout=log, stderr=subprocess.STDOUT)
        logged = lambda: open(log_path, encoding="utf-8", errors="replace").read()
        wait_until(lambda: BEGINS in logged().splitlines() or run.poll() is not None, 60)
        seen, last = 0, time.monotonic()
        while run.poll() is None:
            done = sum(1 for line in logged().splitlines() if line.split("|")[0] in names)
            if done > seen:
                seen, last = done, time.monotonic()
            elif time.monotonic() - last > ANSWER_SECONDS:
                break
            time.sleep(0.05)
        hung = run.poll() is None
        if hung:
            run.kill()
        run.wait()
        # Each command's row, and the lines logged while it ran.
        segment = []
        for line in logged().splitlines():
            name = line.split("|")[0]
            if name in names and "|" in line:
                got[name] = (line, "\n".join(segment))
                segment = []
            else:
                segment.append(line)
        text = logged()
        check("Sanitizer" not in text and "runtime error:" not in text, "%s: a sanitizer's report: %s" % (kind, text))
        for name in CODELESS & set(got):
            got[name] = (got[name][0], text)
        if hung:
            stuck = names[len([n for n in names if n in got])]
            check(False, "%s of %s: no answer within %d s" % (stuck, kind, ANSWER_SECONDS))
            names = names[names.index(stuck) + 1:]
        else:
            check("next statement ran" in text, "%s: the statement behind the commands did not run" % kind)
            names = []
    return got


def check_answer(kind, path, name, row, text):
    _, rc, emsg = row.split("|", 2)
    code = int(rc.split()[1])
    what = "%s of %s (%s)" % (name, kind, row)
    expected = CODES.get((name, kind))
    if expected is not None:
        check(code == expected, "%s: code %d, not %d" % (what, code, expected))
    if code == 0 and not (name in CODELESS and kind in KIND_WORDS):
        return
    # One line names the path, as given or as the system resolved it.
    named = [line for line in [emsg] + text.splitlines()
             if "'%s'" % path in line or "'%s'" % os.path.basename(path) in line]
    check(named, "%s: no line names the path" % what)
    if kind in KIND_WORDS and named:
        check(any(KIND_WORDS[kind] in line for line in named), "%s: no line says it %s" % (what, KIND_WORDS[kind]))


def waits(zeq, folder, fifo, name):
    """A read of a FIFO that no program writes waits until SIGTERM, which
    ends it at once with a line naming the FIFO."""
    macro = os.path.join(folder, "wait.mac")
    with open(macro, "w", encoding="utf-8") as f:
        f.write(macro_text([name]))
    log_path = os.path.join(folder, "wait.log")
    with open(log_path, "wb") as log:
        run = subprocess.Popen([zeq, macro, "run", fifo, folder], stdout=log, stderr=subprocess.STDOUT)
    logged = lambda: open(log_path, encoding="utf-8", errors="replace").read()
    wait_until(lambda: BEGINS in logged().splitlines() or run.poll() is not None, 60)
    time.sleep(0.5)
    check(run.poll() is None, "%s of a FIFO: did not wait for its writer (%r)" % (name, logged()))
    run.send_signal(signal.SIGTERM)
    try:
        status = run.wait(ANSWER_SECONDS)
    except subprocess.TimeoutExpired:
        run.kill()
        status = run.wait()
    check(status == 128 + signal.SIGTERM, "%s of a FIFO: status %s after SIGTERM" % (name, status))
    check(fifo in logged() or "'ff.wav'" in logged(), "%s of a FIFO: the end names no FIFO: %r" % (name, logged()))


def main():
    zeq = os.path.realpath(sys.argv[1])
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    for kind in ["folder", "fifo", "device", "proc", "missing", "missing folder", "loop"]:
        for group in GROUPS:
            with tempfile.TemporaryDirectory() as folder:
                paths = kinds(folder)
                if kind not in paths:
                    continue
                path = paths[kind]
                if not path.startswith(folder) and group is not GROUPS[0] and kind != "proc":
                    continue
                with open(os.path.join(folder, "src.txt"), "w") as f:
                    f.write("a row\n")
                before = entries(folder)
                names = [n for n in group if not (kind == "fifo" and n in WAITS)]
                for name, (row, text) in answers(zeq, folder, kind, path, names).items():
                    check_answer(kind, path, name, row, text)
                left = [e for e in entries(folder) if e not in before and e.startswith(".")]
                check(not left, "%s: left beside: %s" % (kind, left))
    with tempfile.TemporaryDirectory() as folder:
        for name in sorted(WAITS):
            waits(zeq, folder, kinds(folder)["fifo"], name)
            for entry in entries(folder):
                path = os.path.join(folder, entry)
                os.rmdir(path) if os.path.isdir(path) and not os.path.islink(path) else os.unlink(path)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
