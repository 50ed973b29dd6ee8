#!/usr/bin/env python3
"""lunaferctl --record and --replay end to end, one group of cases per CTest test.

Usage: replay_test.py LUNAFERCTL RECORDINGS_DIR GROUP
"""
import os
import re
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

EXE, RECORDINGS, GROUP = sys.argv[1], sys.argv[2], sys.argv[3]
PAIRED = "Pairing  Successful !"


def run(*args):
    return checks.run([EXE] + list(args), errors="replace")


def replay(path, *args):
    return run("--replay", path, "--replay-speed", "0", *args)


def normalised(result):
    return tuple(re.sub(r'"elapsed_ms":\d+', '"elapsed_ms":N', part) if isinstance(part, str) else part
                 for part in result)


def group_roundtrip():
    """Recorded with the virtual dongle, replayed without it: the same output and exit code."""
    commands = [["info"], ["info", "--json"], ["status", "--json"], ["status"], ["pair", "--timeout", "10"],
                ["pair", "--json"], ["list"], ["change-address"]]
    cases = [(" ".join(c), c, []) for c in commands] + [
        ("pair-failure", ["pair"], ["--sim-pairing", "failure"]),
        ("old", ["status"], ["--sim-firmware", "old"]),
        ("unplug", ["watch", "--json"], ["--sim-unplug-after", "3"]),
        ("busy", ["info"], ["--sim-open-error", "busy"]),
        ("silent", ["info"], ["--sim-silent"]),
        ("two", ["list"], ["--sim-dongles", "2"]),
    ]
    with tempfile.TemporaryDirectory() as work:
        for name, command, sim_options in cases:
            file = os.path.join(work, "session.hidrec")
            live = run("--simulate", "--record", file, *command, *sim_options)
            replayed = replay(file, *command)
            # Elapsed times are the recording's own in a replay without waits: the same to a millisecond.
            check(name, normalised(replayed) == normalised(live), f"live {live!r}\nreplayed {replayed!r}")
            with open(file, encoding="ascii") as recording:
                text = recording.read()
            check(name + " keyboard", "mi_00" not in text and "mi_01" not in text and "046d" not in text, text)


def expect(name, args, code, out=(), err=(), file=None):
    checks.expect_run(name, replay(file or os.path.join(RECORDINGS, name + ".hidrec"), *args), code, out, err)


def group_recordings():
    """What a user sees when each recording in tests/recordings is played back."""
    ident = "Identification:  Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8"
    expect("info", ["info"], 0, out=[ident, "SN 4C-55-4E-41-46", "Status polling:  yes"])
    expect("old-firmware", ["info"], 0, out=["Status polling:  no", "Address change:  no"])
    expect("status", ["status", "--json"], 0, out=['"command":"status"', '"state":"' + PAIRED + '"'])
    expect("pair", ["pair"], 0, out=["Pairing successful.", "Dongle    " + PAIRED])
    expect("pair-click", ["pair"], 0, out=["Pairing successful."])
    expect("pair-failure", ["pair"], 7, err=["pairing failed"])
    expect("watch-unplug", ["watch", "--json"], 1, err=["was pulled out"])
    # Hand-edited: the wait reads past a stray reply; a reply with report id 0 or cut short is not
    # taken, and the next poll's is; a dongle pulled out after the first identification reply.
    expect("stray-reply", ["info"], 0, out=[ident, "SN 4C-55-4E-41-46"])
    for name in ("report-id-zero", "short-reply"):
        expect(name, ["status"], 0, out=["Dongle    " + PAIRED, "Keyboard  " + PAIRED])
    expect("removal-in-info", ["info"], 6, err=["sent only the first of its two identification texts"])
    expect("removal-in-info", ["status"], 1, err=["was pulled out"])


def group_speeds():
    """A replay ends as recorded at every speed: waits bounded by time run on the recording's clock."""
    cases = [("info-stream-timeout", ["info"], 6, "did not answer the identification request within about a second")]
    for name, args, code, why in cases:
        file = os.path.join(RECORDINGS, name + ".hidrec")
        results = {}
        for speed in ("0", "1", "4"):
            rc, stdout, stderr = run("--replay", file, "--replay-speed", speed, *args)
            results[speed] = (rc, stdout, stderr)
            check(f"{name} at {speed}", rc == code and why in stderr, f"exit {rc}\nstdout: {stdout}\nstderr: {stderr}")
        check(name, len(set(results.values())) == 1, f"the speeds end differently: {results!r}")


