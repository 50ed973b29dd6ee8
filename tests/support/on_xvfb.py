#!/usr/bin/env python3
"""Runs a command on an X server of its own: on_xvfb.py [-s "XVFB-ARGS"] -- COMMAND...

Xvfb picks a free display itself (-displayfd), so tests that each need a server can run side by
side; `xvfb-run -a` probes for a free number and races, and the loser talks to the winner's server.
The server never resets: by default it does when its last client leaves, and closes a connection
still being set up (a window starting just as a helper such as the accessibility bus launcher
disconnects). Exits with the command's exit code; the server goes with it."""
import os
import select
import shlex
import subprocess
import sys

START_LIMIT_S = 30


def split_arguments(argv):
    server_arguments = ["-screen", "0", "1280x1024x24"]
    if len(argv) >= 2 and argv[0] == "-s":
        server_arguments = shlex.split(argv[1])
        argv = argv[2:]
    if argv[:1] == ["--"]:
        argv = argv[1:]
    if not argv:
        sys.exit("usage: on_xvfb.py [-s \"XVFB-ARGS\"] -- COMMAND...")
    return server_arguments, argv


def start_server(server_arguments):
    """Starts Xvfb and returns it with the display it chose, or exits saying why not."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp", "-noreset", *server_arguments],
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
    server_arguments, command = split_arguments(sys.argv[1:])
    server, display = start_server(server_arguments)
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
