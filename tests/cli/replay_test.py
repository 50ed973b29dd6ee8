#!/usr/bin/env python3
"""lunaferctl --record and --replay end to end, one group of cases per CTest test.

Usage: replay_test.py LUNAFERCTL RECORDINGS_DIR GROUP
"""
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

EXE, RECORDINGS, GROUP = sys.argv[1], sys.argv[2], sys.argv[3]
PAIRED = "Pairing  Successful !"


def run(*args):
    return checks.run([EXE] + list(args), errors="replace")


def replay(path, *args):
    return run("--replay", path, "--replay-speed", "0", *args)


def normalised(result):
    return tuple(re.sub(r'"elapsed_ms":\d+', '"elapsed_ms":N', part) if isinstance(part, str) else part
                 for part in result)


def group_roundtrip():
    """Recorded with the virtual dongle, replayed without it: the same output and exit code."""
    commands = [["info"], ["info", "--json"], ["status", "--json"], ["status"], ["pair", "--timeout", "10"],
                ["pair", "--json"], ["list"], ["change-address"]]
    cases = [(" ".join(c), c, []) for c in commands] + [
        ("pair-failure", ["pair"], ["--sim-pairing", "failure"]),
        ("old", ["status"], ["--sim-firmware", "old"]),
        ("unplug", ["watch", "--json"], ["--sim-unplug-after", "3"]),
        ("busy", ["info"], ["--sim-open-error", "busy"]),
        ("silent", ["info"], ["--sim-silent"]),
        ("two", ["list"], ["--sim-dongles", "2"]),
    ]
    with tempfile.TemporaryDirectory() as work:
        for name, command, sim_options in cases:
            file = os.path.join(work, "session.hidrec")
            live = run("--simulate", "--record", file, *command, *sim_options)
            replayed = replay(file, *command)
            # Elapsed times are the recording's own in a replay without waits: the same to a millisecond.
            check(name, normalised(replayed) == normalised(live), f"live {live!r}\nreplayed {replayed!r}")
            with open(file, encoding="ascii") as recording:
                text = recording.read()
            check(name + " keyboard", "mi_00" not in text and "mi_01" not in text and "046d" not in text, text)


def expect(name, args, code, out=(), err=(), file=None):
    checks.expect_run(name, replay(file or os.path.join(RECORDINGS, name + ".hidrec"), *args), code, out, err)


def group_recordings():
    """What a user sees when each recording in tests/recordings is played back."""
    ident = "Identification:  Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8"
    expect("info", ["info"], 0, out=[ident, "SN 4C-55-4E-41-46", "Status polling:  yes"])
    expect("old-firmware", ["info"], 0, out=["Status polling:  no", "Address change:  no"])
    expect("status", ["status", "--json"], 0, out=['"command":"status"', '"state":"' + PAIRED + '"'])
    expect("pair", ["pair"], 0, out=["Pairing successful.", "Dongle    " + PAIRED])
    expect("pair-click", ["pair"], 0, out=["Pairing successful."])
    expect("pair-failure", ["pair"], 7, err=["pairing failed"])
    expect("watch-unplug", ["watch", "--json"], 1, err=["was pulled out"])
    # Hand-edited: the wait reads past a stray reply; a reply with report id 0 or cut short is not
    # taken, and the next poll's is; a dongle pulled out after the first identification reply.
    expect("stray-reply", ["info"], 0, out=[ident, "SN 4C-55-4E-41-46"])
    for name in ("report-id-zero", "short-reply"):
        expect(name, ["status"], 0, out=["Dongle    " + PAIRED, "Keyboard  " + PAIRED])
    expect("removal-in-info", ["info"], 6, err=["sent only the first of its two identification texts"])
    expect("removal-in-info", ["status"], 1, err=["was pulled out"])


def group_speeds():
    """A replay ends as recorded at every speed: waits bounded by time run on the recording's clock."""
    cases = [("info-stream-timeout", ["info"], 6, "did not answer the identification request within about a second")]
    for name, args, code, why in cases:
        file = os.path.join(RECORDINGS, name + ".hidrec")
        results = {}
        for speed in ("0", "1", "4"):
            rc, stdout, stderr = run("--replay", file, "--replay-speed", speed, *args)
            results[speed] = (rc, stdout, stderr)
            check(f"{name} at {speed}", rc == code and why in stderr, f"exit {rc}\nstdout: {stdout}\nstderr: {stderr}")
        check(name, len(set(results.values())) == 1, f"the speeds end differently: {results!r}")


