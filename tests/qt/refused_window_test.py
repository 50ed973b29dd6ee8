#!/usr/bin/env python3
"""The real lunafer where its window cannot be made: it must end by itself with exit code 1, say
why in one line on standard error (not Qt's own lines, nor its advice to reinstall), and show no
box.

Usage: refused_window_test.py LUNAFER
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402


def unused_x_display():
    """An X display number that no server serves here."""
    number = 4242
    while os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock"):
        number += 1
    return f":{number}"


with tempfile.TemporaryDirectory(prefix="lunafer-refused-") as runtime:
    os.chmod(runtime, 0o700)
    CASES = [
        ("a Qt platform that cannot start", {"QT_QPA_PLATFORM": "lunafer-no-such-platform"},
         "lunafer-no-such-platform"),
        ("a display without a screen (a frame buffer that is not there)",
         {"QT_QPA_PLATFORM": "linuxfb:fb=/nonexistent/fb0"}, ""),
        ("an X display that cannot be opened", {"QT_QPA_PLATFORM": "xcb", "DISPLAY": unused_x_display()},
         "could not connect to display"),
        ("a Wayland display that cannot be opened",
         {"QT_QPA_PLATFORM": "wayland", "XDG_RUNTIME_DIR": runtime, "WAYLAND_DISPLAY": "lunafer-none"},
         "wl_display"),
    ]
    for name, settings, reason in CASES:
        environment = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        rc, _, stderr = checks.run([sys.argv[1], "--simulate"], env={**environment, **settings})
        lines = stderr.splitlines()
        check(name, rc == 1, f"exit {rc}, wanted 1\nstderr: {stderr}")
        check(name, len(lines) == 1 and lines[0].startswith("lunafer: the window could not be created: ")
              and lines[0].endswith("Start it from a desktop session, or under xvfb-run."),
              f"wanted one line of lunafer's own\nstderr: {stderr}")
        check(name, "Reinstalling" not in stderr, f"Qt's advice to reinstall\nstderr: {stderr}")
        check(name, reason in stderr, f"lacks what went wrong ({reason!r})\nstderr: {stderr}")
sys.exit(checks.finish("refused window"))
