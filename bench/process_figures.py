#!/usr/bin/env python3
"""Whole-process figures: the window's start-up time to a visible window and its memory (against a
bare Qt dialog built the same way), its idle CPU, a whole recorded pairing replayed at full speed, and
`lunaferctl`'s one-shot start (`--version`, against coreutils' `true`) and the wall time and peak
memory of `lunaferctl status --simulate`, each process timed and its own peak read by
bench/measure_child. Prints a Markdown table; run through scripts/bench."""

import argparse
import os
import signal
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
from on_xvfb import x_server  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figures_table import print_table  # noqa: E402

SCREEN = "1280x800x24"
CAPTION = "Orbek-dongle-Pairing tool-V1.0.0.4"
BARE_CAPTION = "Bare Qt dialog"


def window_visible(caption, env):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{caption}$"],
                           env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return found.returncode == 0 and found.stdout.strip() != b""


def rss_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    ticks = os.sysconf("SC_CLK_TCK")
    return (int(fields[11]) + int(fields[12])) / ticks  # utime + stime


def start_to_visible(command, caption, env, runs):
    """Median seconds from exec to a visible window, and median resident memory once visible."""
    times, memory = [], []
    for _ in range(runs):
        began = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while not window_visible(caption, env):
                if process.poll() is not None or time.perf_counter() - began > 20:
                    sys.exit(f"{command[0]} did not show its window")
                time.sleep(0.002)
            times.append(time.perf_counter() - began)
            time.sleep(0.3)  # let the first paint and the first poll settle
            memory.append(rss_kib(process.pid))
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
    return statistics.median(times), statistics.median(memory)


def side_by_side(first, second, env, runs):
    """start_to_visible of two (command, caption) pairs, run in turns so that both see the same load:
    for each, the median seconds and memory, and the median of the per-pair ratios of the times."""
    pairs = [(start_to_visible(*first, env, 1), start_to_visible(*second, env, 1)) for _ in range(runs)]
    medians = [tuple(statistics.median(pair[i][k] for pair in pairs) for k in (0, 1)) for i in (0, 1)]
    return medians[0], medians[1], statistics.median(a[0] / b[0] for a, b in pairs)


