#!/usr/bin/env python3
"""lunafer's command line as a user meets it: Qt's own options, a wrong option, the debug lines.

Usage: program_options_test.py PATH-OF-lunafer
"""
import os
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check, shown_safely  # noqa: E402

LUNAFER = sys.argv[1]
CONNECT_LINE = "[Connect hid]"


def env(**extra):
    # No display: --help and --version must not need one.
    e = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "QT_LOGGING_RULES")}
    e.update(extra)
    return e


def run(args, **extra):
    return checks.run([LUNAFER, *args], env=env(**extra))


# Qt's options are taken before ours, and a display is not needed to print the version.
for args in (["-platform", "offscreen", "--version"], ["-style", "fusion", "--version"], ["--version"],
             ["-platform", "offscreen", "-h"]):
    rc, stdout, stderr = run(args)
    check(" ".join(args), rc == 0, f"exit {rc}, stderr {stderr!r}")
    check(" ".join(args), stdout.startswith("lunafer 1.") or "--simulate" in stdout, repr(stdout))

# A wrong option is named as it was typed.
for typed in ("--bogus", "-bogus", "--bogus=1"):
    rc, _, stderr = run([typed])
    shown = typed.split("=")[0]
    check(typed, rc == 2, f"exit {rc}")
    check(typed, f"Unknown option '{shown}'." in stderr, repr(stderr))

# A wrong option is named escaped, as the dongle's texts are: escape sequences, carriage returns,
# C0, DEL and C1 characters, bidi controls and invalid UTF-8 never reach the terminal.
for typed in (b"--\x1b]0;owned\x07\x1b[2J", b"-bo\rgus", b"--" + bytes(range(1, 32)) + b"\x7f=1",
              b"--\xc2\x9b31m", b"--\xff\xfe", "--\u202esugob\u2066".encode()):
    rc, _, stderr = checks.run([LUNAFER.encode(), typed], env=env(), text=False)
    check(repr(typed), rc == 2, f"exit {rc}")
    check(repr(typed), b"Unknown option '" in stderr, repr(stderr))
    shown_safely(repr(typed), stderr)

def debug_lines(args, seconds, until=CONNECT_LINE, **extra):
    """Runs the simulated window offscreen until the line `until` shows (read as it comes) or
    `seconds` pass."""
    return window_lines([LUNAFER, "-platform", "offscreen", "--simulate", *args], seconds, until, **extra)


def window_lines(command, seconds, until, **extra):
    process = subprocess.Popen(command, env=env(**extra), stderr=subprocess.PIPE)
    seen = b""
    end = time.monotonic() + seconds
    while until.encode() not in seen and time.monotonic() < end:
        ready, _, _ = select.select([process.stderr], [], [], end - time.monotonic())
        chunk = os.read(process.stderr.fileno(), 65536) if ready else b""
        if ready and not chunk:
            break  # it ended
        seen += chunk
    process.terminate()
    process.wait(timeout=20)
    return seen.decode("utf-8", "replace")


# The window connects to the virtual dongle at once; its debug lines are shown only when asked for.
check("--verbose", CONNECT_LINE in debug_lines(["--verbose"], 60), "no debug line")
check("QT_LOGGING_RULES", CONNECT_LINE in debug_lines([], 60, QT_LOGGING_RULES="lunafer.debug=true"), "no debug line")
# A whole recorded pairing replayed, with only the replay's own lines on: its end is said, and
# nothing of what came before it (the connection, the reports, the dialog's lines).
PAIRING = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "recordings", "window-pairing.hidrec")
ENDED = "played to its end"
quiet = window_lines([LUNAFER, "-platform", "offscreen", "--replay", PAIRING, "--replay-speed", "0"], 60, ENDED,
                     QT_LOGGING_RULES="lunafer.record.debug=true")
check("default run", ENDED in quiet and CONNECT_LINE not in quiet and "lunafer:" not in quiet
      and "lunafer.hid" not in quiet and "lunafer.dialog" not in quiet, repr(quiet))

# Every layer's lines in its category: the dialog's, and lunafer.hid's listing, open and reports.
FIRST_REPLY = "lunafer.hid: [1] <- 64 bytes: 01 0d "
verbose = debug_lines(["--verbose"], 60, FIRST_REPLY)
for line in ("lunafer.dialog: ----------------------- *** " + CONNECT_LINE, "lunafer.hid: listing: ",
             "lunafer.hid: open /dev/hidraw-sim1#vid_1fc9&pid_e8d8&mi_02: opened as [1]",
             "lunafer.hid: [1] -> 64 bytes: 01 0d (62 zero bytes follow)", FIRST_REPLY):
    check("--verbose", any(shown.startswith(line) for shown in verbose.splitlines()), f"no {line!r} in {verbose!r}")
# One category by its name; the environment has the last word over --verbose.
hid_only = debug_lines([], 60, FIRST_REPLY, QT_LOGGING_RULES="lunafer.hid.debug=true")
check("lunafer.hid.debug=true", FIRST_REPLY in hid_only and "lunafer.dialog" not in hid_only, repr(hid_only))
INFO_LINE = "[Get hid info]"
dialog_only = debug_lines(["--verbose"], 60, INFO_LINE, QT_LOGGING_RULES="lunafer.hid.debug=false")
check("--verbose, lunafer.hid.debug=false", INFO_LINE in dialog_only and "lunafer.hid" not in dialog_only,
      repr(dialog_only))

sys.exit(checks.finish("lunafer's command line"))