def group_departure():
    """A command that writes another request than the recording stops at that line, exit 2."""
    pair = os.path.join(RECORDINGS, "pair.hidrec")
    with open(pair, encoding="ascii") as recording:
        lines = recording.read().splitlines()
    line = next(i + 1 for i, text in enumerate(lines) if " 64 01 14 03 " in text)  # enter pairing
    expect("change-address on pair", ["change-address"], 2, file=pair,
           err=[f"departs from the recording {pair} at line {line}", "the program wrote\n  01 50 ",
                "but the recording has\n  01 14 03 "])
    # A recording that ends while the command still talks ends as an unplug.
    expect("status on info", ["status"], 1, file=os.path.join(RECORDINGS, "info.hidrec"), err=["was pulled out"])


def group_badfiles():
    """Bad recordings: a clear error with the line, exit 2, quickly, whatever the file holds."""
    head = "V: 1 lunaferctl 1.0.0.4 linux\n"
    good = open(os.path.join(RECORDINGS, "info.hidrec"), encoding="ascii").read()
    cases = {
        "missing": (None, "cannot open the recording"),
        "empty": ("", "line 1: this is not a Lunafer recording"),
        "only comments": ("# one\n# two\n", "line 2: this is not a Lunafer recording: it has no V: line"),
        "torn header": ("V: 1 lunaferctl 1.0.0.4 lin", "line 1: this is not a Lunafer recording: it has no whole V:"),
        "minus zero": (head + "D: -000000.000000 arrival\n", "line 2: the time"),
        "directory": ("/", "it is a directory, not a recording"),
        "version": ("V: 7 lunaferctl 1.0.0.4 linux\n", "line 1: this recording has format version 7"),
        "hex": (head + "O: 000000.000001 1 p ok\nE: 000000.000002 1 200 0 completed 2 01 xz\n",
                "line 3: 'xz' is not a hex byte"),
        "count": (head + "L: 000000.000001 ok 2000000000 p\n", "line 2: the path count must be 0 to 128"),
        "lying count": (head + "O: 000000.000001 1 p ok\nE: 000000.000002 1 200 0 completed 64 01\n",
                        "the byte count says 64 but 1 bytes follow"),
        "time": (head + "D: 99999999999999.000000 arrival\n", "line 2: the time"),
        "wait": (head + "O: 000000.000001 1 p ok\nE: 000000.000002 1 200 99999999999999 timed-out 0\n",
                 "line 3: the wait"),
        "long line": (head + "# " + "x" * 50_000_000 + "\n", "line 2: the line is longer than 16384"),
        "binary": (head + "\x00\xff\x1b[2Jgarbage\n", "line 2: unknown line type '\\x00\\xFF\\x1B[2Jga...'"),
    }
    with tempfile.TemporaryDirectory() as work:
        for name, (content, why) in cases.items():
            file = os.path.join(work, "bad.hidrec")
            if content is None:
                file = os.path.join(work, "none.hidrec")
            elif content == "/":
                file = work
            else:
                with open(file, "w", encoding="latin-1") as out:
                    out.write(content)
            started = time.monotonic()
            rc, stdout, stderr = run("--replay", file, "status")
            check(name, rc == 2 and stdout == "", f"exit {rc}, stdout {stdout!r}")
            check(name, "lunaferctl: Cannot replay " in stderr and why in stderr.replace(", line ", ": line "),
                  f"stderr lacks {why!r}: {stderr[:300]!r}")
            check(name, time.monotonic() - started < 30, "took too long")
    # Options that do not go together are usage errors too.
    for args, why in ((["--replay", "x", "--simulate", "info"], "takes neither --simulate"),
                      (["--replay", "x", "--record", "y", "info"], "takes neither --record"),
                      (["--replay-speed", "0", "info"], "--replay-speed needs --replay"),
                      (["--replay", "x", "--replay-speed", "fast", "info"], "--replay-speed takes a factor"),
                      (["--record", "/nonexistent-dir/x.hidrec", "--simulate", "info"], "Cannot write the recording"),
                      (["--record", "/dev/full", "--simulate", "info"],
                       "Cannot write the recording /dev/full: No space left on device."),
                      (["--record", "/dev/full", "--simulate", "station"],
                       "Cannot write the recording /dev/full: No space left on device.")):
        rc, _, stderr = run(*args)
        check(" ".join(args), rc == 2 and why in stderr, f"exit {rc}: {stderr!r}")


