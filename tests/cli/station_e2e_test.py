#!/usr/bin/env python3
"""lunaferctl station end to end: the real executable with virtual dongles arriving over time, its
output, Ctrl+C, and its log after kill -9, on a full file system and on a read-only one, shared by
several stations, and on standard output.

Usage: station_e2e_test.py LUNAFERCTL GROUP     (exit 77: the group cannot run here, skipped)
"""
import contextlib
import csv
import json
import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import SKIP, check  # noqa: E402

EXE = sys.argv[1]
FIELDS = ["time", "path", "info1", "info2", "outcome", "dongle_par1", "dongle_par2", "keyboard_par1",
          "keyboard_par2", "seconds", "detail"]
OUTCOMES = {"paired", "failed", "timeout", "pulled-out", "error", "interrupted"}


def start(*args):
    return subprocess.Popen([EXE, "--simulate", "station"] + list(args), stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)


def finish(process, bound_s):
    """The output of a station that must end by itself; killed (and so failing its checks) past the bound."""
    try:
        return process.communicate(timeout=bound_s)
    except subprocess.TimeoutExpired:
        process.kill()
        return process.communicate()


def read_lines(process, wanted, bound_s=60, stream=None):
    """Outcome lines from the station's output (or `stream`) until `wanted` came or the bound
    passed. Reads the pipe a byte at a time: a buffered readline() takes lines that came together
    into its buffer, where select() does not see them and communicate() does not return them."""
    lines = []
    line = b""
    descriptor = (stream or process.stdout).fileno()
    end = time.monotonic() + bound_s
    while len(lines) < wanted and time.monotonic() < end:
        ready, _, _ = select.select([descriptor], [], [], 0.5)
        if not ready:
            continue
        byte = os.read(descriptor, 1)
        if not byte:
            break
        line += byte
        if byte == b"\n":
            lines.append(line.decode("utf-8"))
            line = b""
    return lines


def log_rows(name, path):
    """The CSV log's records; every line must be whole and have every field."""
    with open(path, newline="", encoding="utf-8") as log:
        text = log.read()
    check(name, text.endswith("\n"), f"the log ends in a torn line: {text[-120:]!r}")
    lines = text.splitlines()
    check(name, lines and lines[0] == ",".join(FIELDS), f"header: {lines[:1]!r}")
    check(name, lines.count(lines[0]) == 1, "the header is in the log more than once")
    rows = list(csv.DictReader(lines))
    for row in rows:
        whole = None not in row.values() and None not in row and row["outcome"] in OUTCOMES
        check(name, whole, f"not a whole record: {row!r}")
    return rows


def outcome_key(line):
    """(time, outcome, path) of a printed outcome line."""
    parts = line.split("  ")
    return tuple(parts[:3])


def group_output():
    with tempfile.TemporaryDirectory() as directory:
        log = os.path.join(directory, "station.csv")
        process = start("--sim-arrivals", "3", "--sim-gap", "0", "--timeout", "2", "--log", log)
        lines = read_lines(process, 3)
        process.send_signal(signal.SIGINT)
        out, err = process.communicate(timeout=30)
        check("output", process.returncode == 0, f"exit {process.returncode}: {err}")
        check("output", len(lines) == 3 and all(" paired " in line for line in lines), f"{lines!r}")
        check("output", "\x1b" not in "".join(lines) + out, "terminal codes in plain output")
        check("output", out.startswith("Station: paired 3, failed 0, timed out 0, pulled out 0, errors 0 in "), out)
        check("output", "per hour" in out, out)
        check("output", "Ctrl+C ends" in err, err)
        rows = log_rows("output", log)
        check("output", [r["outcome"] for r in rows] == ["paired"] * 3, f"{rows!r}")
        check("output", all(len(r["dongle_par1"]) == 14 and len(r["keyboard_par2"]) == 14 for r in rows), f"{rows!r}")


