#!/usr/bin/env python3
"""Runs a command on an X server of its own: on_xvfb.py [--openbox] [--screen WxHxD] [--] COMMAND...

Xvfb picks a free display itself (-displayfd), so tests that each need a server can run side by
side; `xvfb-run -a` probes for a free number and races, and the loser talks to the winner's server.
The server never resets: by default it does when its last client leaves, and closes a connection
still being set up (a window starting just as a helper such as the accessibility bus launcher
disconnects). Exits with the command's exit code; the server goes with it.

--openbox runs the openbox window manager on the server, and starts the command once openbox
manages windows (its frames and _NET_FRAME_EXTENTS are what a desktop user gets); its files go to a
temporary home. --screen sets the screen's size and depth (default 1280x1024x24).

The tests, the benchmarks and the scripts all start their X servers here; Python imports
`x_server()`, which gives the display for the length of a `with` block."""
import contextlib
import os
import select
import subprocess
import sys
import tempfile
import time

START_LIMIT_S = 30
DEFAULT_SCREEN = "1280x1024x24"


def start_server(screen):
    """Starts Xvfb and returns it with the display it chose, or exits saying why not."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", "-screen", "0", screen],
        pass_fds=(write_end,), stdin=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], START_LIMIT_S)
        chunk = os.read(read_end, 16) if ready else b""
        if not chunk:
            server.kill()
            server.wait()
            sys.exit(f"on_xvfb: Xvfb did not start within {START_LIMIT_S} s (is the xvfb package installed?)")
        number += chunk
    os.close(read_end)
    return server, ":" + number.decode().strip()


def start_openbox(display, home):
    """Starts openbox on the display and returns it once it manages windows, or exits saying why not."""
    ready = os.path.join(home, "ready")
    env = {**os.environ, "DISPLAY": display, "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
           "XDG_CACHE_HOME": os.path.join(home, "cache")}
    # --startup runs once openbox has taken the screen over.
    manager = subprocess.Popen(["openbox", "--sm-disable", "--startup", f"touch {ready}"], env=env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + START_LIMIT_S
    while not os.path.exists(ready):
        if manager.poll() is not None or time.monotonic() > end:
            stop(manager)
            sys.exit(f"on_xvfb: openbox did not start within {START_LIMIT_S} s (is the openbox package installed?)")
        time.sleep(0.02)
    return manager


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


@contextlib.contextmanager
def x_server(openbox=False, screen=DEFAULT_SCREEN):
    """An X server (and openbox on it) for the length of the block; gives its display, e.g. ":5"."""
    server, display = start_server(screen)
    try:
        with tempfile.TemporaryDirectory(prefix="on_xvfb-") as home:
            manager = start_openbox(display, home) if openbox else None
            try:
                yield display
            finally:
                if manager is not None:
                    stop(manager)
    finally:
        stop(server)


def main():
    usage = "usage: on_xvfb.py [--openbox] [--screen WxHxD] [--] COMMAND..."
    arguments = sys.argv[1:]
    openbox = False
    screen = DEFAULT_SCREEN
    while arguments[:1] in (["--openbox"], ["--screen"]):
        if arguments[0] == "--openbox":
            openbox = True
            arguments = arguments[1:]
        elif len(arguments) > 1:
            screen = arguments[1]
            arguments = arguments[2:]
        else:
            sys.exit(usage)
    command = arguments[1:] if arguments[:1] == ["--"] else arguments
    if not command:
        sys.exit(usage)
    with x_server(openbox, screen) as display:
        result = subprocess.run(command, env={**os.environ, "DISPLAY": display})
        return result.returncode if result.returncode >= 0 else 128 - result.returncode


if __name__ == "__main__":
    sys.exit(main())
