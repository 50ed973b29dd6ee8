#!/usr/bin/env python3
"""Runs a command on a Wayland compositor of its own: on_weston.py [--size WxH] [--] COMMAND...

Weston runs headless (no screen, no input devices: its headless backend), with the desktop shell
a desktop user gets, in a runtime folder of its own (XDG_RUNTIME_DIR, mode 0700) on a socket of its
own (WAYLAND_DISPLAY), so tests that each need one can run side by side and none meets the user's
session. The command gets both variables and no DISPLAY, so Qt cannot fall back to X. It starts
once the compositor takes connections; exits with the command's exit code, the compositor goes
with it. --size sets the output's size (default 1280x1024).

Python imports `wayland_compositor()`, which gives the environment for the length of a `with`
block."""
import contextlib
import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from on_xvfb import stop  # noqa: E402  (a server's end, the same for both)

START_LIMIT_S = 30
DEFAULT_SIZE = "1280x1024"
SOCKET = "lunafer-weston"


def accepts(path):
    """Whether the compositor takes connections on its socket yet."""
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            probe.connect(path)
        return True
    except OSError:
        return False


@contextlib.contextmanager
def wayland_compositor(size=DEFAULT_SIZE):
    """Weston, headless, for the length of the block; gives the environment a client runs in."""
    width, height = size.split("x")
    with tempfile.TemporaryDirectory(prefix="on_weston-") as home:
        runtime = os.path.join(home, "runtime")
        os.mkdir(runtime, 0o700)
        env = {key: value for key, value in os.environ.items() if key not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(XDG_RUNTIME_DIR=runtime, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"))
        log = open(os.path.join(home, "weston.log"), "w+")
        compositor = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", f"--socket={SOCKET}", "--idle-time=0",
             f"--width={width}", f"--height={height}"],
            env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        try:
            path = os.path.join(runtime, SOCKET)
            end = time.monotonic() + START_LIMIT_S
            while not accepts(path):
                if compositor.poll() is not None or time.monotonic() > end:
                    log.seek(0)
                    sys.exit(f"on_weston: weston did not start within {START_LIMIT_S} s (is the weston package "
                             f"installed?)\n{log.read()}")
                time.sleep(0.02)
            yield {**env, "WAYLAND_DISPLAY": SOCKET}
        finally:
            stop(compositor)
            log.close()


def main():
    usage = "usage: on_weston.py [--size WxH] [--] COMMAND..."
    arguments = sys.argv[1:]
    size = DEFAULT_SIZE
    if arguments[:1] == ["--size"]:
        if len(arguments) < 2:
            sys.exit(usage)
        size, arguments = arguments[1], arguments[2:]
    command = arguments[1:] if arguments[:1] == ["--"] else arguments
    if not command:
        sys.exit(usage)
    with wayland_compositor(size) as env:
        result = subprocess.run(command, env=env)
        return result.returncode if result.returncode >= 0 else 128 - result.returncode


if __name__ == "__main__":
    sys.exit(main())