def group_kill():
    with tempfile.TemporaryDirectory() as directory:
        log = os.path.join(directory, "station.csv")
        process = start("--sim-arrivals", "200", "--sim-gap", "100", "--sim-pairing", "mixed", "--timeout", "2",
                        "--log", log)
        lines = read_lines(process, 12)
        os.kill(process.pid, signal.SIGKILL)
        rest, _ = process.communicate(timeout=30)
        lines += rest.splitlines(keepends=True)
        check("kill", len(lines) >= 12, f"only {len(lines)} outcomes before the kill")
        rows = log_rows("kill", log)
        logged = {(r["time"], r["outcome"], r["path"]) for r in rows}
        # Each outcome is logged before it is printed: every printed one is in the log.
        for line in lines:
            check("kill", outcome_key(line) in logged, f"printed but not logged: {line!r}")
        check("kill", {r["outcome"] for r in rows} >= {"paired", "failed"}, f"{rows!r}")

        # A power cut mid-record leaves a torn tail: the next start moves it to the side file, says
        # so, and appends whole lines.
        tail = f'2026-12-16T04:41:07Z,"{checks.wanted_path("/dev/hidraw9")}","Lun'
        with open(log, "a", encoding="utf-8") as torn:
            torn.write(tail)
        process = start("--sim-arrivals", "2", "--sim-gap", "0", "--log", log)
        more = read_lines(process, 2)
        process.send_signal(signal.SIGINT)
        _, err = process.communicate(timeout=30)
        after = log_rows("kill, restarted", log)
        check("kill, restarted", len(after) == len(rows) + len(more) and len(more) == 2,
              f"{len(rows)} + {len(more)} != {len(after)}")
        side = log + ".unended"
        kept = open(side, encoding="utf-8").read() if os.path.exists(side) else None
        check("kill, restarted", kept == tail + "\n", f"the side file holds {kept!r}, not the torn line")
        check("kill, restarted", f"The log {log} ended in a line without a line end" in err and
              f"moved to {log}.unended" in err, err)


def group_devfull():
    process = start("--sim-arrivals", "2", "--sim-gap", "0", "--log", "/dev/full")
    out, err = finish(process, 60)
    check("devfull", process.returncode == 8, f"exit {process.returncode}: {err}")
    check("devfull", "Could not write the log /dev/full: No space left on device." in err, err)
    check("devfull", "The station stopped" in err, err)

    # JSON lines have no header: the first outcome finds the log full, and the stop interrupts the
    # others. Each is printed, and kept on standard error as its record.
    process = start("--json", "--sim-arrivals", "3", "--sim-gap", "0", "--log", "/dev/full")
    out, err = finish(process, 60)
    check("devfull, json", process.returncode == 8, f"exit {process.returncode}: {err}")
    printed = [line for line in out.splitlines() if line.startswith('{"time"')]
    kept = [line for line in err.splitlines() if line.startswith("{")]
    check("devfull, json", len(printed) == 3 and sorted(printed) == sorted(kept), f"out {out!r}\nerr {err!r}")
    summary = json.loads(out.splitlines()[-1]) if out else {}
    check("devfull, json", summary.get("not_logged") == 3, f"{out!r}")


# The groups that mount a tmpfs; each runs in a mount namespace of its own (see own_mounts).
TMPFS_GROUPS = {"fullfs", "readonly", "sharedfull"}
OWN_MOUNTS = "LUNAFER_TEST_OWN_MOUNTS"


def own_mounts():
    """Runs this test again in a mount namespace of its own, where its tmpfs is seen by its stations
    alone and goes with it: as root, root's; as another user, that of an unprivileged user namespace,
    where the user is root over its own mounts only. Returns where the machine allows neither (the
    mount then fails and the group is skipped, saying so)."""
    if os.environ.get(OWN_MOUNTS) == "in":
        return
    prefix = ["unshare", "--mount"] if os.geteuid() == 0 else ["unshare", "--user", "--map-root-user", "--mount"]
    if subprocess.run([*prefix, "true"], capture_output=True).returncode == 0:
        os.execvpe(prefix[0], [*prefix, sys.executable, *sys.argv], {**os.environ, OWN_MOUNTS: "in"})


@contextlib.contextmanager
def tmpfs(options):
    """A folder with a tmpfs mounted on it with `options`; None where that is not allowed (neither
    root nor a user namespace)."""
    with tempfile.TemporaryDirectory() as directory:
        if subprocess.run(["mount", "-t", "tmpfs", "-o", options, "tmpfs", directory], capture_output=True).returncode:
            yield None
            return
        try:
            yield directory
        finally:
            subprocess.run(["umount", directory])


def group_fullfs():
    with tmpfs("size=4k") as directory:
        if directory is None:
            print("SKIP: cannot mount a small tmpfs here (needs root or an unprivileged user namespace)")
            return SKIP
        log = os.path.join(directory, "station.csv")
        process = start("--sim-arrivals", "200", "--sim-gap", "20", "--log", log)
        out, err = finish(process, 120)
        check("fullfs", process.returncode == 8, f"exit {process.returncode}: {err}")
        check("fullfs", "No space left on device" in err and "is not in it" in err, err)
        rows = log_rows("fullfs", log)
        check("fullfs", len(rows) >= 5, f"{len(rows)} records")
    return 0


def group_readonly():
    with tmpfs("ro") as directory:
        if directory is None:
            print("SKIP: cannot mount a read-only tmpfs here (needs root or an unprivileged user namespace)")
            return SKIP
        process = start("--sim-arrivals", "1", "--log", os.path.join(directory, "station.csv"))
        out, err = finish(process, 60)
        check("readonly", process.returncode == 8, f"exit {process.returncode}: {err}")
        check("readonly", "Cannot open the log" in err and "Read-only file system" in err, err)
        check("readonly", out == "", out)
    return 0


