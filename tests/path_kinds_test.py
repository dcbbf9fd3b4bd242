#!/usr/bin/env python3
"""Every command that takes a path, given every kind of path a lab's folders
hold (a folder, a FIFO no program writes, a link to one, a device, a file
of /proc, a missing file, a file in a missing folder, a dangling link, a loop
of links, a name of 255 bytes, and as an ordinary user a file it may not
read or write, in a folder it may not write or search): each answers at
once, or waits where a read waits for a FIFO's writer and is ended by
SIGTERM with a line naming the FIFO; a refusal gives its code and one line
naming the path (and its kind, where the kind is why); nothing is left
beside the path; a link stays a link; a file that could not be read is
never written over; the next statement runs. Beside it, writes in place
into a full disk keep the old file whole, a section item ended on a
read-only or full disk says what it could not write, the temporary a
writer killed during a copy leaves goes with the next copy onto its file,
and names whose bytes are not UTF-8 (`caf\\xe9`, `\\xff\\xfe`) beside a name
that truly holds U+FFFD and a UTF-8 name each reach their own file through
every command, and no other.
Usage: path_kinds_test.py ZEQ"""
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import wave

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "support"))
from lock_wait_run import check, failures, read, wait_until  # noqa: E402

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
        # The first writer meets a dangling link that no write followed yet.
        "FILE COPY onto": "SET c COPY '$#dir/src.txt' '$#p'",
        "LOAD SOUNDFILE /C": "LOAD SOUNDFILE '$#p' 8000 1 PCM16 wave /C",
        "NEW FILE /T /W": "NEW FILE tw '$#p' /T /W",
        "NEW FILE /T /A": "NEW FILE ta '$#p' /T /A",
        "NEW FILE /B": "NEW FILE b '$#p' /B",
        "NEW FILE /Y": "NEW FILE y '$#p' /Y 1 1 1",
        "RENAME onto": "SET c RENAME '$#dir/src.txt' '$#p'",
        "XML SAVE": "SET xs SAVE '$#p'",
        "picture": "SET d Print '$#p' /G /S",
        "graph picture": "SET g Print '$#p' /B",
    },
    {"DELETE": "SET c DELETE '$#p'", "RENAME beside": "SET c RENAME '$#dir/src.txt' '$#p.new'"},
    {"RENAME from": "SET c RENAME '$#p' '$#dir/renamed.txt'"},
    {"MSG LOGFILE": "MSG LOGFILE '$#p'"},
    # A section file written back by SYNC, and at the item's end.
    {"NEW FILE /S": "NEW FILE s '$#p' /S", "SECTION SAVE": "SET s SAVE rowtab New", "SYNC": "SET s SYNC",
     "DELETE item": "DELETE s"},
    {"NEW FILE /S": "NEW FILE s '$#p' /S", "SECTION SAVE": "SET s SAVE rowtab New", "DELETE item": "DELETE s"},
]
COMMANDS = {name: text for group in GROUPS for name, text in group.items()}

# A FIFO that no program writes is waited for where the README says a
# read waits for its writer.
WAITS = {"NEW FILE /T", "NEW FILE /S", "LOAD MACROCODE"}

# The words the line gives for the kind, where the kind is the reason.
KIND_WORDS = {
    "folder": "is a folder",
    "fifo": "is a FIFO",
    "fifo link": "is a FIFO",
    "missing folder": "lies in a folder that does not exist",
    "loop": "is a loop of symbolic links",
    "folder no search": "lies in a folder that may not be searched",
}

# The words that name the side, where the side is not the path's file.
SIDE_WORDS = {
    ("RENAME beside", "folder no write"): "the folder of the destination",
}

# The kinds that only an ordinary user meets: the super-user may read,
# write and search everything.
PERMISSION_KINDS = ["no read", "no write", "folder no write", "folder no search"]

# What an existing file of the run holds before the commands.
OLD_CONTENT = "[Main]\r\na = 1\r\n[Other]\r\nkeep = me\r\n"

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
    # A section file that is there but cannot be read is refused, not
    # taken as new.
    ("NEW FILE /S", "no read"): 47,
    ("NEW FILE /S", "folder no search"): 47,
    # A name as long as a name may be is replaced as any other.
    ("FILE COPY onto", "long name"): 0,
    ("XML SAVE", "long name"): 0,
    ("NEW FILE /T /W", "long name"): 0,
    ("SYNC", "long name"): 0,
}

# Files that a command refused to read must keep what they held.
UNREAD_KINDS = {"no read", "folder no search"}