def group_cut():
    """A file cut short (a full disk) or with lines left out plays up to its cut, then says where."""
    good = open(os.path.join(RECORDINGS, "pair.hidrec"), encoding="ascii").read()
    lines = good.splitlines(keepends=True)
    # Torn in the middle of the first poll's read, after the identification.
    first_poll = next(i for i, line in enumerate(lines) if line.startswith("W:") and " 64 01 51 " in line)
    torn_at = first_poll + 1
    torn = "".join(lines[:torn_at]) + lines[torn_at][:30]
    # Lines left out (as the web page's bounded recording does), from that line on.
    left_out = "".join(lines[:torn_at]) + "C: " + lines[torn_at].split()[1] + f" {len(lines) - torn_at}\n"
    with tempfile.TemporaryDirectory() as work:
        for name, content, why in (("torn", torn, "this last line has no line end: the recording was cut off here"),
                                   ("left out", left_out, f"{len(lines) - torn_at} lines of the session were left out")):
            file = os.path.join(work, "cut.hidrec")
            with open(file, "w", encoding="ascii") as out:
                out.write(content)
            # The identification comes through; the pairing reaches the cut and stops there.
            expect(name, ["pair"], 2, file=file,
                   err=[f"The replay of {file} stops at line {torn_at + 1}, where the recording was cut: " + why])
            expect(name + " info", ["info"], 0, file=file, out=["Lunafer Dongle"])


def group_strangers():
    """Files as editors, pipes and hostile hands make them: read as they are meant, or refused fast."""
    info = os.path.join(RECORDINGS, "info.hidrec")
    ident = "Identification:  Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8"
    with tempfile.TemporaryDirectory() as work:
        # A byte-order mark, as some editors save.
        marked = os.path.join(work, "marked.hidrec")
        with open(info, "rb") as source, open(marked, "wb") as out:
            out.write(b"\xef\xbb\xbf" + source.read())
        expect("byte-order mark", ["info"], 0, file=marked, out=[ident])
    # A pipe is read once: as <(cat FILE) and /dev/stdin give it.
    for name, args in (("fd", lambda r: ["--replay", f"/dev/fd/{r}"]), ("stdin", lambda r: ["--replay", "/dev/stdin"])):
        read_end, write_end = os.pipe()
        writer = subprocess.Popen(["cat", info], stdout=write_end)
        os.close(write_end)
        stdin = read_end if name == "stdin" else subprocess.DEVNULL
        done = subprocess.run([EXE] + args(read_end) + ["--replay-speed", "0", "info"], stdin=stdin,
                              pass_fds=(read_end,), capture_output=True, text=True, timeout=60)
        writer.wait()
        os.close(read_end)
        checks.expect_run("pipe " + name, (done.returncode, done.stdout, done.stderr), 0, out=[ident])
    # A wait the file says took an hour lasts no longer than the program's bound for it, at speed 1.
    started = time.monotonic()
    rc, stdout, stderr = run("--replay", os.path.join(RECORDINGS, "hour-wait.hidrec"), "info")
    checks.expect_run("hour wait", (rc, stdout, stderr), 0, out=[ident],
                      err=["line 8 says the call took 3600.000 s, but the program waits at most 1.000 s for it"])
    check("hour wait", time.monotonic() - started < 30, "took too long")


def recorded_station(file, arrivals):
    """A station's recording of `arrivals` virtual dongles, each to its outcome, then Ctrl+C; its output."""
    process = subprocess.Popen([EXE, "--simulate", "station", "--sim-arrivals", str(arrivals), "--sim-gap", "0",
                                "--timeout", "2", "--record", file], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               text=True)
    outcomes = []
    while len(outcomes) < arrivals:
        line = process.stdout.readline()
        if not line:
            break
        outcomes.append(line)
    process.send_signal(signal.SIGINT)
    rest, _ = process.communicate(timeout=60)
    return outcomes + rest.splitlines(keepends=True)