def group_shared():
    """Several stations started at once on one new log: one header, and every outcome that each
    printed in the log, whole (each takes the log's lock for the header and for each record)."""
    stations, arrivals = 6, 4
    for attempt in range(5):
        name = f"shared, try {attempt + 1}"
        with tempfile.TemporaryDirectory() as directory:
            log = os.path.join(directory, "station.csv")
            processes = [start("--sim-arrivals", str(arrivals), "--sim-gap", "0", "--sim-seed", str(seed),
                               "--timeout", "2", "--log", log) for seed in range(1, stations + 1)]
            printed = []
            for process in processes:
                printed += read_lines(process, arrivals)
            for process in processes:
                process.send_signal(signal.SIGINT)
            for process in processes:
                rest, err = process.communicate(timeout=30)
                check(name, process.returncode == 0, f"exit {process.returncode}: {err}")
                printed += [line for line in rest.splitlines(keepends=True) if not line.startswith("Station:")]
            check(name, len(printed) >= stations * arrivals, f"{len(printed)} outcomes")
            rows = log_rows(name, log)
            logged = Counter((r["time"], r["outcome"], r["path"]) for r in rows)
            check(name, Counter(map(outcome_key, printed)) == logged,
                  f"printed {sorted(map(outcome_key, printed))}\nlogged {sorted(logged.elements())}")


def group_sharedfull():
    """Several stations on one log on a full file system: one header, whole lines, and every outcome
    that each printed either in the log or kept on its standard error as the record."""
    with tmpfs("size=8k") as directory:
        if directory is None:
            print("SKIP: cannot mount a small tmpfs here (needs root or an unprivileged user namespace)")
            return SKIP
        log = os.path.join(directory, "station.csv")
        processes = [start("--sim-arrivals", "60", "--sim-gap", "30", "--sim-seed", str(seed), "--sim-pairing",
                           "mixed", "--timeout", "2", "--log", log) for seed in range(1, 5)]
        printed, kept = [], []
        for process in processes:
            out, err = finish(process, 120)
            check("sharedfull", process.returncode == 8, f"exit {process.returncode}: {err}")
            printed += [line for line in out.splitlines() if not line.startswith("Station:")]
            records = [line for line in err.splitlines() if not line.startswith("lunaferctl:")]
            kept += records
            found = re.search(r"(\d+) outcomes? (is|are) not in the log", out)
            check("sharedfull", found and int(found.group(1)) == len(records),
                  f"{len(records)} records kept: {out.splitlines()[-1:]!r}")
        rows = log_rows("sharedfull", log)
        held = Counter((r["time"], r["outcome"], r["path"]) for r in rows + list(csv.DictReader(kept, FIELDS)))
        check("sharedfull", Counter(map(outcome_key, printed)) == held,
              f"{len(printed)} printed, {len(rows)} logged, {len(kept)} kept")
    return 0


def group_stdout():
    """/dev/stdout as the log: a pipe gets the records among the outcomes, without a header; a file
    that ends without a line end is the output's, and is neither cut nor given a side file."""
    process = start("--sim-arrivals", "2", "--sim-gap", "0", "--log", "/dev/stdout")
    lines = read_lines(process, 4)
    process.send_signal(signal.SIGINT)
    _, err = process.communicate(timeout=30)
    check("stdout, a pipe", process.returncode == 0, f"exit {process.returncode}: {err}")
    records = [line for line in lines if ",paired," in line]
    check("stdout, a pipe", len(records) == 2 and not any(line.startswith("time,") for line in lines), f"{lines!r}")

    with tempfile.TemporaryDirectory() as directory:
        output = os.path.join(directory, "output.txt")
        with open(output, "w", encoding="utf-8") as file:
            file.write("before")
        with open(output, "a", encoding="utf-8") as file:
            process = subprocess.Popen([EXE, "--simulate", "station", "--sim-arrivals", "1", "--log", "/dev/stdout"],
                                       stdout=file, stderr=subprocess.PIPE, text=True)
            started = read_lines(process, 1, stream=process.stderr)
            process.send_signal(signal.SIGINT)
            _, err = process.communicate(timeout=30)
        err = "".join(started) + err
        check("stdout, a file", process.returncode == 0, f"exit {process.returncode}: {err}")
        with open(output, encoding="utf-8") as file:
            text = file.read()
        check("stdout, a file", text.startswith("before"), f"{text!r}")
        check("stdout, a file", not os.path.exists("/dev/stdout.unended"), "a side file was made in /dev")