def group_departure():
    """A command that writes another request than the recording stops at that line, exit 2."""
    pair = os.path.join(RECORDINGS, "pair.hidrec")
    with open(pair, encoding="ascii") as recording:
        lines = recording.read().splitlines()
    line = next(i + 1 for i, text in enumerate(lines) if " 64 01 14 03 " in text)  # enter pairing
    expect("change-address on pair", ["change-address"], 2, file=pair,
           err=[f"departs from the recording {pair} at line {line}", "the program wrote\n  01 50 ",
                "but the recording has\n  01 14 03 "])
    # A recording that ends while the command still talks ends as an unplug.
    expect("status on info", ["status"], 1, file=os.path.join(RECORDINGS, "info.hidrec"), err=["was pulled out"])


def group_badfiles():
    """Bad recordings: a clear error with the line, exit 2, quickly, whatever the file holds."""
    head = "V: 1 lunaferctl 1.0.0.4 linux\n"
    good = open(os.path.join(RECORDINGS, "info.hidrec"), encoding="ascii").read()
    cases = {
        "missing": (None, "cannot open the recording"),
        "empty": ("", "line 1: this is not a Lunafer recording"),
        "truncated": (good[:-40], "cut off"),
        "version": ("V: 7 lunaferctl 1.0.0.4 linux\n", "line 1: this recording has format version 7"),
        "hex": (head + "O: 000000.000001 1 p ok\nE: 000000.000002 1 200 0 completed 2 01 xz\n",
                "line 3: 'xz' is not a hex byte"),
        "count": (head + "L: 000000.000001 ok 2000000000 p\n", "line 2: the path count must be 0 to 128"),
        "lying count": (head + "O: 000000.000001 1 p ok\nE: 000000.000002 1 200 0 completed 64 01\n",
                        "the byte count says 64 but 1 bytes follow"),
        "time": (head + "D: 99999999999999.000000 arrival\n", "line 2: the time"),
        "wait": (head + "O: 000000.000001 1 p ok\nE: 000000.000002 1 200 99999999999999 timed-out 0\n",
                 "line 3: the wait"),
        "long line": (head + "# " + "x" * 50_000_000 + "\n", "line 2: the line is longer than 16384"),
        "binary": (head + "\x00\xff\x1b[2Jgarbage\n", "line 2: unknown line type '\\x00\\xFF\\x1B[2Jga...'"),
    }
    with tempfile.TemporaryDirectory() as work:
        for name, (content, why) in cases.items():
            file = os.path.join(work, "bad.hidrec")
            if content is None:
                file = os.path.join(work, "none.hidrec")
            else:
                with open(file, "w", encoding="latin-1") as out:
                    out.write(content)
            started = time.monotonic()
            rc, stdout, stderr = run("--replay", file, "status")
            check(name, rc == 2 and stdout == "", f"exit {rc}, stdout {stdout!r}")
            check(name, "lunaferctl: Cannot replay " in stderr and why in stderr.replace(", line ", ": line "),
                  f"stderr lacks {why!r}: {stderr[:300]!r}")
            check(name, time.monotonic() - started < 30, "took too long")
    # Options that do not go together are usage errors too.
    for args, why in ((["--replay", "x", "--simulate", "info"], "takes neither --simulate"),
                      (["--replay", "x", "--record", "y", "info"], "takes neither --record"),
                      (["--replay-speed", "0", "info"], "--replay-speed needs --replay"),
                      (["--replay", "x", "--replay-speed", "fast", "info"], "--replay-speed takes a factor"),
                      (["--record", "/nonexistent-dir/x.hidrec", "--simulate", "info"], "Cannot write the recording"),
                      (["--record", "/dev/full", "--simulate", "info"],
                       "Cannot write the recording /dev/full: No space left on device."),
                      (["--record", "/dev/full", "--simulate", "station"],
                       "Cannot write the recording /dev/full: No space left on device.")):
        rc, _, stderr = run(*args)
        check(" ".join(args), rc == 2 and why in stderr, f"exit {rc}: {stderr!r}")


GROUPS = {"roundtrip": group_roundtrip, "recordings": group_recordings, "speeds": group_speeds,
          "departure": group_departure, "badfiles": group_badfiles}

if __name__ == "__main__":
    sys.exit(checks.run_group(GROUPS, GROUP))
