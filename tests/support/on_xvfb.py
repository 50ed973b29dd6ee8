#!/usr/bin/env python3
"""Runs a command on an X server of its own (a 1280x1024 screen): on_xvfb.py [--] COMMAND...

Xvfb picks a free display itself (-displayfd), so tests that each need a server can run side by
side; `xvfb-run -a` probes for a free number and races, and the loser talks to the winner's server.
The server never resets: by default it does when its last client leaves, and closes a connection
still being set up (a window starting just as a helper such as the accessibility bus launcher
disconnects). Exits with the command's exit code; the server goes with it."""
import os
import select
import subprocess
import sys

START_LIMIT_S = 30


def start_server():
    """Starts Xvfb and returns it with the display it chose, or exits saying why not."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", "-screen", "0", "1280x1024x24"],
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


def main():
    command = sys.argv[2:] if sys.argv[1:2] == ["--"] else sys.argv[1:]
    if not command:
        sys.exit("usage: on_xvfb.py [--] COMMAND...")
    server, display = start_server()
    try:
        result = subprocess.run(command, env={**os.environ, "DISPLAY": display})
        return result.returncode if result.returncode >= 0 else 128 - result.returncode
    finally:
        server.terminate()
        try:
            server.wait(timeout=10)
        except subprocess.TimeoutExpired:
            server.kill()
            server.wait()


if __name__ == "__main__":
    sys.exit(main())
