#!/usr/bin/env python3
"""lunaferctl --verbose end to end: every layer's debug lines on standard error, in their categories,
and standard output exactly as without the option.

Usage: verbose_test.py LUNAFERCTL RECORDINGS-DIR
"""
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time

EXE, RECORDINGS = sys.argv[1], sys.argv[2]
DONGLE = "/dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02"
LINE = re.compile(r"^lunafer\.(dialog|hid|record|station): ")
failures = []


def run(*args):
    done = subprocess.run([EXE, *args], capture_output=True, text=True, timeout=120)
    return done.returncode, done.stdout, done.stderr


def check(name, condition, detail=""):
    if not condition:
        failures.append(f"{name}: {detail}")


def compare(name, args, wanted_lines, same_stdout=True):
    """Runs `args` with and without --verbose; returns the debug lines."""
    rc, out, err = run(*args)
    vrc, vout, verr = run("--verbose", *args)
    check(name, rc == vrc, f"exit {rc} without --verbose, {vrc} with it")
    if same_stdout:
        check(name, out == vout, f"stdout differs:\n{out!r}\n{vout!r}")
    check(name, "lunafer." not in vout, f"a debug line on stdout: {vout!r}")
    check(name, not any(LINE.match(line) for line in err.splitlines()), f"debug lines without --verbose: {err!r}")
    lines = verr.splitlines()
    debug = [line for line in lines if LINE.match(line)]
    # Only debug lines are added to what the command writes to standard error.
    check(name, [line for line in lines if not LINE.match(line)] == err.splitlines(),
          f"stderr besides the debug lines differs:\n{err!r}\n{verr!r}")
    for wanted in wanted_lines:
        check(name, any(re.search(wanted, line) for line in debug), f"no line like {wanted!r} in:\n" + "\n".join(debug))
    return debug


LISTING = [r"^lunafer\.hid: listing: 5 HID interfaces$",
           r"^lunafer\.hid: listing: /dev/hidraw-sim11#vid_046d&pid_c077: skipped, another device",
           r"^lunafer\.hid: listing: /dev/hidraw-sim13#vid_1fc9&pid_e8d8&mi_00: skipped, not the pairing interface mi_02",
           r"^lunafer\.hid: listing: " + re.escape(DONGLE) + r": the dongle's pairing interface"]
OPENED = r"^lunafer\.hid: open " + re.escape(DONGLE) + r": opened as \[1\]$"
INFO_REQUEST = r"^lunafer\.hid: \[1\] -> 64 bytes: 01 0d \(62 zero bytes follow\)$"
INFO_REPLY = r"^lunafer\.hid: \[1\] <- 64 bytes: 01 0d 00 00 00 00 4c 75 6e 61"  # "Luna"

compare("info", ["--simulate", "info"], LISTING + [OPENED, INFO_REQUEST, INFO_REPLY, r"^lunafer\.hid: \[1\] closed$"])
compare("status json", ["--simulate", "status", "--json"], [OPENED, r"^lunafer\.hid: \[1\] -> 64 bytes: 01 51 "])
compare("refused open", ["--simulate", "--sim-open-error", "permission", "info"],
        LISTING + [r"^lunafer\.hid: open " + re.escape(DONGLE) + r": failed, permission denied$"])
compare("silent dongle", ["--simulate", "--sim-silent", "info"], [r"^lunafer\.hid: \[1\] <- nothing within \d+ ms$"])
compare("replay", ["--replay", f"{RECORDINGS}/pair.hidrec", "--replay-speed", "0", "pair"],
        [r"^lunafer\.record: replay: .*pair\.hidrec loaded$", r"^lunafer\.record: replay: line \d+, an open \(O:\)",
         r"^lunafer\.hid: \[1\] -> 64 bytes: 01 14 03 "])


def station_lines():
    """The station's debug lines while two virtual dongles arrive and are paired, then Ctrl+C."""
    process = subprocess.Popen([EXE, "--verbose", "--simulate", "station", "--sim-arrivals", "2", "--sim-gap", "0",
                                "--timeout", "20"], stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    # Both pipes are drained while waiting, so that the debug lines never fill theirs.
    out_fd, err_fd = process.stdout.fileno(), process.stderr.fileno()
    seen = {out_fd: b"", err_fd: b""}
    end = time.monotonic() + 60
    while seen[out_fd].count(b" paired ") < 2 and time.monotonic() < end:
        ready, _, _ = select.select(list(seen), [], [], 0.5)
        chunks = {fd: os.read(fd, 65536) for fd in ready}
        if any(not chunk for chunk in chunks.values()):
            break
        for fd, chunk in chunks.items():
            seen[fd] += chunk
    process.send_signal(signal.SIGINT)
    try:
        out, err = process.communicate(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
    out = seen[out_fd].decode("utf-8") + out
    err = seen[err_fd].decode("utf-8") + err
    check("station", out.count(" paired ") >= 2, f"outcomes: {out!r}")
    check("station", "lunafer." not in out, f"a debug line on stdout: {out!r}")
    debug = [line for line in err.splitlines() if LINE.match(line)]
    for wanted in (r"^lunafer\.station: a device came$", r"^lunafer\.station: turn 1: pairing ",
                   r"^lunafer\.station: turn 2: pairing ", r"^lunafer\.station: .*: paired after \d+ ms$",
                   r"^lunafer\.hid: \[2\] -> 64 bytes: "):
        check("station", any(re.search(wanted, line) for line in debug), f"no line like {wanted!r} in:\n{err}")


station_lines()


def station_replay_lines():
    """A station's replay writes the HID lines of what it replays, as the live station does."""
    with tempfile.TemporaryDirectory() as work:
        file = os.path.join(work, "station.hidrec")
        process = subprocess.Popen([EXE, "--simulate", "station", "--sim-arrivals", "1", "--sim-gap", "0",
                                    "--timeout", "20", "--record", file], stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        outcome = process.stdout.readline()
        process.send_signal(signal.SIGINT)
        process.communicate(timeout=60)
        check("station recorded", " paired " in outcome, f"outcome: {outcome!r}")
        compare("station replay", ["station", "--replay", file, "--replay-speed", "0", "--timeout", "20"],
                [r"^lunafer\.record: replay: .*station\.hidrec loaded$", r"^lunafer\.hid: listing: 1 HID interfaces$",
                 r"^lunafer\.hid: open /dev/hidraw-sim\d+#vid_1fc9&pid_e8d8&mi_02: opened as \[1\]$",
                 r"^lunafer\.hid: \[1\] -> 64 bytes: 01 14 03 ", r"^lunafer\.station: turn 1: pairing "])


station_replay_lines()

for failure in failures:
    print("FAIL", failure)
print(f"lunaferctl --verbose: {len(failures)} failed")
sys.exit(1 if failures else 0)
