#!/usr/bin/env python3
"""What an IP item's sends left when the program ends goes before it ends:
a peer that reads slowly gets every byte, the last message too, and the
status is 0. A peer that never reads: the program waits the item's send
time-out (10 s where that is 0), then standard error says what was not
sent and the status is 1.
Usage: ip_send_at_end_test.py ZEQ"""
import os
import re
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
"""
STREAM = b"first\n\0" + b"x" * (1 << 23) + b"\n\0after\n\0"


def run(zeq, folder, reads, timeout):
    """Runs the macro against a peer that reads 64 KiB every 2 ms, or never;
    the status, standard output and error, the bytes received and the port."""
    listener = socket.create_server(("127.0.0.1", 0))
    port = listener.getsockname()[1]
    received = bytearray()
    done = threading.Event()

    def serve():
        client, _ = listener.accept()
        with client:
            if not reads:
                done.wait()
                return
            while chunk := client.recv(65536):
                received.extend(chunk)
                time.sleep(0.002)

    peer = threading.Thread(target=serve)
    peer.start()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    result = subprocess.run([zeq, "send.mac", "send", str(port), str(timeout)], cwd=folder, env=env,
                            capture_output=True, text=True, timeout=90)
    done.set()
    peer.join()
    listener.close()
    return result, bytes(received), port


def main():
    zeq = os.path.realpath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "send.mac"), "w") as macro:
            macro.write(MACRO)
        for timeout in (0, 60000):
            result, received, _ = run(zeq, folder, True, timeout)
            case = f"slow peer, time-out {timeout}"
            if result.returncode != 0 or "not written whole" in result.stderr:
                failures.append(f"{case}: status {result.returncode}: {result.stderr}")
            if "sent: 0 0" not in result.stdout.splitlines():
                failures.append(f"{case}: {result.stdout}")
            if received != STREAM:
                failures.append(f"{case}: {len(received)} of {len(STREAM)} bytes received")
        for timeout, limit in ((500, 500), (0, 10000)):
            result, _, port = run(zeq, folder, False, timeout)
            case = f"peer that never reads, time-out {timeout}"
            said = rf"zeq: item i not written whole: \d+ bytes not sent to 127\.0\.0\.1 port {port} within {limit} ms"
            if result.returncode != 1:
                failures.append(f"{case}: status {result.returncode}")
            if not any(re.fullmatch(said, line) for line in result.stderr.splitlines()):
                failures.append(f"{case}: {result.stderr}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("all cases pass")


main()
