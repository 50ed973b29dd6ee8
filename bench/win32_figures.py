#!/usr/bin/env python3
"""Lunafer.exe's start-up under 64-bit Wine against its floor: from exec until its window is first
painted on the X server, next to bench/bare_win32_dialog.cpp (the same dialog template, run by a
program that initialises the common controls and walks the HID interfaces once with SetupAPI, as
the tool's start does, and does nothing else), in pairs in one run, the order alternating. Prints
Markdown rows; run through scripts/bench, or alone:

    bench/win32_figures.py --build build/windows-x64 --pairs 15

The window is seen by the X server's own events (libX11 and libXdamage through ctypes), not by
polling, so the watching costs the measured programs nothing: its MapNotify, then the DAMAGE
extension's first report of drawing into it, which is the first paint. A Wine program stays open meanwhile, as a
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
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figures_table import print_table  # noqa: E402

SCREEN = "1280x800x24"
CAPTION = b"Orbek-dongle-Pairing tool-V1.0.0.4"
WINE = os.environ.get("LUNAFER_WINE", "/usr/lib/wine/wine64")
WINESERVER = os.environ.get("LUNAFER_WINESERVER", "/usr/lib/wine/wineserver64")

CREATE_NOTIFY = 16
MAP_NOTIFY = 19
SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
DAMAGE_REPORT_NON_EMPTY = 3  # one event when the damaged region stops being empty


class PaintWatch:
    """The X server's events for top-level windows (children of the root, as Wine makes them
    without a window manager): their mapping, and the first drawing into them (the DAMAGE
    extension reports it; a Wine window has no background that the server would paint)."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.damage = ctypes.CDLL(ctypes.util.find_library("Xdamage"))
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
        self.damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                      ctypes.POINTER(ctypes.c_int)]
        self.damage.XDamageCreate.restype = ctypes.c_ulong
        self.damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        # A window gone before it is watched, or one that takes no drawing (InputOnly), is no error here.
        self.ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
        self.x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
        self.x11.XSetErrorHandler(self.ignore)
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            sys.exit(f"cannot open the X display {display}")
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.damage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            sys.exit("the X server has no DAMAGE extension")
        self.damage_notify = event_base.value  # XDamageNotify is the extension's first event
        self.x11.XSelectInput(self.display, self.x11.XDefaultRootWindow(self.display), SUBSTRUCTURE_NOTIFY_MASK)
        self.x11.XFlush(self.display)
        self.fd = self.x11.XConnectionNumber(self.display)
        self.event = ctypes.create_string_buffer(192)

    def drain(self):
        while self.x11.XPending(self.display):
            self.x11.XNextEvent(self.display, self.event)
            self.watch_created()

    def watch_created(self):
        """A top-level window just created is watched for drawing from its start."""
        if int.from_bytes(self.event.raw[0:4], "little") == CREATE_NOTIFY:
            window = int.from_bytes(self.event.raw[40:48], "little")  # XCreateWindowEvent.window
            self.damage.XDamageCreate(self.display, window, DAMAGE_REPORT_NON_EMPTY)
            self.x11.XFlush(self.display)

    def await_window(self, caption, bound_s, alive):
        """perf_counter() when a window with this caption was mapped, and when it was first drawn
        into after that; None for either past the bound."""
        end = time.perf_counter() + bound_s
        mapped, shown = None, None
        while time.perf_counter() < end and alive():
            if not self.x11.XPending(self.display):
                select.select([self.fd], [], [], 0.05)
                continue
            self.x11.XNextEvent(self.display, self.event)
            seen = time.perf_counter()
            self.watch_created()
            kind = int.from_bytes(self.event.raw[0:4], "little") & 0x7F
            window = int.from_bytes(self.event.raw[40:48], "little")  # XMapEvent.window
            if kind == MAP_NOTIFY and mapped is None:
                name = ctypes.c_char_p()
                if self.x11.XFetchName(self.display, window, ctypes.byref(name)) and name.value == caption:
                    mapped, shown = seen, window
            elif kind == self.damage_notify and mapped is not None:
                drawable = int.from_bytes(self.event.raw[32:40], "little")  # XDamageNotifyEvent.drawable
                if drawable == shown:
                    return mapped, seen
        return mapped, None


def start_to_painted(exe, env, watch):
    """Seconds from exec until the window is mapped, and until it is first painted; the program is
    then ended."""
    watch.drain()
    began = time.perf_counter()
    process = subprocess.Popen([WINE, exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mapped, painted = watch.await_window(CAPTION, 60, lambda: process.poll() is None)
        if painted is None:
            sys.exit(f"{exe} did not paint its window")
        return mapped - began, painted - began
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
            watch = PaintWatch(display)
            if watch.await_window(b"Untitled - Notepad", 60, lambda: desktop.poll() is None)[1] is None:
                sys.exit("Wine's notepad did not start")
            start_to_painted(bare, env, watch)  # the first start loads the files into the cache
            start_to_painted(lunafer, env, watch)
            for pair in range(pairs):
                order = [(lunafer, tool), (bare, floor)]
                for exe, times in order if pair % 2 == 0 else reversed(order):
                    mapped, painted = start_to_painted(exe, env, watch)
                    times.append(painted)
                    log(f"  {os.path.basename(exe)}: mapped {mapped * 1000:.0f} ms, painted {painted * 1000:.0f} ms")
        finally:
            desktop.kill()
            desktop.wait(timeout=30)
            subprocess.run([WINESERVER, "-w"], env=env, timeout=120)
    return tool, floor


def windows_rows(build, pairs, log=lambda line: None):
    tool, floor = windows_start_up(build, pairs, log)
    ratios = sorted(t / f for t, f in zip(tool, floor))
    return [
        (f"Lunafer.exe under wine64: start to painted window (median of {pairs} pairs)",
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
    print_table(("figure", "value", "ratio", "target"), rows)


if __name__ == "__main__":
    main()