def without_times(record):
    """A printed outcome, a CSV record or a JSON record with its time and seconds taken out."""
    if record.startswith("{"):
        fields = json.loads(record)
        fields.pop("time", None)
        fields.pop("seconds", None)
        return json.dumps(fields, sort_keys=True)
    if "  " in record:  # a printed line: time, outcome, path, seconds, the rest
        parts = record.rstrip("\n").split("  ")
        return "  ".join(parts[1:3] + parts[4:])
    row = next(csv.reader([record]))
    return ",".join(row[1:9] + row[10:])


def counts(summary):
    """The counts of a summary line, without its run time and rates."""
    if summary.startswith("{"):
        fields = json.loads(summary)
        return {k: v for k, v in fields.items() if k not in ("seconds", "paired_per_hour")}
    found = re.search(r"paired \d+, failed \d+, timed out \d+, pulled out \d+, errors \d+", summary)
    return found.group(0) if found else None


def group_replay():
    """station --record, then --replay of its file: the same outcomes, printed and logged, times aside."""
    # Arrivals one after another, in each log format; and more dongles at once than one listing
    # used to hold.
    for name, arrivals, gap, extra, ext in (("csv", 6, "400", [], "csv"), ("json", 6, "400", ["--json"], "jsonl"),
                                            ("40 at once", 40, "0", [], "csv")):
        with tempfile.TemporaryDirectory() as directory:
            file = os.path.join(directory, "station.hidrec")
            live_log = os.path.join(directory, "live." + ext)
            options = ["--timeout", "2", "--log"]
            process = start("--sim-arrivals", str(arrivals), "--sim-gap", gap, "--sim-pairing", "mixed", "--record",
                            file, *extra, *options, live_log)
            lines = read_lines(process, arrivals)
            process.send_signal(signal.SIGINT)
            rest, err = process.communicate(timeout=30)
            check(name + " live", process.returncode == 0 and len(lines) == arrivals, f"exit {process.returncode}: {err}")
            live_out = lines + rest.splitlines(keepends=True)
            with open(live_log, encoding="utf-8") as log:
                live_records = log.read().splitlines()
            outcomes = {next(csv.reader([r]))[4] if ext == "csv" else json.loads(r)["outcome"]
                        for r in live_records if not r.startswith("time,path")}
            check(name + " outcomes seen", len(outcomes) >= 3, f"{live_records!r}")
            for speed in ("0", "4"):
                what = f"{name} at speed {speed}"
                replay_log = os.path.join(directory, f"replay{speed}.{ext}")
                rc, stdout, stderr = checks.run([EXE, "station", "--replay", file, "--replay-speed", speed, *extra,
                                                 *options, replay_log])
                check(what, rc == 0, f"exit {rc}: {stderr}")
                replayed = stdout.splitlines(keepends=True)
                # The outcomes; the summary's counts (its run time is the recording's).
                check(what + ": outcomes", sorted(map(without_times, replayed[:-1])) ==
                      sorted(map(without_times, live_out[:-1])), f"live {live_out!r}\nreplayed {replayed!r}")
                check(what + ": summary", replayed and counts(replayed[-1]) == counts(live_out[-1]) is not None,
                      f"{live_out[-1]!r} {replayed[-1:]!r}")
                with open(replay_log, encoding="utf-8") as log:
                    replayed_records = log.read().splitlines()
                check(what + ": log", sorted(map(without_times, replayed_records)) ==
                      sorted(map(without_times, live_records)) and len(live_records) >= arrivals,
                      f"live {live_records!r}\nreplayed {replayed_records!r}")

    # Each program replays only the recordings of its kind, and says so.
    with tempfile.TemporaryDirectory() as directory:
        single = os.path.join(directory, "info.hidrec")
        checks.run([EXE, "--simulate", "--record", single, "info"])
        rc, _, stderr = checks.run([EXE, "station", "--replay", single])
        check("one dongle's recording", rc == 2 and "holds one program's conversation with one dongle" in stderr,
              stderr)
        station = os.path.join(directory, "station.hidrec")
        process = start("--sim-arrivals", "1", "--record", station)
        read_lines(process, 1)
        process.send_signal(signal.SIGINT)
        process.communicate(timeout=30)
        rc, _, stderr = checks.run([EXE, "--replay", station, "info"])
        check("a station's recording", rc == 2 and "replay it with lunaferctl station --replay" in stderr, stderr)


GROUPS = {"output": group_output, "kill": group_kill, "devfull": group_devfull, "fullfs": group_fullfs,
          "readonly": group_readonly, "replay": group_replay, "shared": group_shared, "sharedfull": group_sharedfull,
          "stdout": group_stdout}

if __name__ == "__main__":
    if sys.argv[2] in TMPFS_GROUPS:
        own_mounts()
    sys.exit(checks.run_group(GROUPS, sys.argv[2], "station " + sys.argv[2]))
