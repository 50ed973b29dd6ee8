#!/usr/bin/env python3
"""The real lunafer on a display that refuses its window: it must end by itself with exit code 1,
say why on standard error, and show no box.

Usage: refused_window_test.py LUNAFER

Qt's vkkhrdisplay platform starts without a display but makes only Vulkan windows, so the
window cannot be created there.
"""
import os
import subprocess
import sys

env = dict(os.environ, QT_QPA_PLATFORM="vkkhrdisplay")
try:
    done = subprocess.run([sys.argv[1], "--simulate"], env=env, capture_output=True, text=True, timeout=60)
except subprocess.TimeoutExpired:
    sys.exit("lunafer still ran after 60 s: it went on without its window")
if done.returncode != 1 or "the window could not be created" not in done.stderr:
    sys.exit(f"exit {done.returncode}, wanted 1\nstderr: {done.stderr}")
print("exit 1:", done.stderr.strip().splitlines()[-1])