def station_replay(file, stdin=subprocess.DEVNULL):
    done = subprocess.run([EXE, "station", "--replay", file, "--replay-speed", "0", "--timeout", "2"], stdin=stdin,
                          capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout, done.stderr


def group_station():
    """A station's recording: read once from a pipe; turn marks that do not fit are refused, and
    recorded turns the replay never plays are a departure."""
    with tempfile.TemporaryDirectory() as work:
        file = os.path.join(work, "station.hidrec")
        live = recorded_station(file, 2)
        outcomes = sorted(line.split("  ")[1] for line in live if "  " in line)
        check("live", len(outcomes) == 2, f"{live!r}")
        with open(file, encoding="ascii") as recording:
            text = recording.read()
        rc, stdout, stderr = station_replay(file)
        check("file", rc == 0 and sorted(line.split("  ")[1] for line in stdout.splitlines() if "  " in line) ==
              outcomes, f"exit {rc}: {stdout!r} {stderr!r}")
        cat = subprocess.Popen(["cat", file], stdout=subprocess.PIPE)
        piped = station_replay("/dev/stdin", stdin=cat.stdout)
        cat.communicate()
        check("pipe", piped == (rc, stdout, stderr), f"a piped recording replays otherwise than its file: {piped!r}")

        lines = text.splitlines(keepends=True)
        first = next(i + 1 for i, line in enumerate(lines) if " @1 " in line)
        listing = next(i for i, line in enumerate(lines) if line.startswith("L: "))
        marked = list(lines)
        marked[listing] = marked[listing].replace(" ok ", " @1 ok ", 1)
        interrupt = next(i for i, line in enumerate(lines) if line.startswith("U: ") and "interrupt" in line)
        at = lines[interrupt].split()[1]
        # Turn 1 has a poll more than it took: after its outcome, before the interrupt.
        poll = [line for line in lines[:interrupt] if " @1 " in line and line[:2] in ("W:", "E:")][-2:]
        extra = list(lines)
        extra[interrupt:interrupt] = [line.replace(line.split()[1], at, 1) for line in poll]
        for name, edited, code, why in (
                ("renumbered", text.replace(" @1 ", " @1000000 "), 2,
                 f"line {first}: a dongle's turn @1000000 begins here, but the station's listings so far found"),
                ("marked listing", "".join(marked), 2,
                 f"line {listing + 1}: a dongle's turn (@1) begins with the open of its dongle (O:)"),
                ("unplayed", "".join(extra), 2,
                 f"at line {interrupt + 1}: the station has ended, but the recording goes on: this line was never "
                 "played")):
            bad = os.path.join(work, name.replace(" ", "-") + ".hidrec")
            with open(bad, "w", encoding="ascii") as out:
                out.write(edited)
            rc, _, stderr = station_replay(bad)
            check(name, rc == code and why in stderr, f"exit {rc}: {stderr!r}")

        # A dongle more in a listing: the station begins a turn the recording holds no line of.
        # Begun before another listing, that is a departure; begun by the station's last listing,
        # the live station stopped it before its first step, and it ends `interrupted` here too.
        stray = "/dev/hidraw-sim9#vid_1fc9&pid_e8d8&mi_02"
        own = [i for i, line in enumerate(lines) if line.startswith("L: ") and line.split()[2] == "ok"]
        found = next(i for i in own if int(lines[i].split()[3]) > 0)
        last = [i for i in own if i < interrupt][-1]

        def with_stray(listing):
            fields = lines[listing].split()
            fields[3] = str(int(fields[3]) + 1)
            return " ".join(fields + [stray]) + "\n"

        departing = list(lines)
        departing[found] = with_stray(found)
        departing[interrupt:interrupt] = [f"D: {at} removal\n", f"L: {at} ok 0\n"]
        turn = int(lines[found].split()[3]) + 1
        stopped = list(lines)
        stopped[last] = with_stray(last)
        for name, edited, code, why in (
                ("turn not held", departing, 2, f"at line {found + 1}: the station began a dongle's turn @{turn} "
                 "here, but the recording holds no line of it"),
                ("stopped before its first step", stopped, 0, "")):
            bad = os.path.join(work, name.replace(" ", "-") + ".hidrec")
            with open(bad, "w", encoding="ascii") as out:
                out.write("".join(edited))
            rc, stdout, stderr = station_replay(bad)
            strays = [line.split("  ")[1] for line in stdout.splitlines() if stray in line]
            check(name, rc == code and why in stderr and strays == ([] if code else ["interrupted"]),
                  f"exit {rc}: {strays!r} {stderr!r}")


def shared_folder(work):
    """A folder that everyone may write to, sticky, as /tmp is."""
    shared = os.path.join(work, "shared")
    os.mkdir(shared)
    os.chmod(shared, 0o1777)
    return shared


def group_planted():
    """A name that another user planted in a shared folder, for a program run as root that records
    there (on a system whose protected_symlinks and protected_regular are off, too): refused with
    exit code 2, saying why, and nothing it leads to is written."""
    if os.geteuid() != 0:
        print("SKIP: another user's link or file cannot be made here (needs root)")
        return checks.SKIP
    nobody = 65534
    with tempfile.TemporaryDirectory() as work:
        shared = shared_folder(work)
        victim = os.path.join(work, "victim")
        planted = os.path.join(shared, "session.hidrec")

        def link():
            os.symlink(victim, planted)

        def their_file():
            with open(planted, "w", encoding="ascii") as out:
                out.write("theirs\n")
            os.chmod(planted, 0o666)

        link_says = (f"{planted} is a symbolic link that another user (uid {nobody}) put in a folder that everyone "
                     "may write to, so it may lead anywhere: it is not followed.")
        file_says = f"it is another user's file (uid {nobody}) in a folder that everyone may write to"
        for name, plant, says in (("link", link, link_says), ("file", their_file, file_says)):
            for command in (["status"], ["station", "--sim-arrivals", "1"]):
                case = f"{name}, {command[0]}"
                with open(victim, "w", encoding="ascii") as out:
                    out.write("root secret\n")
                plant()
                os.lchown(planted, nobody, nobody)
                rc, stdout, stderr = run("--simulate", "--record", planted, *command)
                check(case, rc == 2 and stdout == "", f"exit {rc}, stdout {stdout!r}")
                check(case, f"lunaferctl: Cannot write the recording {planted}: " in stderr and says in stderr and
                      "Give --record a file that may be written." in stderr, f"stderr {stderr!r}")
                with open(victim, encoding="ascii") as text:
                    check(case, text.read() == "root secret\n", "the victim was written")
                if not os.path.islink(planted):
                    with open(planted, encoding="ascii") as text:
                        check(case, text.read() == "theirs\n", "their file was written")
                os.remove(planted)


def group_outputs():
    """Where a recording may go besides a file of its own: standard output (a pipe, or a file the
    output shares, never emptied), a FIFO, and the user's own link in a shared folder."""
    status = run("--simulate", "status")
    rc, stdout, stderr = run("--simulate", "--record", "/dev/stdout", "status")
    check("stdout, a pipe", rc == 0 and stdout.startswith("# Lunafer HID recording") and status[1] in stdout,
          f"exit {rc}: {stdout!r} {stderr!r}")
    with tempfile.TemporaryDirectory() as work:
        output = os.path.join(work, "output.txt")
        with open(output, "w", encoding="ascii") as out:
            out.write("before\n")
        with open(output, "a", encoding="ascii") as out:
            done = subprocess.run([EXE, "--simulate", "--record", "/dev/stdout", "status"], stdout=out,
                                  stderr=subprocess.PIPE, text=True, timeout=60)
        with open(output, encoding="ascii") as text:
            written = text.read()
        check("stdout, a file", done.returncode == 0 and written.startswith("before\n# Lunafer HID recording") and
              status[1] in written, f"exit {done.returncode}: {written!r} {done.stderr!r}")

        fifo = os.path.join(work, "session.fifo")
        os.mkfifo(fifo)
        reader = subprocess.Popen(["cat", fifo], stdout=subprocess.PIPE, text=True)
        rc, stdout, stderr = run("--simulate", "--record", fifo, "status")
        recorded, _ = reader.communicate(timeout=60)
        kept = os.path.join(work, "from-fifo.hidrec")
        with open(kept, "w", encoding="ascii") as out:
            out.write(recorded)
        check("fifo", (rc, stdout) == status[:2] and replay(kept, "status")[:2] == status[:2],
              f"exit {rc}: {stderr!r}; recorded {recorded[:200]!r}")

        mine = os.path.join(work, "mine.hidrec")
        link = os.path.join(shared_folder(work), "session.hidrec")
        os.symlink(mine, link)
        rc, stdout, stderr = run("--simulate", "--record", link, "status")
        check("own link", (rc, stdout) == status[:2] and os.path.islink(link) and
              replay(mine, "status")[:2] == status[:2], f"exit {rc}: {stderr!r}")


GROUPS = {"roundtrip": group_roundtrip, "recordings": group_recordings, "speeds": group_speeds,
          "departure": group_departure, "badfiles": group_badfiles, "cut": group_cut, "strangers": group_strangers,
          "station": group_station, "planted": group_planted, "outputs": group_outputs}

if __name__ == "__main__":
    sys.exit(checks.run_group(GROUPS, GROUP))