# The log file's refusal sets no code: its line goes to standard error,
# after the statement's row or before it.
CODELESS = {"MSG LOGFILE"}

# At most this long for a statement that answers at once: far above what
# one takes on a busy machine under a sanitizer, far below for ever.
ANSWER_SECONDS = 5


# The macro's first line: its statements run from here on.
BEGINS = "the macro begins"


NOBODY = 65534
LONG_NAME = "n" * 251 + ".txt"


def own(path, runner):
    """Gives the path to the user the commands run as."""
    if runner.get("user") is not None:
        os.chown(path, NOBODY, NOBODY, follow_symlinks=False)


def kinds(folder, runner):
    """The paths of each kind, made in the folder (which the user that the
    commands run as owns); the permission kinds where runner says they
    bind."""
    fifo = os.path.join(folder, "ff.wav")
    os.mkfifo(fifo)
    sub = os.path.join(folder, "sub")
    os.mkdir(sub)
    os.symlink("loop2", os.path.join(folder, "loop1"))
    os.symlink("loop1", os.path.join(folder, "loop2"))
    os.symlink("ff.wav", os.path.join(folder, "fl.wav"))
    os.symlink("nosuch.txt", os.path.join(folder, "dang.txt"))
    found = {
        "folder": sub,
        "fifo": fifo,
        "fifo link": os.path.join(folder, "fl.wav"),
        "missing": os.path.join(folder, "nosuch.txt"),
        "missing folder": os.path.join(folder, "nofolder", "x.txt"),
        "dangling link": os.path.join(folder, "dang.txt"),
        "loop": os.path.join(folder, "loop1"),
        "long name": os.path.join(folder, LONG_NAME),
    }
    with open(found["long name"], "w", newline="") as f:
        f.write(OLD_CONTENT)
    # A null device of our own, which a DELETE may take; only the
    # super-user can make one. The super-user also opens /proc/version to
    # write. No system device is ever given to a command that may remove,
    # rename or write it.
    if os.geteuid() == 0:
        found["device"] = os.path.join(folder, "null")
        os.mknod(found["device"], 0o666 | stat.S_IFCHR, os.makedev(1, 3))
        found["proc"] = "/proc/version"
    if runner.get("bind"):
        for kind, name, mode in [("no read", "nr.txt", 0o200), ("no write", "nw.txt", 0o400),
                                 ("folder no write", "ro/f.txt", 0o666), ("folder no search", "ns/f.txt", 0o666)]:
            path = os.path.join(folder, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", newline="") as f:
                f.write(OLD_CONTENT)
            os.chmod(path, mode)
            found[kind] = path
    for entry in os.listdir(folder):
        own(os.path.join(folder, entry), runner)
    for name in ["ro/f.txt", "ns/f.txt"]:
        if os.path.exists(os.path.join(folder, name)):
            own(os.path.join(folder, name), runner)
    return found


def lock_folders(folder):
    """Takes writing from the folder of a file and searching from another,
    once their files are made."""
    if os.path.isdir(os.path.join(folder, "ro")):
        os.chmod(os.path.join(folder, "ro"), 0o555)
        os.chmod(os.path.join(folder, "ns"), 0o666)


def unlock_folders(folder):
    for name in ["ro", "ns"]:
        if os.path.isdir(os.path.join(folder, name)):
            os.chmod(os.path.join(folder, name), 0o755)


def ordinary_user(zeq):
    """How the commands run where permissions must bind: the super-user's
    child drops to an unprivileged user id, anyone else runs as itself when
    the system refuses it what a file's mode refuses. The Popen arguments
    and True, or the reason they cannot bind here."""
    if os.geteuid() != 0:
        with tempfile.TemporaryDirectory() as folder:
            probe = os.path.join(folder, "probe")
            open(probe, "w").close()
            os.chmod(probe, 0)
            try:
                open(probe).close()
                return None, "permissions do not bind for this user: a file of mode 000 opens"
            except PermissionError:
                return {"bind": True}, None
    drop = {"user": NOBODY, "group": NOBODY, "extra_groups": [], "bind": True}
    with tempfile.TemporaryDirectory() as folder:
        os.chown(folder, NOBODY, NOBODY)
        try:
            reached = subprocess.run(["/bin/sh", "-c", 'test -x "$1" && test -w "$2"', "sh", zeq, folder],
                                     **popen_arguments(drop, folder)).returncode == 0
        except OSError as error:
            return None, "user id %d is not mapped here: %s" % (NOBODY, error)
    if not reached:
        return None, "user id %d cannot reach %s or a temporary folder" % (NOBODY, zeq)
    return drop, None


def popen_arguments(runner, folder):
    """The arguments that run a program as the runner says, with a home and
    a temporary folder of its own in the case's folder."""
    arguments = {k: v for k, v in runner.items() if k in ("user", "group", "extra_groups")}
    if runner.get("user") is not None:
        home = os.path.join(folder, ".home")
        os.makedirs(home, exist_ok=True)
        os.chown(home, NOBODY, NOBODY)
        env = dict(os.environ, HOME=home, TMPDIR=home)
        env.pop("XDG_RUNTIME_DIR", None)
        arguments["env"] = env
    return arguments


def macro_text(commands):
    lines = ["[MACRO run #p #dir]", "NEW FILE c", "NEW FILE xs /X", "NEW DISPLAY d 'Paths' 1", "NEW GRAPH g 1 d 0",
             "NEW TABLE rowtab 1", "SET rowtab DEFINE 0 STRING a", "NEW FILE rows '$#dir/rows.txt' /T",
             "SET rows LOAD rowtab",
             "WRITELOG '%s'" % BEGINS]
    for name in commands:
        lines += [COMMANDS[name], "WRITELOG '%s|RC $RC|$EMSG'" % name]
    lines.append("WRITELOG 'next statement ran'")
    return "\n".join(lines) + "\n"


def entries(folder):
    return sorted(os.listdir(folder))


def answers(zeq, folder, kind, path, names, runner):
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
            run = subprocess.Popen([zeq, macro, "run", path, folder], stdout=log, stderr=subprocess.STDOUT,
                                   **popen_arguments(runner, folder))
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


# Commands whose refusal names another path than the one under test.
NAMED = {"RENAME beside": "%s.new"}


# Statements on the item a statement before them made: where it was not
# made, they answer that there is no such item, and the line that named the
# path was the maker's.
ON_ITEM = {"SECTION SAVE", "SYNC", "DELETE item"}
NO_SUCH_ITEM = 379


def check_answer(kind, path, name, row, text):
    path = NAMED.get(name, "%s") % path
    _, rc, emsg = row.split("|", 2)
    code = int(rc.split()[1])
    if name in ON_ITEM and code == NO_SUCH_ITEM:
        return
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
    side = SIDE_WORDS.get((name, kind))
    if side and named:
        check(any(side in line for line in named), "%s: no line names %s" % (what, side))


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


def full_disk_in_place(zeq, runner):
    """Writable files in a folder the user may not write, on a full disk:
    each refused write answers with a line naming the path, and each file
    holds its old content or the whole new one, never a mix."""
    if os.geteuid() != 0 or runner.get("user") is None:
        print("skipped: writes in place on a full disk: only the super-user mounts the small disk they need here")
        return
    with tempfile.TemporaryDirectory() as folder:
        os.chown(folder, NOBODY, NOBODY)
        disk = os.path.join(folder, "disk")
        os.mkdir(disk)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", disk],
                          stderr=subprocess.DEVNULL).returncode != 0:
            print("skipped: writes in place on a full disk: no tmpfs can be mounted here")
            return
        try:
            rows = "".join("row %04d of the new content, longer than a page of the disk\n" % i for i in range(200))
            sources = {"big.txt": rows, "rows.txt": rows,
                       "big.xml": "<?xml version=\"1.0\"?>\n<top>%s</top>\n" % "".join(
                           "<row n=\"%d\">%s</row>" % (i, "x" * 40) for i in range(200))}
            for name, text in sources.items():
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
            olds = {}
            for name in ["f.txt", "x.xml", "s.ini", "p.png"]:
                olds[name] = ("old %s, kept whole\n" % name).encode()
                with open(os.path.join(disk, name), "wb") as f:
                    f.write(olds[name])
                os.chmod(os.path.join(disk, name), 0o666)
            # The disk full to its last block.
            filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
            try:
                while os.write(filler, b"\0" * 4096) > 0:
                    pass
            except OSError:
                pass
            os.close(filler)
            before = entries(disk)
            statements = [
                ("FILE COPY onto", "SET c COPY '$#dir/big.txt' '$#dir/disk/f.txt'"),
                ("XML SAVE", "NEW FILE bx '$#dir/big.xml' /X\nSET bx SAVE '$#dir/disk/x.xml'"),
                ("SYNC", "NEW FILE s '$#dir/disk/s.ini' /S\nSET s SAVE rowtab New\nSET s SYNC"),
                ("picture", "SET d Print '$#dir/disk/p.png' /B /S"),
            ]
            macro = os.path.join(folder, "full.mac")
            with open(macro, "w") as f:
                f.write("[MACRO run #dir]\nNEW FILE c\nNEW DISPLAY d 'Paths' 1\nNEW TABLE rowtab 1\n"
                        "SET rowtab DEFINE 0 STRING a\nNEW FILE rows '$#dir/rows.txt' /T\nSET rows LOAD rowtab\n")
                for name, text in statements:
                    f.write("%s\nWRITELOG '%s|RC $RC|$EMSG'\n" % (text, name))
                f.write("WRITELOG 'next statement ran'\n")
            try:
                done = subprocess.run([zeq, macro, "run", folder], capture_output=True, timeout=60,
                                      **popen_arguments(runner, folder))
                text = (done.stdout + done.stderr).decode("utf-8", "replace")
            except subprocess.TimeoutExpired:
                text = ""
                check(False, "full disk: no end within 60 s")
            check("next statement ran" in text, "full disk: the statement behind the writes did not run: %r" % text)
            for (name, _), target in zip(statements, ["f.txt", "x.xml", "s.ini", "p.png"]):
                row = [line for line in text.splitlines() if line.startswith(name + "|")]
                now = read(os.path.join(disk, target))
                check(row and not row[0].startswith(name + "|RC 0|"),
                      "full disk: %s answered %s" % (name, row[0] if row else "nothing"))
                check(row and target in row[0] + text,
                      "full disk: %s: no line names '%s' (%s)" % (name, target, row[0] if row else ""))
                check(now == olds[target], "full disk: %s left %d bytes in %s, not its old %d: %r" %
                      (name, len(now), target, len(olds[target]), now[:40]))
            left = [e for e in entries(disk) if e not in before]
            check(not left, "full disk: left beside: %s" % left)
        finally:
            subprocess.run(["umount", "-l", disk])