def wake_ups(pid):
    """The times the process's threads have been put to sleep and woken, so far (context switches)."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/status") as status:
            for line in status:
                if line.startswith(("voluntary_ctxt_switches:", "nonvoluntary_ctxt_switches:")):
                    total += int(line.split()[1])
    return total


def idle_cpu(command, caption, env, seconds):
    """The share of a core the process takes, and its wake-ups a second, once its window is shown."""
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while not window_visible(caption, env):
            time.sleep(0.01)
        time.sleep(1)
        before, woken = cpu_seconds(process.pid), wake_ups(process.pid)
        time.sleep(seconds)
        return (cpu_seconds(process.pid) - before) / seconds, (wake_ups(process.pid) - woken) / seconds
    finally:
        process.send_signal(signal.SIGTERM)
        process.wait(timeout=10)


def child_runs(measure, command, runs):
    """Runs the command `runs` times through bench/measure_child: per run the wall seconds from fork
    to its end and its own peak resident memory in KiB. (Timed from Python, the peak would be
    Python's: the largest resident set carries across exec.)"""
    done = subprocess.run([measure, str(runs), *command], stdout=subprocess.PIPE, text=True, check=True)
    rows = [line.split() for line in done.stdout.splitlines()]
    if any(int(status) != 0 for _, _, status in rows):
        sys.exit(f"{' '.join(command)} failed")
    return [int(us) / 1e6 for us, _, _ in rows], [int(kib) for _, kib, _ in rows]


def cli_figures(measure, command, floor, runs):
    """Median wall seconds and largest peak memory (KiB) of the command, its floor's median wall
    seconds, and the median of the per-pair ratios, run in turns."""
    times, peaks, floors = [], [], []
    for _ in range(runs):
        wall, peak = child_runs(measure, command, 1)
        times += wall
        peaks += peak
        floors += child_runs(measure, floor, 1)[0]
    ratios = [t / f for t, f in zip(times, floors)]
    return statistics.median(times), max(peaks), statistics.median(floors), statistics.median(ratios)


def replay_to_end(command, env, runs):
    """Median seconds from exec until the window has played its recording to the end (its log line)."""
    times = []
    for _ in range(runs):
        began = time.perf_counter()
        process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        try:
            for line in process.stderr:
                if "played to its end" in line:
                    times.append(time.perf_counter() - began)
                    break
            else:
                sys.exit(f"{command[0]} did not play {command[2]} to its end")
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=10)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--idle-seconds", type=int, default=60)
    args = parser.parse_args()

    lunafer = os.path.join(args.build, "app/linux/lunafer")
    lunaferctl = os.path.join(args.build, "app/cli/lunaferctl")
    bare = os.path.join(args.build, "bench/bare_qt_dialog")
    measure = os.path.join(args.build, "bench/measure_child")

    with x_server(screen=SCREEN) as display:
        env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
        (tool_start, tool_rss), (bare_start, bare_rss), start_ratio = side_by_side(
            ([lunafer, "--simulate"], CAPTION), ([bare], BARE_CAPTION), env, args.runs)
        idle, woken = idle_cpu([lunafer, "--simulate"], CAPTION, env, args.idle_seconds)
        pairing = os.path.join(os.path.dirname(__file__), "..", "tests", "recordings", "window-pairing.hidrec")
        # The line that marks the end is a debug line: --verbose shows it.
        replay = replay_to_end([lunafer, "--replay", pairing, "--replay-speed", "0", "--verbose"], env, args.runs)
    # A one-shot start against a C program's (coreutils' true: the loader and libc alone).
    cli_runs = max(args.runs, 50)
    start_time, start_peak, floor_time, start_ratio = cli_figures(measure, [lunaferctl, "--version"], ["true"],
                                                                  cli_runs)
    cli_time, cli_peak, _, _ = cli_figures(measure, [lunaferctl, "status", "--simulate"], ["true"], cli_runs)

    rows = [
        ("lunafer --simulate: start to visible window", f"{tool_start * 1000:.0f} ms",
         f"{tool_start / bare_start:.2f} × bare dialog ({bare_start * 1000:.0f} ms); "
         f"median of {args.runs} pairs' ratios {start_ratio:.2f}", "≤ 1.1 ×"),
        ("lunafer --simulate: resident memory", f"{tool_rss / 1024:.1f} MiB",
         f"{tool_rss / bare_rss:.2f} × bare dialog ({bare_rss / 1024:.1f} MiB)", "≤ 1.25 ×"),
        (f"lunafer --simulate: CPU over {args.idle_seconds} s, polling", f"{idle * 100:.3f} % of a core",
         f"{woken:.1f} wake-ups a second", ""),
        ("lunafer --replay of a whole pairing (5 s recorded), speed 0: start to its end", f"{replay * 1000:.0f} ms",
         "", "< 1 s"),
        ("lunaferctl --version: start to end", f"{start_time * 1000:.2f} ms",
         f"{start_time / floor_time:.2f} × true ({floor_time * 1000:.2f} ms); median of {cli_runs} pairs' ratios "
         f"{start_ratio:.2f}", ""),
        ("lunaferctl --version: peak memory", f"{start_peak / 1024:.1f} MiB", "", ""),
        ("lunaferctl status --simulate: wall time", f"{cli_time * 1000:.1f} ms", "", "< 20 ms"),
        ("lunaferctl status --simulate: peak memory", f"{cli_peak / 1024:.1f} MiB", "", ""),
    ]
    print_table(("figure", "value", "ratio", "target"), rows)


if __name__ == "__main__":
    main()
