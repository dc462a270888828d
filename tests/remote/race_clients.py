#!/usr/bin/python3
"""Two clients racing each other over the remote control, as two bench scripts would.

Usage: race_clients.py PORT SECONDS
For SECONDS each, in turn:
  modes: one client presses mode keys ("FREQ:MODE LF;:FREQ:MODE FFT;:FREQ:MODE?", answer FFT)
         while the other stops and starts capture ("ABOR;:INIT;*OPC?", answer 1);
  reset: both send "*RST;:MEAS:FREQ?" (answer a number in NR3 form).
Then "*IDN?" must still be answered. Prints one line per race; exits 1 when a client lost its
connection, an answer had the wrong form, or a race got no answer at all.
"""
import re
import socket
import sys
import threading
import time

NR3 = re.compile(r"^[+-]\d\.\d{8}E[+-]\d{2}$")
IDN = re.compile(r"^Orrelin Laboratories,QX-7150,0,[0-9.]+$")


def ask_until(port, message, form, until, result):
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        buffer = b""
        while time.monotonic() < until:
            sock.sendall(message.encode() + b"\n")
            while b"\n" not in buffer:
                chunk = sock.recv(4096)
                if not chunk:
                    raise ConnectionError("closed by the instrument")
                buffer += chunk
            line, buffer = buffer.split(b"\n", 1)
            answer = line.decode("ascii", errors="replace")
            if form(answer):
                result["good"] += 1
            else:
                result["bad"].append(answer)
        sock.close()
    except OSError as e:
        result["error"] = str(e)


def race(port, seconds, name, clients):
    until = time.monotonic() + seconds
    results = [{"good": 0, "bad": []} for _ in clients]
    threads = [threading.Thread(target=ask_until, args=(port, m, f, until, r))
               for (m, f), r in zip(clients, results)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    ok = all(r["good"] > 0 and not r["bad"] and "error" not in r for r in results)
    detail = "; ".join(f"{r['good']} well formed, {len(r['bad'])} not {r['bad'][:3]}"
                       + (f", {r['error']}" if "error" in r else "") for r in results)
    print(("ok   " if ok else "FAIL ") + f"{name}: {detail}", flush=True)
    return ok


def main():
    port, seconds = int(sys.argv[1]), float(sys.argv[2])
    ok = race(port, seconds, "mode keys against ABOR;:INIT",
              [("FREQ:MODE LF;:FREQ:MODE FFT;:FREQ:MODE?", lambda a: a == "FFT"),
               ("ABOR;:INIT;*OPC?", lambda a: a == "1")])
    ok &= race(port, seconds, "two clients sending *RST;:MEAS:FREQ?",
               [("*RST;:MEAS:FREQ?", NR3.match)] * 2)
    try:
        sock = socket.create_connection(("127.0.0.1", port), timeout=30)
        sock.sendall(b"*IDN?\n")
        idn = sock.makefile().readline().strip()
        sock.close()
    except OSError as e:
        idn = str(e)
    print(("ok   " if IDN.match(idn) else "FAIL ") + f"*IDN? afterwards: {idn!r}")
    ok &= bool(IDN.match(idn))
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
