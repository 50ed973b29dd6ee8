#!/usr/bin/env python3
"""Ctrl+C (SIGINT) and SIGTERM end lunaferctl alike, also while it is blocked: opening a FIFO as
the station's log that nobody reads, writing to one (or to standard output) whose reader stopped
reading, and waiting out a long replayed write.

Usage: signals_test.py LUNAFERCTL RECORDINGS_DIR GROUP
"""
import fcntl
import os
import select
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

EXE, RECORDINGS, GROUP = sys.argv[1], sys.argv[2], sys.argv[3]
BOUND_S = 30
SIGNALS = (("SIGINT", signal.SIGINT), ("SIGTERM", signal.SIGTERM))


def blocked_in(pid, *kernel_waits):
    """Waits until the process sleeps in one of the kernel functions `kernel_waits` (its /proc
    wchan); False past the bound or when it ended."""
    end = time.monotonic() + BOUND_S
    while time.monotonic() < end:
        try:
            with open(f"/proc/{pid}/wchan", encoding="ascii") as wchan:
                if wchan.read().strip() in kernel_waits:
                    return True
        except OSError:
            return False
        time.sleep(0.01)
    return False


def stderr_until(process, text):
    """Standard error as it comes, until it holds `text`; what came, past the bound or the end too."""
    seen = b""
    end = time.monotonic() + BOUND_S
    descriptor = process.stderr.fileno()
    while text.encode() not in seen and time.monotonic() < end:
        ready, _, _ = select.select([descriptor], [], [], 0.5)
        if ready:
            chunk = os.read(descriptor, 4096)
            if not chunk:
                break
            seen += chunk
    return seen.decode(errors="replace")


def ended(process):
    """(exit code, stdout, stderr) of a process that must end within the bound; None past it. A
    stream that is not the test's pipe reads as empty."""
    def text(stream):
        return (stream or b"").decode(errors="replace")
    try:
        out, err = process.communicate(timeout=BOUND_S)
        return process.returncode, text(out), text(err)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        return None, text(out), text(err) + "\n[still running]"


def group_fifo_log():
    """The station's log is a FIFO nobody opens for reading: its open blocks until the signal."""
    results = {}
    for name, number in SIGNALS:
        with tempfile.TemporaryDirectory() as work:
            fifo = os.path.join(work, "log.csv")
            os.mkfifo(fifo)
            process = subprocess.Popen([EXE, "--simulate", "station", "--log", fifo], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            if not check(name, blocked_in(process.pid, "wait_for_partner"), "never blocked opening the FIFO"):
                process.kill()
                process.communicate()
                continue
            process.send_signal(number)
            rc, out, err = ended(process)
            checks.expect_run(name, (rc, out, err), 0, out=["Station: paired 0, failed 0"],
                              err=[f"Stopped while the log {fifo} was being opened"])
            results[name] = (rc, out.replace(fifo, "FIFO"), err.replace(fifo, "FIFO"))
    check("alike", len(set(results.values())) == 1, f"the signals end it differently: {results!r}")


def group_fifo_full():
    """The station's log is a FIFO whose reader stopped reading: a write blocks once its pipe is full,
    and the signal ends the station all the same, the record it was writing kept on standard error."""
    arrivals = 80  # more records than a pipe of one page holds
    results = {}
    for name, number in SIGNALS:
        with tempfile.TemporaryDirectory() as work:
            fifo = os.path.join(work, "log.csv")
            os.mkfifo(fifo)
            process = subprocess.Popen([EXE, "--simulate", "station", "--sim-arrivals", str(arrivals), "--sim-gap", "0",
                                        "--timeout", "20", "--log", fifo], stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            reader = os.open(fifo, os.O_RDONLY)
            fcntl.fcntl(reader, fcntl.F_SETPIPE_SZ, 4096)  # the least a pipe holds: one page
            try:
                if not check(name, blocked_in(process.pid, "pipe_write", "anon_pipe_write"), "never blocked writing to the FIFO"):
                    process.kill()
                    process.communicate()
                    continue
                process.send_signal(number)
                rc, out, err = ended(process)
            finally:
                os.close(reader)
            checks.expect_run(name, (rc, out, err), 8, out=["Station: paired "],
                              err=[f"Could not write the log {fifo}: the write waited for a reader that took no more",
                                   "is not in it"])
            kept = [line for line in err.splitlines() if line.count(",") >= 4 and fifo not in line]
            check(name, len(kept) >= 1, f"no record kept on standard error: {err!r}")
            results[name] = rc
    check("alike", len(set(results.values())) == 1, f"the signals end it differently: {results!r}")


def group_stdout_stalled():
    """The station's standard output is a pipe whose reader stopped reading: a write blocks once the
    pipe is full, and the signal ends the station all the same, saying what it could not print."""
    arrivals = 80  # more outcome lines than a pipe of one page holds
    results = {}
    for name, number in SIGNALS:
        reader, writer = os.pipe()
        fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, 4096)  # the least a pipe holds: one page
        try:
            process = subprocess.Popen([EXE, "--simulate", "station", "--sim-arrivals", str(arrivals), "--sim-gap", "0",
                                        "--timeout", "20"], stdout=writer, stderr=subprocess.PIPE)
            os.close(writer)
            writer = None
            if not check(name, blocked_in(process.pid, "pipe_write", "anon_pipe_write"), "never blocked writing"):
                process.kill()
                process.communicate()
                continue
            process.send_signal(number)
            rc, _, err = ended(process)
        finally:
            os.close(reader)
            if writer is not None:
                os.close(writer)
        checks.expect_run(name, (rc, "", err), 1,
                          err=["Could not write to standard output: its reader took nothing more after the stop "
                               "(Ctrl+C or SIGTERM);", "left out of it."])
        results[name] = rc
    check("alike", len(set(results.values())) == 1, f"the signals end it differently: {results!r}")


def group_replay_wait():
    """A replayed write that took a second, at a hundredth of the speed: a signal ends the wait."""
    with open(os.path.join(RECORDINGS, "info.hidrec"), encoding="ascii") as source:
        lines = source.read().splitlines(keepends=True)
    write = next(i for i, line in enumerate(lines) if line.startswith("W:"))
    fields = lines[write].split(" ")
    fields[4] = "1000000"
    lines[write] = " ".join(fields)
    results = {}
    with tempfile.TemporaryDirectory() as work:
        file = os.path.join(work, "slow.hidrec")
        with open(file, "w", encoding="ascii") as out:
            out.write("".join(lines))
        for name, number in SIGNALS:
            process = subprocess.Popen([EXE, "--verbose", "--replay", file, "--replay-speed", "0.01", "info"],
                                       stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            waiting = f"replay: line {write + 1} waits 100.000 s on the real clock"
            seen = stderr_until(process, waiting)
            if not check(name, waiting in seen, f"no long wait began: {seen[-400:]!r}"):
                process.kill()
                process.communicate()
                continue
            process.send_signal(number)
            rc, out, err = ended(process)
            # The rest plays without waits, as at Ctrl+C: the command ends with what it read.
            checks.expect_run(name, (rc, out, err), 0, out=["Identification:  Lunafer Dongle"])
            results[name] = (rc, out)
    check("alike", len(set(results.values())) == 1, f"the signals end it differently: {results!r}")


GROUPS = {"fifo-log": group_fifo_log, "fifo-full": group_fifo_full, "stdout-stalled": group_stdout_stalled,
          "replay-wait": group_replay_wait}

if __name__ == "__main__":
    sys.exit(checks.run_group(GROUPS, GROUP))
