#!/usr/bin/env python3
"""Start-up where no thread can be had: zeq runs as a user whose process
limit (ulimit -u, counted over the user's processes and threads) leaves it
a few threads or none, from 3 to 8 and two a core beyond (the drawing
pool's threads, one a core, are taken first at start-up). At every limit
the run ends by itself; where the bus could not have its thread, standard
error says "DDE server not started: cannot start a thread: ..." once, and
the program never waits for the bus. Runs as the user nobody on a session
bus of that user's own (the limit does not bind root): needs root,
setpriv, bash and dbus-run-session. The limit counts every process of
nobody: copies of this test run one after the other.

Usage: dde_server_without_threads_test.py ZEQ
"""
import fcntl
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

LINE = "DDE server not started: cannot start a thread: "


def wait_for_processes_of(uid):
    """The limit counts every process of the user: a bus daemon of the run
    before, still ending, would take some of the next run's threads."""
    def owner(pid):
        try:
            return os.stat("/proc/" + pid).st_uid
        except FileNotFoundError:
            return None

    deadline = time.monotonic() + 2
    while time.monotonic() < deadline:
        if not any(owner(pid) == uid for pid in os.listdir("/proc") if pid.isdigit()):
            return
        time.sleep(0.05)


def main():
    zeq = os.path.abspath(sys.argv[1])
    if os.geteuid() != 0 or not shutil.which("setpriv") or not shutil.which("dbus-run-session"):
        return 77
    failures = 0
    refused = 0
    with open("/tmp/zeq-user-nobody.lock", "w") as lock, tempfile.TemporaryDirectory() as folder:
        fcntl.flock(lock, fcntl.LOCK_EX)
        os.chmod(folder, 0o755)
        macro = os.path.join(folder, "a.mac")
        with open(macro, "w") as f:
            f.write("[MACRO main]\nWRITELOG hello\nEXIT\n")
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["QT_QPA_PLATFORM"] = "offscreen"
        # Other tests of the user may hold some of its processes for a moment,
        # moving the one limit at which the bus alone finds no thread: the
        # sweep is made again while it has not found that limit.
        for _ in range(3):
            for limit in range(3, 9 + 2 * (os.cpu_count() or 1)):
                wait_for_processes_of(65534)
                command = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "dbus-run-session", "--",
                           "bash", "-c", 'ulimit -u %d && exec "$0" "$1"' % limit, zeq, macro]
                run = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True, start_new_session=True)
                try:
                    out, err = run.communicate(timeout=30)
                except subprocess.TimeoutExpired:
                    # A program that waits for the bus also ignores the signal
                    # that would end it: all of the run's processes go at once.
                    os.killpg(run.pid, signal.SIGKILL)
                    out, err = run.communicate()
                    print("limit %d: still running after 30 s; stderr:\n%s" % (limit, err))
                    failures += 1
                    continue
                lines = [line for line in err.splitlines() if line.startswith("DDE server not started")]
                if any(line.startswith(LINE) for line in lines):
                    refused += 1
                    if len(lines) != 1:
                        print("limit %d: %d lines where one was due:\n%s" % (limit, len(lines), err))
                        failures += 1
            if refused:
                break
    if refused == 0:
        print("no limit refused the bus its thread")
        failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
