#!/usr/bin/env python3
"""The real lunafer where its window cannot be made: it must end by itself with exit code 1, say
why on standard error, and show no box.

Usage: refused_window_test.py LUNAFER
"""
import os
import subprocess
import sys

CASES = [
    ("a Qt platform that cannot start", "lunafer-no-such-platform"),
    ("a display without a screen (a frame buffer that is not there)", "linuxfb:fb=/nonexistent/fb0"),
]

failures = []
for name, platform in CASES:
    env = dict(os.environ, QT_QPA_PLATFORM=platform)
    try:
        done = subprocess.run([sys.argv[1], "--simulate"], env=env, capture_output=True, text=True, timeout=60)
    except subprocess.TimeoutExpired:
        failures.append(f"{name}: still running after 60 s")
        continue
    if done.returncode != 1 or "lunafer: the window could not be created" not in done.stderr:
        failures.append(f"{name}: exit {done.returncode}, wanted 1\nstderr: {done.stderr}")
for failure in failures:
    print(failure, file=sys.stderr)
sys.exit(1 if failures else 0)
