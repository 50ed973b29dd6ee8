#!/usr/bin/env python3
"""The station's figures: its answer to an arrival (under umockdev: udev's event, the settle, one
listing, the identification, then the enter-pairing request), and 16 virtual dongles pairing at
once for a minute: CPU time per dongle and peak memory. Prints a Markdown table; run through
scripts/bench."""

import argparse
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import time
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figures_table import print_table  # noqa: E402


def arrival(build, runs):
    exe = os.path.join(build, "bench", "station_arrival")
    if not os.path.exists(exe) or not shutil.which("umockdev-wrapper"):
        return None
    done = subprocess.run(["umockdev-wrapper", exe, os.path.join(build, "app", "cli", "lunaferctl"), str(runs)],
                          capture_output=True, text=True, timeout=300)
    sys.stderr.write(done.stdout)
    found = re.search(r"identification request ([\d.]+) ms, enter-pairing request ([\d.]+) ms", done.stdout)
    return (float(found.group(1)), float(found.group(2))) if found and done.returncode == 0 else None


def sixteen_at_once(build, seconds):
    """16 dongles arrive together and stay in pairing mode (they never finish) for `seconds`."""
    exe = os.path.join(build, "app", "cli", "lunaferctl")
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    station = subprocess.Popen([exe, "--simulate", "station", "--sim-arrivals", "16", "--sim-gap", "0",
                                "--sim-pairing", "never", "--timeout", str(seconds + 30)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(seconds)
    peak_kib = 0
    with open(f"/proc/{station.pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                peak_kib = int(line.split()[1])
    station.send_signal(signal.SIGINT)
    station.wait(timeout=30)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, peak_kib / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--seconds", type=int, default=60)
    args = parser.parse_args()

    rows = []
    figures = arrival(args.build, args.runs)
    if figures:
        rows.append(("station: arrival to identification request (median)", f"{figures[0]:.0f} ms",
                     "500 ms of it the settle"))
        rows.append(("station: arrival to enter-pairing request (median)", f"{figures[1]:.0f} ms",
                     "settle + one listing + one identification"))
    else:
        rows.append(("station: arrival to enter-pairing request", "not measured", "needs umockdev-wrapper"))
    cpu, peak = sixteen_at_once(args.build, args.seconds)
    rows.append((f"station: 16 virtual dongles pairing at once, CPU over {args.seconds} s",
                 f"{cpu:.2f} s ({cpu / 16 * 1000:.0f} ms per dongle)",
                 f"{cpu / args.seconds * 100:.2f} % of a core"))
    rows.append(("station: 16 virtual dongles pairing at once, peak memory", f"{peak:.1f} MiB", ""))

    print_table(("figure", "value", "note"), rows)


if __name__ == "__main__":
    main()
