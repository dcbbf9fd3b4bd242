#!/usr/bin/env python3
"""A message of many short rows that memory cannot take, under a limit of
the program's address space: the macro frees it with RECEIVE /C where EMSG
says that memory refused it, and the message behind it ("ok") is read in
every run, with a header and without one. A block of arriving bytes that
memory refuses stays in the socket for a later RECEIVE; none is lost.
Usage: ip_receive_short_memory_test.py ZEQ"""
import os
import resource
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

# Receives until "ok" is read or the peer has closed, at each event that
# can let a RECEIVE read more: once the bytes the arrivals tell of add up to
# the stream (all has come); after a /C, at each arrival (the rest of the
# freed message is dropped as it arrives, untold, so that the count stops
# short of the stream); and at memory's refusal of a block for what arrives,
# which leaves the rest in the socket until a RECEIVE asks. Frees where
# RECEIVE answered 7 and EMSG names memory's refusal of the message or of
# what arrives (then /C frees the message whose header /H read, whole), and
# asks again while received data wait. #h is H to read with a header.
MACRO = """[MACRO shortrows #port #length #h]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
#total := 0
#freed := 0
#read := ''
WHILE '$#read' == '' AND '$#MSG' != 'IP i ERROR connection closed by the peer'
  MSG LOOP
  #again := 0
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN
    #total := EVAL $#total + $(WORD 3 $#MSG)
    IF $#total >= $#length OR $#freed == 1 THEN
      #again := 1
    END
  END
  IF '$#MSG' == 'IP i ERROR Could not allocate enough memory for what arrives; it waits in the socket' THEN
    #again := 1
  END
  WHILE $#again == 1
    #again := 0
    IF '$#h' == 'H' THEN
      x := i RECEIVE r * * * /H
    ELSE
      x := i RECEIVE r * * *
    END
    IF $x == 0 AND r[] == 1 AND 'r[0]' == 'ok' THEN
      #read := ok
    END
    #more := $x
    #refused := 0
    IF $x != 0 AND 'i[!EMSG]' == 'Could not allocate enough memory' THEN
      #refused := 1
    END
    IF $x != 0 AND 'i[!EMSG]' == 'Could not allocate enough memory for what arrives; it waits in the socket' THEN
      #refused := 1
    END
    IF $#refused == 1 THEN
      i RECEIVE /C
      #freed := 1
      #more := 0
    END
    IF '$#read' == '' AND $#more == 0 AND i[!NBUF] > 0 THEN
      #again := 1
    END
  END
END
WRITELOG 'read: $#read'
EXIT 0
"""
# Ends a run that hangs: far beyond the few seconds one takes, also on
# cores other tests keep busy. A hang ends the test: the runs after it would
# most likely hang as well.
RUN_BOUND_SECONDS = 120
ROWS = b"r\n" * (30 << 20)


def header(body):
    """A text message's header for the default delimiters."""
    return struct.pack("<IIH", 15, 15 + len(body), 0) + b"\0\1\n\1\0"


def serve(listener, stream):
    client, _ = listener.accept()
    with client:
        try:
            client.sendall(stream)
            while client.recv(65536):
                pass
        except ConnectionError:
            pass  # the program ended before taking all


def run(zeq, folder, with_header, limit_kb):
    """The macro's log and standard error, once, under the limit; None for
    the log where the run did not end within its bound."""
    body, ok = ROWS + b"\0", b"ok\n\0"
    stream = header(body) + body + header(ok) + ok if with_header else body + ok
    listener = socket.create_server(("127.0.0.1", 0))
    peer = threading.Thread(target=serve, args=(listener, stream))
    peer.start()
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    for name in ("DISPLAY", "WAYLAND_DISPLAY"):
        env.pop(name, None)

    def limit():
        resource.setrlimit(resource.RLIMIT_AS, (limit_kb << 10, limit_kb << 10))

    try:
        result = subprocess.run(
            [zeq, "short.mac", "shortrows", str(listener.getsockname()[1]), str(len(stream)),
             "H" if with_header else "-"],
            cwd=folder, env=env, capture_output=True, text=True, timeout=RUN_BOUND_SECONDS, preexec_fn=limit)
        return result.stdout, result.stderr
    except subprocess.TimeoutExpired as hung:
        said = hung.stdout.decode("utf-8", "replace") if isinstance(hung.stdout, bytes) else hung.stdout or ""
        return None, said[-2000:]
    finally:
        listener.close()
        peer.join()


def main():
    zeq = os.path.realpath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "short.mac"), "w") as macro:
            macro.write(MACRO)
        for with_header, limit_kb in ((True, 260000), (False, 900000)):
            for attempt in range(runs):
                started = time.monotonic()
                out, err = run(zeq, folder, with_header, limit_kb)
                if out is None:
                    print(f"FAIL: header {with_header}, run {attempt + 1} under {limit_kb} KB hangs: not ended "
                          f"after {time.monotonic() - started:.0f} s (a run takes a few); its log so far: {err.strip()}")
                    sys.exit(1)
                if "read: ok" not in out.splitlines():
                    failures.append(f"header {with_header}, run {attempt + 1}: {out.strip()} {err.strip()}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("all runs read ok")


main()
