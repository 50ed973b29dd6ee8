#!/usr/bin/env python3
"""The real lunafer where its window cannot be made: it must end by itself with exit code 1, say
why on standard error, and show no box.

Usage: refused_window_test.py LUNAFER
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

CASES = [
    ("a Qt platform that cannot start", "lunafer-no-such-platform"),
    ("a display without a screen (a frame buffer that is not there)", "linuxfb:fb=/nonexistent/fb0"),
]

for name, platform in CASES:
    rc, _, stderr = checks.run([sys.argv[1], "--simulate"], env=dict(os.environ, QT_QPA_PLATFORM=platform))
    check(name, rc == 1 and "lunafer: the window could not be created" in stderr,
          f"exit {rc}, wanted 1\nstderr: {stderr}")
sys.exit(checks.finish("refused window"))