def section_item_ends(zeq):
    """A section item whose changed sections meet a read-only or a full disk
    at its end: DELETE answers 7 with a line naming the file, and the run's
    end names it on standard error with status 1; the file keeps its old
    content either way."""
    if os.geteuid() != 0:
        print("skipped: a section item's end on a read-only or full disk: only the super-user mounts the disk")
        return
    for disk_kind in ["read-only", "full"]:
        for ending in ["DELETE item", "the run's end"]:
            with tempfile.TemporaryDirectory() as folder:
                disk = os.path.join(folder, "disk")
                os.mkdir(disk)
                if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0755", "tmpfs", disk],
                                  stderr=subprocess.DEVNULL).returncode != 0:
                    print("skipped: a section item's end: no tmpfs can be mounted here")
                    return
                try:
                    target = os.path.join(disk, "s.ini")
                    with open(target, "w", newline="") as f:
                        f.write(OLD_CONTENT)
                    if disk_kind == "read-only":
                        subprocess.run(["mount", "-o", "remount,ro", disk], check=True)
                    else:
                        filler = os.open(os.path.join(disk, "filler"), os.O_WRONLY | os.O_CREAT)
                        try:
                            while os.write(filler, b"\0" * 4096) > 0:
                                pass
                        except OSError:
                            pass
                        os.close(filler)
                    with open(os.path.join(folder, "rows.txt"), "w") as f:
                        f.write("".join("row %04d that the disk cannot take\n" % i for i in range(200)))
                    macro = os.path.join(folder, "end.mac")
                    with open(macro, "w") as f:
                        f.write("[MACRO run #dir]\nNEW TABLE rowtab 1\nSET rowtab DEFINE 0 STRING a\n"
                                "NEW FILE rows '$#dir/rows.txt' /T\nSET rows LOAD rowtab\n"
                                "NEW FILE s '$#dir/disk/s.ini' /S\nSET s SAVE rowtab New\n")
                        if ending == "DELETE item":
                            f.write("DELETE s\nWRITELOG 'DELETE item|RC $RC|$EMSG'\n")
                        f.write("WRITELOG 'next statement ran'\n")
                    what = "%s disk, %s" % (disk_kind, ending)
                    try:
                        done = subprocess.run([zeq, macro, "run", folder], capture_output=True, timeout=60)
                    except subprocess.TimeoutExpired:
                        check(False, "%s: no end within 60 s" % what)
                        continue
                    out = done.stdout.decode("utf-8", "replace")
                    err = done.stderr.decode("utf-8", "replace")
                    check("next statement ran" in out + err, "%s: the statement behind did not run: %r" % (what, out))
                    if ending == "DELETE item":
                        row = [line for line in (out + err).splitlines() if line.startswith("DELETE item|")]
                        check(row and row[0].startswith("DELETE item|RC 7|") and "s.ini" in row[0],
                              "%s: DELETE answered %s" % (what, row[0] if row else "nothing"))
                    else:
                        check(done.returncode == 1, "%s: status %d, not 1" % (what, done.returncode))
                        check("s.ini" in err, "%s: standard error names no s.ini: %r" % (what, err))
                    check(read(target).decode("utf-8", "replace") == OLD_CONTENT,
                          "%s: s.ini no longer holds its old content" % what)
                finally:
                    subprocess.run(["umount", "-l", disk])


