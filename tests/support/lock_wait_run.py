"""What the Python tests of zeq share: failed checks gathered for the exit
status, files read whole, waits for a condition, and a zeq run that meets
a lock this process holds on a file."""
import fcntl
import os
import signal
import subprocess
import time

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


def wait_line(waiter, path):
    """The line zeq logs when waiter has waited a second for a lock on path."""
    return "%s: waits for another program's lock on '%s'" % (waiter, path)


def run_against_lock(command, held, log_path, waiter, release, err_path=None):
    """Runs command (zeq) while this process holds an fcntl lock on the open
    file held; once zeq logs that waiter waits for it, the lock goes
    (release) or zeq gets SIGTERM. Standard error goes to err_path, else
    into the log. Returns zeq's status (None when it did not end within
    30 s) and its log."""
    fcntl.lockf(held, fcntl.LOCK_EX)
    with open(log_path, "wb") as log, open(err_path or os.devnull, "wb") as err:
        run = subprocess.Popen(command, stdout=log, stderr=err if err_path else log)
    logged = lambda: read(log_path).decode("utf-8", "replace")
    try:
        waits = wait_line(waiter, held.name)
        check(wait_until(lambda: waits in logged(), 60), "%s: no line of the wait: %r" % (waiter, logged()))
        if release:
            fcntl.lockf(held, fcntl.LOCK_UN)
        else:
            run.send_signal(signal.SIGTERM)
        try:
            status = run.wait(timeout=30)
        except subprocess.TimeoutExpired:
            status = None
    finally:
        if run.poll() is None:
            run.kill()
            run.wait()
    return status, logged()
