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

# Receives until "ok" is read, the peer has closed, or 4000 RECEIVEs failed
# (each failure posts an ERROR that asks again, while the rest of a freed
# message may still be dropped on a busy machine):
# once all has come or an ERROR says why not, and again while a RECEIVE
# reads and more is held; frees what EMSG says memory refused. #h is H to
# read with a header.
MACRO = """[MACRO shortrows #port #length #h]
NEW IP i 127.0.0.1 0 127.0.0.1 $#port 1000
NEW TABLE r
#total := 0
#tries := 0
#read := ''
WHILE '$#read' == '' AND $#tries < 4000
  MSG LOOP
  IF '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i RECEIVE' THEN
    #total := EVAL $#total + $(WORD 3 $#MSG)
  END
  #again := 0
  IF $#total >= $#length OR '$(WORD 1 $#MSG) $(WORD 2 $#MSG)' == 'i ERROR' THEN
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
    IF $x == 0 AND '$#read' == '' AND i[!NBUF] > 0 THEN
      #again := 1
    END
    IF $x != 0 THEN
      #tries := EVAL $#tries + 1
      IF 'i[!EMSG]' == 'Could not allocate enough memory' THEN
        i RECEIVE /C
      END
      IF '$(WORD 3 $#MSG)' == 'connection' THEN
        #tries := 4000
      END
    END
  END
END
WRITELOG 'read: $#read'
EXIT 0
"""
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
    """The macro's log and standard error, once, under the limit."""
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
            cwd=folder, env=env, capture_output=True, text=True, timeout=120, preexec_fn=limit)
        return result.stdout, result.stderr
    except subprocess.TimeoutExpired:
        return "timed out", ""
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
                out, err = run(zeq, folder, with_header, limit_kb)
                if "read: ok" not in out.splitlines():
                    failures.append(f"header {with_header}, run {attempt + 1}: {out.strip()} {err.strip()}")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        sys.exit(1)
    print("all runs read ok")


main()