def leftovers_of_a_kill(zeq):
    """What a writer killed during a copy leaves beside the file: its
    temporary, which the next copy onto the same file removes once no
    process holds it locked and it has not changed for many minutes;
    nothing else goes, and nothing at the program's start."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "src.bin"), "wb") as f:
            f.write(b"the new content\n")
        hour_ago = time.time() - 3600
        left = {".t.bin.tmp4000001-0": hour_ago, ".t.bin.tmp4000002-3": hour_ago, ".t.bin.tmp4000003-0": time.time(),
                ".t.bin.tmp4000004-0": hour_ago, ".o.bin.tmp4000001-0": hour_ago}
        for name, when in left.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"part of a copy\n")
            os.utime(os.path.join(folder, name), (when, when))
        # A writer that is alive holds its temporary locked; killed, it
        # holds nothing.
        holder = subprocess.Popen([sys.executable, "-c", "import fcntl, sys, time\n"
                                   "f = open(sys.argv[1], 'r+')\nfcntl.lockf(f, fcntl.LOCK_EX)\n"
                                   "print('locked', flush=True)\ntime.sleep(600)\n",
                                   os.path.join(folder, ".t.bin.tmp4000004-0")], stdout=subprocess.PIPE)
        try:
            check(holder.stdout.readline().strip() == b"locked", "a kill: the holder took no lock")

            def copy(target):
                macro = os.path.join(folder, "copy.mac")
                with open(macro, "w") as f:
                    f.write("[MACRO run #dir]\nNEW FILE c\nSET c COPY '$#dir/src.bin' '$#dir/%s'\n"
                            "WRITELOG 'copy|RC $RC|$EMSG'\n" % target)
                done = subprocess.run([zeq, macro, "run", folder], capture_output=True, timeout=60)
                text = (done.stdout + done.stderr).decode("utf-8", "replace")
                check("copy|RC 0|" in text, "a kill: the copy onto %s answered %r" % (target, text))

            copy("other.bin")
            check(all(os.path.exists(os.path.join(folder, name)) for name in left),
                  "a kill: a run that did not replace t.bin removed its temporaries: %s" % entries(folder))
            copy("t.bin")
            now = set(entries(folder))
            for name in [".t.bin.tmp4000001-0", ".t.bin.tmp4000002-3"]:
                check(name not in now, "a kill: the next copy onto t.bin left %s" % name)
            for name in [".t.bin.tmp4000003-0", ".t.bin.tmp4000004-0", ".o.bin.tmp4000001-0"]:
                check(name in now, "a kill: the copy onto t.bin removed %s" % name)
            holder.kill()
            holder.wait()
            copy("t.bin")
            check(".t.bin.tmp4000004-0" not in entries(folder),
                  "a kill: the temporary of a writer killed meanwhile stayed after the next copy")
            check(read(os.path.join(folder, "t.bin")) == b"the new content\n", "a kill: t.bin was not copied")
        finally:
            if holder.poll() is None:
                holder.kill()
                holder.wait()


# Names side by side in one folder: two whose bytes are not UTF-8, the one
# that U+FFFD stands for in UTF-8 (where such names were once taken), and
# a UTF-8 name. Each is given to every command in its turn, by the command
# line; the command must touch that file and leave the others as they were.
TWIN_STEMS = {"latin": b"caf\xe9", "ff": b"\xff\xfe", "twin": b"caf\xef\xbf\xbd", "utf8": b"caf\xc3\xa9"}

# name: (extension, effect, statements). {p} is the path under test without
# its extension, {d} the command's own folder; a reader logs "got K <...>"
# (K the command's number) or leaves a copy named in TWIN_COPIES. Effects:
# read (the file stays), replace (it changes), create (it is made where
# only its neighbours are), remove, rename (it moves away), onto (another
# file moves or is copied onto it).
TWIN_COMMANDS = [
    ("NEW FILE /T", ".txt", "read", "NEW FILE t{k} '{p}.txt' /T\nREAD t{k} /N line\nWRITELOG 'got {k} <$line>'"),
    ("NEW FILE /S", ".ini", "read",
     "NEW TABLE rt{k} 1\nSET rt{k} DEFINE 0 STRING a\nNEW FILE s{k} '{p}.ini' /S\nSET s{k} LOAD rt{k} Main\n"
     "WRITELOG 'got {k} <rt{k}[0,a]>'"),
    ("LOAD SOUNDFILE", ".wav", "read",
     "LOAD SOUNDFILE '{p}.wav' /R\nNEW WAVE w{k} 0_100%\n#len := EVAL w{k}[!LENGTH]\nWRITELOG 'got {k} <len $#len>'"),
    ("XML", ".xml", "read", "NEW FILE xr{k} '{p}.xml' /X\nSET xr{k} SAVE '{d}/copy.xml'"),
    ("FILE COPY from", ".txt", "read", "SET c COPY '{p}.txt' '{d}/copy.txt'"),
    ("FILE COPY onto", ".txt", "onto", "SET c COPY '{d}/src.dat' '{p}.txt'"),
    ("NEW FILE /T /W", ".txt", "replace", "NEW FILE tw{k} '{p}.txt' /T /W\nWRITE tw{k} written /N\nDELETE tw{k}"),
    ("NEW FILE /T /A", ".txt", "replace", "NEW FILE ta{k} '{p}.txt' /T /A\nWRITE ta{k} appended /N\nDELETE ta{k}"),
    ("SECTION SYNC", ".ini", "replace", "NEW FILE ss{k} '{p}.ini' /S\nSET ss{k} SAVE rowtab New\nSET ss{k} SYNC"),
    ("XML SAVE", ".xml", "replace", "NEW FILE xs{k} /X\nSET xs{k} ROOT r\nSET xs{k} SAVE '{p}.xml'"),
    ("picture", ".png", "replace", "SET d Print '{p}.png' /G /S"),
    ("graph picture", ".png", "replace", "SET g Print '{p}.png' /B"),
    # The page is written when the display's STOP comes, which MSG LOOP waits for.
    ("PDF", ".pdf", "replace",
     "x := PRINTSETTINGS 1 1 1 0 5 2 1 1 1 1 10 20 '{p}.pdf'\nx := SET d Print PRINTER\nMSG LOOP\n"
     "WRITELOG 'printed {k}: $#MSG'"),
    ("NEW FILE /B", ".bin", "create", "NEW FILE b{k} '{p}.bin' /B\nDELETE b{k}"),
    ("NEW FILE /Y", ".gdx", "create", "NEW FILE y{k} '{p}.gdx' /Y 1 1 1\nDELETE y{k}"),
    ("LOAD SOUNDFILE /C", ".wav", "create", "LOAD SOUNDFILE '{p}.wav' 8000 1 PCM16 wave /C\nUNLOAD SOUNDFILE '{p}.wav'"),
    ("SYSTEM MKDIR", ".d", "create", "x := SYSTEM MKDIR '{p}.d'"),
    ("SYSTEM RMDIR", ".d", "remove", "x := SYSTEM RMDIR '{p}.d'"),
    ("DELETE", ".txt", "remove", "SET c DELETE '{p}.txt'"),
    ("RENAME from", ".txt", "rename", "SET c RENAME '{p}.txt' '{d}/renamed.txt'"),
    ("RENAME onto", ".txt", "create", "SET c RENAME '{d}/src.dat' '{p}.txt'"),
    # Last: the log goes on into the file.
    ("MSG LOGFILE", ".log", "replace", "MSG LOGFILE '{p}.log'\nWRITELOG 'into the log file {k}'"),
]
# Readers that leave a copy of what they read.
TWIN_COPIES = {"XML": "copy.xml", "FILE COPY from": "copy.txt", "RENAME from": "renamed.txt"}


def twin_content(extension, label):
    """What the file of that extension and label holds before the run."""
    if extension == ".wav":
        return None  # written by write_wav: its length tells it
    return {".ini": "[Main]\r\nwho = %s\r\n" % label, ".xml": "<r>%s</r>\n" % label}.get(
        extension, "old %s\n" % label).encode()


TWIN_LENGTHS = {"latin": 100, "ff": 200, "twin": 300, "utf8": 400}


def write_twin(folder, stem, extension, label):
    path = os.path.join(folder, stem + extension.encode())
    if extension == ".d":
        os.mkdir(path)
    elif extension == ".wav":
        with wave.open(open(path, "wb"), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(8000)
            w.writeframes(b"\x01\x00" * TWIN_LENGTHS[label])
    else:
        with open(path, "wb") as f:
            f.write(twin_content(extension, label))


def snapshot(folder):
    """Every entry of the folder and what it holds."""
    found = {}
    for entry in os.listdir(folder):
        path = os.path.join(folder, entry)
        found[entry] = "folder" if os.path.isdir(path) else read(path)
    return found


def twin_run(zeq, folder, stem, lines):
    macro = os.path.join(folder, b"twins.mac")
    with open(macro, "w", encoding="utf-8") as f:
        f.write("[MACRO run #n #dir]\nNEW FILE c\nNEW DISPLAY d 'Names' 1\nNEW GRAPH g 1 d 0\nNEW TABLE rowtab 1\n"
                "SET rowtab DEFINE 0 STRING a\nNEW FILE rows '$#dir/rows.txt' /T\nSET rows LOAD rowtab\n")
        f.write("\n".join(lines) + "\nWRITELOG 'next statement ran'\n")
    try:
        done = subprocess.run([zeq, macro, "run", stem, folder], capture_output=True, timeout=120)
        return (done.stdout + done.stderr).decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        check(False, "names: no end within 120 s")
        return ""


def names_beside_twins(zeq):
    """Each name of TWIN_STEMS through every command, the others beside it."""
    for label, stem in TWIN_STEMS.items():
        with tempfile.TemporaryDirectory() as text_folder:
            folder = os.fsencode(text_folder)
            with open(os.path.join(folder, b"rows.txt"), "w") as f:
                f.write("y = 3\n")
            lines, before = [], {}
            for k, (name, extension, effect, statements) in enumerate(TWIN_COMMANDS):
                sub = os.path.join(folder, str(k).encode())
                os.mkdir(sub)
                for other, other_stem in TWIN_STEMS.items():
                    if other != label or effect != "create":
                        write_twin(sub, other_stem, extension, other)
                with open(os.path.join(sub, b"src.dat"), "wb") as f:
                    f.write(b"source row\n")
                before[k] = snapshot(sub)
                text = statements.format(k=k, p="$#dir/%d/$#n" % k, d="$#dir/%d" % k)
                lines += [text, "WRITELOG '%s|RC $RC|$EMSG'" % name]
            log = twin_run(zeq, folder, stem, lines)
            log_file = os.path.join(folder, str(len(TWIN_COMMANDS) - 1).encode(), stem + b".log")
            if os.path.exists(log_file):
                log += read(log_file).decode("utf-8", "replace")
            check("next statement ran" in log, "names, %s: the run did not end its macro: %r" % (label, log[-2000:]))
            for k, (name, extension, effect, _) in enumerate(TWIN_COMMANDS):
                twin_check(label, stem, k, name, extension, effect, os.path.join(folder, str(k).encode()),
                           before[k], log)


def twin_check(label, stem, k, name, extension, effect, sub, before, log):
    what = "names: %s of %s" % (name, label)
    target = (stem + extension.encode()).decode("utf-8", "surrogateescape")
    row = [line for line in log.splitlines() if line.startswith(name + "|")]
    check(row and row[0].startswith(name + "|RC 0|"), "%s answered %s" % (what, row[0] if row else "nothing"))
    after = snapshot(sub)
    names = {os.fsdecode(n) for n in set(before) | set(after)}
    for entry in sorted(names):
        key = os.fsencode(entry)
        was, now = before.get(key), after.get(key)
        if entry == target:
            continue
        moved = {"onto": ["src.dat"] if name.startswith("RENAME") else [], "create": ["src.dat"]}.get(effect, [])
        if entry in TWIN_COPIES.values() or (entry in moved and now is None):
            continue
        check(was == now, "%s: %r changed (%r to %r)" % (what, entry, was and was[:40], now and now[:40]))
    was, now = before.get(os.fsencode(target)), after.get(os.fsencode(target))
    if effect == "read":
        check(now == was, "%s: the file read changed" % what)
        if name in TWIN_COPIES:
            copy = after.get(TWIN_COPIES[name].encode())
            check(copy is not None and label.encode() in copy, "%s: the copy holds %r" % (what, copy and copy[:60]))
        else:
            got = [line for line in log.splitlines() if line.startswith("got %d <" % k)]
            wanted = "len %d" % TWIN_LENGTHS[label] if extension == ".wav" else label
            check(got and wanted in got[0], "%s: read %r, not %s" % (what, got, wanted))
    elif effect == "replace":
        check(now is not None and now != was, "%s: the file was not written" % what)
    elif effect in ("create", "onto"):
        check(now is not None, "%s: the file was not made" % what)
        if name in ("FILE COPY onto", "RENAME onto"):
            check(now == b"source row\n", "%s: the file holds %r" % (what, now and now[:40]))
    elif effect == "remove":
        check(now is None, "%s: the file is still there" % what)
    elif effect == "rename":
        copy = after.get(TWIN_COPIES[name].encode())
        check(now is None and copy is not None and label.encode() in copy, "%s: the file did not move" % what)


def listing_fed_back(zeq):
    """The names a folder listing gives reach their files: each found name,
    given back to FILE COPY, copies that very file."""
    with tempfile.TemporaryDirectory() as text_folder:
        folder = os.fsencode(text_folder)
        files = os.path.join(folder, b"in")
        os.mkdir(files)
        for label, stem in TWIN_STEMS.items():
            write_twin(files, stem, ".txt", label)
        with open(os.path.join(folder, b"rows.txt"), "w") as f:
            f.write("y = 3\n")
        lines = ["#a := '*'", "NEW FILE l /L", "SET l FIND '$#dir/in/$#a.txt'"]
        for k in range(len(TWIN_STEMS)):
            lines += ["SET c COPY 'l[!PATH]' '$#dir/out%d.txt'" % k, "WRITELOG 'copy %d|RC $RC|$EMSG'" % k,
                      "SET l NEXT"]
        log = twin_run(zeq, folder, b"x", lines)
        copied = []
        for k in range(len(TWIN_STEMS)):
            out = os.path.join(folder, b"out%d.txt" % k)
            copied.append(read(out).decode("utf-8", "replace") if os.path.exists(out) else "")
        copied.sort()
        wanted = sorted("old %s\n" % label for label in TWIN_STEMS)
        check(copied == wanted, "names: the listing fed back copied %r, not %r (%r)" % (copied, wanted, log[-1500:]))


def main():
    zeq = os.path.realpath(sys.argv[1])
    os.environ["QT_QPA_PLATFORM"] = "offscreen"
    runner, why = ordinary_user(zeq)
    if why:
        print("skipped: the kinds %s: %s" % (", ".join(PERMISSION_KINDS), why))
        runner = {}
    as_root = {}
    for kind in ["folder", "fifo", "fifo link", "device", "proc", "missing", "missing folder", "dangling link", "loop",
                 "long name"] + PERMISSION_KINDS:
        # The permission kinds run as the ordinary user; the others as this
        # process, which may make devices.
        kind_runner = runner if kind in PERMISSION_KINDS else as_root
        for index, group in enumerate(GROUPS):
            with tempfile.TemporaryDirectory() as folder:
                paths = kinds(folder, dict(kind_runner, bind=kind in PERMISSION_KINDS and bool(runner)))
                if kind not in paths:
                    continue
                path = paths[kind]
                if not path.startswith(folder) and group is not GROUPS[0] and kind != "proc":
                    continue
                for name, text in [("src.txt", "a row\n"), ("rows.txt", "y = 3\n")]:
                    with open(os.path.join(folder, name), "w") as f:
                        f.write(text)
                    own(os.path.join(folder, name), kind_runner)
                popen_arguments(kind_runner, folder)
                own(folder, kind_runner)
                lock_folders(folder)
                before = entries(folder)
                names = [n for n in group if not (kind in ("fifo", "fifo link") and n in WAITS)]
                for name, (row, text) in answers(zeq, folder, kind, path, names, kind_runner).items():
                    check_answer(kind, path, name, row, text)
                unlock_folders(folder)
                left = [e for e in entries(folder) if e not in before and e.startswith(".")]
                check(not left, "%s: left beside: %s" % (kind, left))
                if kind == "dangling link":
                    check(os.path.islink(path), "%s, group %d: the link was replaced" % (kind, index))
                if kind in UNREAD_KINDS and index >= len(GROUPS) - 2:
                    os.chmod(path, 0o600)
                    now = read(path).decode("utf-8", "replace")
                    check(now == OLD_CONTENT, "%s, group %d: a file that could not be read now holds %r" %
                          (kind, index, now))
    full_disk_in_place(zeq, runner)
    section_item_ends(zeq)
    leftovers_of_a_kill(zeq)
    names_beside_twins(zeq)
    listing_fed_back(zeq)
    with tempfile.TemporaryDirectory() as folder:
        for name in sorted(WAITS):
            waits(zeq, folder, kinds(folder, {})["fifo"], name)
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
