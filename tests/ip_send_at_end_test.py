#!/usr/bin/env python3
"""What an IP item's sends left when the program ends goes before it ends:
a peer that reads slowly gets every byte, the last message too, and the
status is 0. A peer that never reads: the program waits the item's send
time-out (10 s where that is 0), then standard error says what was not
sent and the status is 1.
At SIGTERM, SIGINT or SIGHUP the sends of all items go on together while
their peers take bytes and stop once none has moved for a second: the
program ends within a few seconds whatever the time-outs and however many
items wait, with status 128 + the signal and standard error naming what
was not sent, also when the signal comes while RESET, DELETE or a CONNECT
elsewhere waits for what sends left; a peer that takes bytes after the
signal gets them all.
Usage: ip_send_at_end_test.py ZEQ"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

MACRO = """[MACRO send #port #timeout]
// 8 MiB and a last message, sent without W; the macro ends at once.
#s := x
FOR #i := 0 TO $#i < 23 STEP #i := EVAL $#i + 1
  #s := '$#s$#s'
END
NEW IP i 127.0.0.1 0 127.0.0.1 $#port $#timeout
NEW VALUE v on 10
#rc := 7
WHILE $#rc != 0
  MSG LOOP
  i SEND first * * *
  #rc := $RC
END
DELETE v
i SEND '$#s' * * *
#big := $RC
i SEND after * * *
WRITELOG 'sent: $#big $RC'
EXIT 0
[MACRO wait #timeout #then #port1 #port2]
// The same to one peer, or two (items i1 and i2), then the macro waits for
// messages, or first for a SEND with W behind them ('block'), for i1's
// RESET, DELETE or CONNECT elsewhere (local port 0 is not the one it has).
#s := x
FOR #i := 0 TO $#i < 23 STEP #i := EVAL $#i + 1
  #s := '$#s$#s'
END
NEW VALUE v on 10
#k := 1
WHILE $#k <= 2
  #port := $#port1
  IF $#k == 2 THEN
    #port := $#port2
  END
  IF $#port != 0 THEN
    NEW IP i$#k 127.0.0.1 0 127.0.0.1 $#port $#timeout
    #rc := 7
    WHILE $#rc != 0
      MSG LOOP
      i$#k SEND first * * *
      #rc := $RC
    END
    i$#k SEND '$#s' * * *
    i$#k SEND after * * *
  END
  #k := EVAL $#k + 1
END
DELETE v
WRITELOG ready
IF '$#then' == 'block' THEN
  i1 SEND last * * * /W
  WRITELOG 'blocking send: $RC'
END
IF '$#then' == 'reset' THEN
  i1 RESET
END
IF '$#then' == 'delete' THEN
  DELETE i1
END
IF '$#then' == 'connect' THEN
  i1 CONNECT 127.0.0.1 0 127.0.0.1 $#port1
END
DO FOREVER
  MSG LOOP
END
"""
STREAM = b"first\n\0" + b"x" * (1 << 23) + b"\n\0after\n\0"
# How long the program may take to end after a signal.
SIGNAL_END_LIMIT = 5.0


class Peer:
    """Accepts one client and reads 64 KiB every 2 ms ("slow"), nothing
    ("never"), or all it can once `go` is set ("later")."""

    def __init__(self, reads):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.port = self.listener.getsockname()[1]
        self.received = bytearray()
        self.go = threading.Event()
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.serve, args=(reads,))
        self.thread.start()

    def serve(self, reads):
        client, _ = self.listener.accept()
        with client:
            if reads == "never":
                self.done.wait()
                return
            if reads == "later":
                self.go.wait()
            while chunk := client.recv(65536):
                self.received.extend(chunk)
                if reads == "slow":
                    time.sleep(0.002)

    def stop(self):
        self.go.set()
        self.done.set()
        self.thread.join()
        self.listener.close()


def zeq_env():
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    return env


def run(zeq, folder, reads, timeout):
    """Runs the macro "send" against a peer; the status, standard output and
    error, the bytes received and the port."""
    peer = Peer(reads)
    try:
        result = subprocess.run([zeq, "send.mac", "send", str(peer.port), str(timeout)], cwd=folder, env=zeq_env(),
                                capture_output=True, text=True, timeout=90)
    finally:
        peer.stop()
    return result, bytes(peer.received), peer.port


def wait_for_line(path, line, process):
    """True once the file holds the line (60 s at most, while the process runs)."""
    for _ in range(600):
        with open(path) as log:
            if line in log.read().splitlines():
                return True
        if process.poll() is not None:
            return False
        time.sleep(0.1)
    return False


def end_by_signal(zeq, folder, signum, arguments, ready, peers):
    """Starts zeq with the arguments, sends the signal once its log holds the
    line `ready`, lets the peers read, and waits for its end (15 s at most,
    then it is killed). The status (None when killed), the seconds it took
    after the signal, and standard error."""
    out, err = os.path.join(folder, "out.log"), os.path.join(folder, "err.log")
    # The signals' default actions, whatever the caller ignores.
    with open(out, "w") as stdout, open(err, "w") as stderr:
        process = subprocess.Popen(["env", "--default-signal", zeq] + arguments, cwd=folder, env=zeq_env(),
                                   stdout=stdout, stderr=stderr)
    try:
        if not wait_for_line(out, ready, process):
            return "not ready", 0, open(out).read() + open(err).read()
        time.sleep(0.3)
        sent = time.monotonic()
        process.send_signal(signum)
        for peer in peers:
            peer.go.set()
        try:
            status = process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            status = None
        return status, time.monotonic() - sent, open(err).read()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def main():
    zeq = os.path.realpath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "send.mac"), "w") as macro:
            macro.write(MACRO)
        for timeout in (0, 60000):
            result, received, _ = run(zeq, folder, "slow", timeout)
            case = f"slow peer, time-out {timeout}"
            if result.returncode != 0 or "not written whole" in result.stderr:
                failures.append(f"{case}: status {result.returncode}: {result.stderr}")
            if "sent: 0 0" not in result.stdout.splitlines():
                failures.append(f"{case}: {result.stdout}")
            if received != STREAM:
                failures.append(f"{case}: {len(received)} of {len(STREAM)} bytes received")
        for timeout, limit in ((500, 500), (0, 10000)):
            result, _, port = run(zeq, folder, "never", timeout)
            case = f"peer that never reads, time-out {timeout}"
            said = rf"zeq: item i not written whole: \d+ bytes not sent to 127\.0\.0\.1 port {port} within {limit} ms"
            if result.returncode != 1:
                failures.append(f"{case}: status {result.returncode}")
            if not any(re.fullmatch(said, line) for line in result.stderr.splitlines()):
                failures.append(f"{case}: {result.stderr}")

        # Signals: peers that never read, one or two items, and one that
        # reads only once the signal came; a SEND with W that waits without
        # end; a signal while the macro's own end waits for a peer that
        # never reads; a signal while RESET, DELETE or CONNECT elsewhere waits
        # for what sends left.
        cases = [(signum, "60000", ["never"], "loop") for signum in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)]
        cases += [(signal.SIGTERM, "0", ["never", "never"], "loop"), (signal.SIGTERM, "0", ["later", "never"], "loop"),
                  (signal.SIGTERM, "0", ["never"], "block"), (signal.SIGTERM, "60000", ["never"], "send")]
        cases += [(signal.SIGTERM, "60000", ["never"], "reset"), (signal.SIGTERM, "0", ["never"], "delete"),
                  (signal.SIGTERM, "60000", ["never"], "connect")]
        for signum, timeout, reads, macro in cases:
            peers = [Peer(each) for each in reads]
            case = f"{signal.Signals(signum).name}, time-out {timeout}, peers {reads}, macro {macro}"
            try:
                if macro != "send":
                    ports = [str(peer.port) for peer in peers] + ["0"]
                    arguments, ready = ["send.mac", "wait", timeout, macro] + ports[:2], "ready"
                else:
                    arguments, ready = ["send.mac", "send", str(peers[0].port), timeout], "sent: 0 0"
                status, seconds, stderr = end_by_signal(zeq, folder, signum, arguments, ready, peers)
            finally:
                for peer in peers:
                    peer.stop()
            if status != 128 + signum or seconds > SIGNAL_END_LIMIT:
                failures.append(f"{case}: status {status} after {seconds:.1f} s: {stderr}")
            lines = stderr.splitlines()
            for number, (peer, each) in enumerate(zip(peers, reads), 1):
                name = "i" if macro == "send" else f"i{number}"
                said = (rf"zeq: item {name} not written whole: \d+ bytes not sent to 127\.0\.0\.1 port {peer.port}"
                        rf" when signal {int(signum)} ended the program")
                named = any(re.fullmatch(said, line) for line in lines)
                if named != (each == "never"):
                    failures.append(f"{case}: item {name}: {stderr}")
                if each == "later" and bytes(peer.received) != STREAM:
                    failures.append(f"{case}: {len(peer.received)} of {len(STREAM)} bytes received")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("all cases pass")


main()
