#!/usr/bin/env python3
"""Lunafer.exe's start-up under 64-bit Wine against its floor: from exec until its window is mapped
on the X server, next to bench/bare_win32_dialog.cpp (the same dialog template, run by a program
that walks the HID interfaces once with SetupAPI and does nothing else), in pairs in one run, the
order alternating. Prints Markdown rows; run through scripts/bench, or alone:

    bench/win32_figures.py --build build/windows-x64 --pairs 15

The window is seen by the X server's own MapNotify event (libX11 through ctypes), not by polling,
so the watching costs the measured programs nothing. A Wine program stays open meanwhile, as a
user's desktop has one: Wine's desktop process then does not start anew for every program.
"""

import argparse
import ctypes
import ctypes.util
import os
import select
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from on_xvfb import x_server  # noqa: E402

SCREEN = "1280x800x24"
CAPTION = b"Orbek-dongle-Pairing tool-V1.0.0.4"
WINE = os.environ.get("LUNAFER_WINE", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("LUNAFER_WINESERVER", "/usr/lib/wine/wineserver64")

MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19


class MapWatch:
    """The X server's map events for top-level windows (children of the root, as Wine makes them
    without a window manager)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit(f"cannot open the X display {display}")
        self.x11.XSelectInput(self.display, self.x11.XDefaultRootWindow(self.display), SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XFlush(self.display)
        self.fd = self.x11.XConnectionNumber(self.display)
        self.event = ctypes.create_string_buffer(192)

    def drain(self):
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, self.event)

    def await_window(self, caption, bound_s, alive):
        """perf_counter() when a window with this caption was mapped; None past the bound."""
        end = time.perf_counter() + bound_s
        while time.perf_counter() < end and alive():
            if not self.x11.XPending(self.display):
                select.select([self.fd], [], [], 0.05)
                continue
            self.x11.XNextEvent(self.display, self.event)
            seen = time.perf_counter()
            if int.from_bytes(self.event.raw[0:4], "little") != MAP_NOTIFY:
                continue
            window = int.from_bytes(self.event.raw[40:48], "little")  # XMapEvent.window
            name = ctypes.c_char_p()
            if self.x11.XFetchName(self.display, window, ctypes.byref(name)) and name.value == caption:
                return seen
        return None


def start_to_visible(exe, env, watch):
    """Seconds from exec until the window is mapped; the program is then ended."""
    watch.drain()
    began = time.perf_counter()
    process = subprocess.Popen([WINE, exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        seen = watch.await_window(CAPTION, 60, lambda: process.poll() is None)
        if seen is None:
            sys.exit(f"{exe} did not show its window")
        return seen - began
    finally:
        process.kill()
        process.wait(timeout=30)
        time.sleep(1.0)  # the Wine server cleans up after the process before the next one starts


def windows_start_up(build, pairs, log):
    """Start-up times of Lunafer.exe and of the bare dialog, in pairs."""
    lunafer = os.path.join(build, "app", "win32", "Lunafer.exe")
    bare = os.path.join(build, "bench", "bare_win32_dialog.exe")
    for exe in (lunafer, bare):
        if not os.path.exists(exe):
            sys.exit(f"{exe} is missing: build the windows-x64 preset first")
    # The build's own Wine prefix, as scripts/wine-run makes it for the tests (do not run the
    # Windows tests meanwhile: they would share its Wine session).
    prefix = os.path.abspath(os.path.join(build, "wineprefix"))
    with x_server(screen=SCREEN) as display:
        env = dict(os.environ, DISPLAY=display, WINEPREFIX=prefix, WINEDEBUG="-all", WINESERVER=WINESERVER,
                   WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
        if not os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run([WINE, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        desktop = subprocess.Popen([WINE, "notepad"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        tool, floor = [], []
        try:
            watch = MapWatch(display)
            if watch.await_window(b"Untitled - Notepad", 60, lambda: desktop.poll() is None) is None:
                sys.exit("Wine's notepad did not start")
            start_to_visible(bare, env, watch)  # the first start loads the files into the cache
            start_to_visible(lunafer, env, watch)
            for pair in range(pairs):
                order = [(lunafer, tool), (bare, floor)]
                for exe, times in order if pair % 2 == 0 else reversed(order):
                    times.append(start_to_visible(exe, env, watch))
                    log(f"  {os.path.basename(exe)}: {times[-1] * 1000:.0f} ms")
        finally:
            desktop.kill()
            desktop.wait(timeout=30)
            subprocess.run([WINESERVER, "-w"], env=env, timeout=120)
    return tool, floor


def windows_rows(build, pairs, log=lambda line: None):
    tool, floor = windows_start_up(build, pairs, log)
    ratios = sorted(t / f for t, f in zip(tool, floor))
    return [
        (f"Lunafer.exe under wine64: start to visible window (median of {pairs} pairs)",
         f"{statistics.median(tool) * 1000:.0f} ms",
         f"{statistics.median(tool) / statistics.median(floor):.2f} × bare Win32 dialog "
         f"({statistics.median(floor) * 1000:.0f} ms); median pair {statistics.median(ratios):.2f}", "≤ 1.1 ×"),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/windows-x64")
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--verbose", action="store_true", help="each start's time on standard error")
    args = parser.parse_args()
    log = (lambda line: print(line, file=sys.stderr)) if args.verbose else (lambda line: None)
    rows = windows_rows(args.build, args.pairs, log)
    print("| figure | value | ratio | target |")
    print("|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
