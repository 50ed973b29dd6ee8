#!/usr/bin/env python3
"""lunaferctl station and report against a real PostgreSQL 15 server that the test starts (see
tests/support/postgres_cluster.py), with the virtual dongles: the records' fields, hostile device
texts, the server stopped and started again in the middle of a run, the station killed while
records wait, a wrong password and an unreachable server, a newer schema, four stations at once,
and the report that the database and the CSV log give for the same records.

Usage: station_database_e2e_test.py LUNAFERCTL GROUP
"""
import csv
import io
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
import postgres_cluster  # noqa: E402
from checks import check  # noqa: E402

EXE = sys.argv[1]
BOUND_S = 90
FIELDS = ["time", "path", "info1", "info2", "outcome", "dongle_par1", "dongle_par2", "keyboard_par1",
          "keyboard_par2", "seconds", "detail"]
COLUMNS = ", ".join(FIELDS)


class Station:
    """A running lunaferctl whose standard output and error are read as they come, line by line;
    a test waits for what it needs to see (an outcome, a notice), never for a time."""

    def __init__(self, args, env, simulate=True):
        argv = [EXE] + (["--simulate"] if simulate else []) + ["station"] + list(args)
        self.process = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        self.out, self.err = [], []
        self.changed = threading.Condition()
        self.readers = [threading.Thread(target=self._read, args=(stream, lines), daemon=True)
                        for stream, lines in ((self.process.stdout, self.out), (self.process.stderr, self.err))]
        for reader in self.readers:
            reader.start()

    def _read(self, stream, lines):
        for line in stream:
            with self.changed:
                lines.append(line.decode("utf-8", errors="replace"))
                self.changed.notify_all()
        with self.changed:
            self.changed.notify_all()

    def wait_for(self, condition, bound_s=BOUND_S):
        """Waits until `condition(self)` holds (checked at each line that comes); its value."""
        end = time.monotonic() + bound_s
        with self.changed:
            while not condition(self):
                left = end - time.monotonic()
                if left <= 0 or (self.process.poll() is not None and not any(r.is_alive() for r in self.readers)):
                    return condition(self)
                self.changed.wait(min(left, 1.0))
            return True

    def outcomes(self):
        """The JSON outcome records printed so far (the summary aside)."""
        with self.changed:
            return [json.loads(line) for line in self.out if line.startswith('{"time"')]

    def stderr(self):
        with self.changed:
            return "".join(self.err)

    def finish(self, sig=signal.SIGINT):
        """Ctrl+C (or another signal), then the exit code once both streams are read."""
        self.process.send_signal(sig)
        try:
            code = self.process.wait(timeout=BOUND_S)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = None
        for reader in self.readers:
            reader.join(timeout=BOUND_S)
        return code


def station_env(db, state, **extra):
    env = db.env()
    env["XDG_STATE_HOME"] = state
    env.update(extra)
    return env


def rows(db, where="true"):
    """The database's records in the order it received them, as dicts of texts."""
    found = db.sql(f"SELECT station, to_char(time AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"'), "
                   f"{', '.join(FIELDS[1:])} FROM lunafer_station_record WHERE {where} ORDER BY arrival")
    return [dict(zip(["station"] + FIELDS, row)) for row in found]


def as_row(record):
    """A printed JSON record as the database's row holds it (no control character in these)."""
    return {k: (None if record[k] is None else f"{record[k]:.3f}" if k == "seconds" else record[k]) for k in FIELDS}


def spool_lines(state):
    folder = os.path.join(state, "lunafer", "spool")
    lines = []
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
        if name.endswith(".spool"):
            with open(os.path.join(folder, name), encoding="utf-8") as spool:
                lines += spool.read().splitlines()
    return lines


def same_records(name, printed, stored):
    """Every printed outcome is in the database once, in the order it was printed."""
    want = [as_row(record) for record in printed]
    got = [{k: row[k] for k in FIELDS} for row in stored]
    check(name, got == want, f"{len(got)} rows for {len(want)} outcomes\nprinted {want[:3]!r}...\nstored {got[:3]!r}...")


SIM = ["--sim-gap", "300", "--sim-pairing", "mixed", "--timeout", "2", "--json"]


def group_fields():
    """Records arrive with their fields; --verbose names the connection, never the password."""
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        station = Station(["--sim-arrivals", "8", *SIM, "--log", "postgresql:", "--station-name", "line-1",
                           "--verbose"], station_env(db, state))
        station.wait_for(lambda s: len(s.outcomes()) >= 8)
        code = station.finish()
        printed = station.outcomes()
        err = station.stderr()
        check("fields", code == 0, f"exit {code}: {err[-2000:]}")
        check("fields", len({r["outcome"] for r in printed}) >= 3, f"{printed!r}")
        stored = rows(db)
        same_records("fields", printed, stored)
        check("fields", all(row["station"] == "line-1" for row in stored), f"{stored[:1]!r}")
        check("fields", "connected to the database:" in err and f"host={db.socket}" in err, err[-3000:])
        check("fields", db.password not in err + "".join(station.out), "the password was shown")
        check("fields", spool_lines(state) == [], "the spool was not emptied")
        ids = db.sql("SELECT count(DISTINCT record_id), count(*) FROM lunafer_station_record")
        check("fields", ids == [[str(len(printed)), str(len(printed))]], f"{ids!r}")
        check("fields", db.sql("SELECT version FROM lunafer_station_schema") == [["1"]], "schema version")


def percent_token(data):
    """A path as a recording writes it: bytes outside printable ASCII, the space and % as %XX."""
    return "".join(chr(b) if 0x21 <= b <= 0x7E and b != 0x25 else f"%{b:02x}" for b in data) or "%"


def hostile_recording(source, target):
    """The recording of a station's one turn with hostile device texts: the path (as long as a
    recording holds: 1024 bytes), the first identification text's first 14 bytes (what follows its
    fifth comma says what the firmware supports, so it stays) and the whole second text."""
    path = b"/dev/hidraw'); DROP TABLE lunafer_station_record; --\\\"" + b"\x00\xff\x1b[2J"
    path += b"A" * (1024 - len(path) - 24) + b"#vid_1fc9&pid_e8d8&mi_02"
    text1_start = b"'); DROP \\\"\xff\x01"
    text1_start = (text1_start + b"x" * 14)[:14]
    text2 = b"\"quoted\" \\back\\ '); DROP TABLE x; -- \xc3\x28 \xff\x7f\x1b[31m"[:50]
    out = []
    texts = 0
    with open(source, encoding="ascii") as recording:
        for line in recording:
            line = line.replace("/dev/hidraw-sim2#vid_1fc9&pid_e8d8&mi_02", percent_token(path))
            fields = line.split()
            if fields[0] == "E:" and "completed" in fields and fields[fields.index("completed") + 2:][:2] == ["01", "0d"]:
                at = fields.index("completed") + 2
                data = bytearray(int(b, 16) for b in fields[at:at + 64])
                if data[6] != 0:
                    texts += 1
                    if texts == 1:
                        data[6:20] = text1_start
                    elif texts == 2:
                        data[6:56] = text2.ljust(50, b"\x00")
                    fields[at:at + 64] = [f"{b:02x}" for b in data]
                    line = " ".join(fields) + "\n"
            out.append(line)
    with open(target, "w", encoding="ascii") as recording:
        recording.writelines(out)
    return texts


def group_hostile():
    """Quotes, backslashes, '); DROP TABLE, NUL, invalid UTF-8, control characters and a long path
    come back from the database byte for byte as the CSV has them. (10,000 characters, more than a
    recording's path or a dongle's text may hold, go through the adapter: postgresql_test.cpp.)"""
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        recorded = os.path.join(state, "station.hidrec")
        station = Station(["--sim-arrivals", "1", "--sim-gap", "0", "--timeout", "2", "--json", "--record",
                           recorded], station_env(db, state))
        station.wait_for(lambda s: len(s.outcomes()) >= 1)
        station.finish()
        hostile = os.path.join(state, "hostile.hidrec")
        check("hostile", hostile_recording(recorded, hostile) == 2, "the identification replies were not found")
        log = os.path.join(state, "hostile.csv")
        env = station_env(db, state)
        for target in (log, "postgresql:"):
            rc, _, err = checks.run([EXE, "station", "--replay", hostile, "--replay-speed", "0", "--timeout", "2",
                                     "--log", target, "--station-name", "line-1"], env=env)
            check(f"hostile replay to {target}", rc == 0, f"exit {rc}: {err[-2000:]}")
        with open(log, encoding="utf-8", newline="") as text:
            records = list(csv.DictReader(text))
        stored = rows(db)
        check("hostile", len(records) == 1 and len(stored) == 1, f"{records!r} {stored!r}")
        if records and stored:
            for field in FIELDS:
                csv_value = records[0][field]
                db_value = stored[0][field] if stored[0][field] is not None else ""
                check(f"hostile {field}", csv_value == db_value, f"CSV {csv_value[:200]!r}\nDB  {db_value[:200]!r}")
            check("hostile", len(stored[0]["path"]) > 1000 and "DROP TABLE" in stored[0]["info2"], f"{stored[0]!r}")
        check("hostile", db.sql("SELECT count(*) FROM lunafer_station_schema") == [["1"]], "a table was dropped")


def group_restart():
    """The server stopped in the middle of a run and started again: every outcome arrives once, in
    order; the station never stopped pairing."""
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        station = Station(["--sim-arrivals", "30", *SIM, "--log", "postgresql:", "--station-name", "line-1"],
                          station_env(db, state))
        station.wait_for(lambda s: len(s.outcomes()) >= 5)
        db.stop()
        before = len(station.outcomes())
        station.wait_for(lambda s: "does not take the records" in s.stderr() and len(s.outcomes()) >= before + 5)
        away = station.stderr()
        check("restart", "does not take the records" in away, away[-2000:])
        check("restart", len(spool_lines(state)) >= 5, f"{len(spool_lines(state))} records in the spool")
        db.start()
        station.wait_for(lambda s: "takes records again" in s.stderr())
        station.wait_for(lambda s: len(s.outcomes()) >= 20)
        code = station.finish()
        check("restart", code == 0, f"exit {code}: {station.stderr()[-2000:]}")
        same_records("restart", station.outcomes(), rows(db))
        check("restart", spool_lines(state) == [], "the spool was not emptied")


def group_kill():
    """The station killed while records wait: the next start sends them. A spool that was sent but
    not emptied (a crash between the commit and the emptying) is sent again harmlessly."""
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        env = station_env(db, state)
        db.stop()
        first = Station(["--sim-arrivals", "30", *SIM, "--log", "postgresql:", "--station-name", "line-1"], env)
        first.wait_for(lambda s: len(s.outcomes()) >= 6)
        first.finish(signal.SIGKILL)
        waiting = spool_lines(state)
        check("kill", len(waiting) >= len(first.outcomes()) >= 6, f"{len(waiting)} in the spool")
        spool_folder = os.path.join(state, "lunafer", "spool")
        kept = os.path.join(state, "sent-but-kept")
        shutil.copytree(spool_folder, kept)
        db.start()
        second = Station(["--sim-arrivals", "1", *SIM, "--log", "postgresql:", "--station-name", "line-1"], env)
        second.wait_for(lambda s: len(s.outcomes()) >= 1)
        code = second.finish()
        check("kill", code == 0, f"exit {code}: {second.stderr()[-2000:]}")
        check("kill", f"{len(waiting)} records of an earlier run wait in the spool" in second.stderr(),
              second.stderr()[-2000:])
        # The spool holds every printed outcome, in order, and perhaps one more that the kill came
        # before printing: the database has each spooled one once, then the second run's.
        spooled = [{k: json.loads(line)[k] for k in FIELDS} for line in waiting]
        check("kill", spooled[:len(first.outcomes())] == [as_row(r) for r in first.outcomes()], "spool != printed")
        expected = spooled + [as_row(r) for r in second.outcomes()]
        stored = [{k: row[k] for k in FIELDS} for row in rows(db)]
        check("kill", stored == expected, f"{len(stored)} rows for {len(expected)} records")
        # The crash point after the commit, before the spool was emptied: the same lines again.
        shutil.rmtree(spool_folder)
        shutil.copytree(kept, spool_folder)
        third = Station(["--sim-arrivals", "1", *SIM, "--log", "postgresql:", "--station-name", "line-1"], env)
        third.wait_for(lambda s: len(s.outcomes()) >= 1)
        check("kill, resent", third.finish() == 0, third.stderr()[-2000:])
        expected += [as_row(r) for r in third.outcomes()]
        stored = [{k: row[k] for k in FIELDS} for row in rows(db)]
        check("kill, resent", stored == expected, f"{len(stored)} rows for {len(expected)} records")


def group_refused():
    """A wrong password, an unreachable server and a newer schema: a clear message, exit code 8,
    the records in the spool; the password never shown; a password in the address refused."""
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        wrong = "Wr0ng-" + db.password[:6]
        cases = (
            ("wrong password", dict(PGPASSWORD=wrong, PGPASSFILE=os.devnull), "password authentication failed"),
            ("unreachable", dict(PGHOST=os.path.join(state, "no-server")), "No such file or directory"),
        )
        for name, extra, says in cases:
            case_state = os.path.join(state, name.replace(" ", "-"))
            station = Station(["--sim-arrivals", "3", *SIM, "--log", "postgresql:", "--station-name", "line-1",
                               "--verbose"], station_env(db, case_state, **extra))
            station.wait_for(lambda s: len(s.outcomes()) >= 3 and says in s.stderr())
            # SIGTERM (a service manager's stop) ends the station as Ctrl+C does.
            code = station.finish(signal.SIGTERM if name == "unreachable" else signal.SIGINT)
            err = station.stderr()
            out = "".join(station.out)
            check(name, code == 8, f"exit {code}: {err[-2000:]}")
            check(name, says in err and "does not take the records" in err, err[-2000:])
            check(name, "wait for the database in the spool " in err and "are sent, in order" in err, err[-1500:])
            check(name, len(spool_lines(case_state)) == len(station.outcomes()) >= 3,
                  f"{len(spool_lines(case_state))} in the spool for {len(station.outcomes())} outcomes")
            check(name, '"waiting":' in out.splitlines()[-1], out[-300:])
            for secret in (wrong, db.password):
                check(name, secret not in err + out + "\n".join(spool_lines(case_state)), "a password was shown")

        # A newer schema: refused, never altered.
        db.sql("CREATE TABLE lunafer_station_schema (version integer NOT NULL); INSERT INTO lunafer_station_schema "
               "VALUES (99); CREATE TABLE lunafer_station_record (record_id uuid PRIMARY KEY, future text)")
        newer_state = os.path.join(state, "newer")
        station = Station(["--sim-arrivals", "1", *SIM, "--log", "postgresql:"], station_env(db, newer_state))
        station.wait_for(lambda s: len(s.outcomes()) >= 1 and "newer than" in s.stderr())
        code = station.finish()
        err = station.stderr()
        check("newer schema", code == 8 and "schema version 99, newer than this lunaferctl's 1" in err, err[-2000:])
        check("newer schema", db.sql("SELECT version FROM lunafer_station_schema") == [["99"]], "altered")
        columns = db.sql("SELECT count(*) FROM information_schema.columns WHERE table_name = 'lunafer_station_record'")
        check("newer schema", columns == [["2"]], f"{columns!r}")
        check("newer schema", len(spool_lines(newer_state)) == 1, "the record is not in the spool")
        rc, _, err = checks.run([EXE, "report", "--log", "postgresql:"], env=station_env(db, newer_state))
        check("newer schema, report", rc == 8 and "newer than" in err, f"exit {rc}: {err}")

        # A password in the address: refused before anything, and not repeated.
        for uri in (f"postgresql://{postgres_cluster.ROLE}:{wrong}@/lunafer?host={db.socket}",
                    f"postgresql:///lunafer?host={db.socket}&password={wrong}"):
            rc, out, err = checks.run([EXE, "--simulate", "station", "--log", uri], env=station_env(db, state))
            check("password in the address", rc == 2 and "holds a password" in err and wrong not in out + err,
                  f"exit {rc}: {err}")


def group_four():
    """Four stations of sixteen virtual dongles each on one database at once: no record lost or
    doubled, each station's in its order; a second station of the same name is refused its spool."""
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        env = station_env(db, state)
        stations = [Station(["--sim-arrivals", "16", "--sim-gap", "100", "--sim-pairing", "mixed", "--timeout", "2",
                             "--json", "--log", "postgresql:", "--station-name", f"line-{i}"], env) for i in range(4)]
        for station in stations:
            station.wait_for(lambda s: len(s.outcomes()) >= 16)
        twin = Station(["--sim-arrivals", "1", "--log", "postgresql:", "--station-name", "line-0"], env)
        code = twin.process.wait(timeout=BOUND_S)
        twin.finish()
        check("four, same name", code == 8 and "another station uses it" in twin.stderr(), twin.stderr())
        for i, station in enumerate(stations):
            code = station.finish()
            check(f"four, line-{i}", code == 0, f"exit {code}: {station.stderr()[-1500:]}")
            same_records(f"four, line-{i}", station.outcomes(), rows(db, f"station = 'line-{i}'"))
        total = db.sql("SELECT count(*), count(DISTINCT record_id) FROM lunafer_station_record")
        check("four", total == [[str(sum(len(s.outcomes()) for s in stations))] * 2], f"{total!r}")


def group_report():
    """The database and the CSV log give the same report for the same records."""
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        env = station_env(db, state)
        recorded = os.path.join(state, "station.hidrec")
        station = Station(["--sim-arrivals", "12", "--sim-gap", "200", "--sim-pairing", "mixed", "--timeout", "2",
                           "--json", "--record", recorded], env)
        station.wait_for(lambda s: len(s.outcomes()) >= 12)
        station.finish()
        log = os.path.join(state, "line.csv")
        for target in (log, "postgresql:"):
            rc, _, err = checks.run([EXE, "station", "--replay", recorded, "--replay-speed", "0", "--timeout", "2",
                                     "--log", target, "--station-name", "line-1"], env=env)
            check(f"report, replay to {target}", rc == 0, f"exit {rc}: {err[-1500:]}")
        reports = {}
        for source in (log, "postgresql:"):
            for form in ([], ["--json"]):
                rc, out, err = checks.run([EXE, "report", "--log", source, "--station-name", "line-1", "--since",
                                           "2000-01-01", "--until", "2100-01-01", *form], env=env)
                check(f"report of {source} {form}", rc == 0 and err == "", f"exit {rc}: {err}")
                reports[(source, tuple(form))] = out
        check("report", reports[(log, ())] == reports[("postgresql:", ())],
              f"\n{reports[(log, ())]}\n{reports[('postgresql:', ())]}")
        check("report", reports[(log, ("--json",))] == reports[("postgresql:", ("--json",))],
              f"\n{reports[(log, ('--json',))]}\n{reports[('postgresql:', ('--json',))]}")
        line = json.loads(reports[(log, ("--json",))])
        check("report", line["station"] == "line-1" and sum(line[k] for k in ("paired", "failed", "timed_out",
              "pulled_out", "errors", "interrupted")) >= 12, f"{line!r}")
        # Another station's name finds none of them in the database; per hour, every row is the station's.
        rc, out, _ = checks.run([EXE, "report", "--log", "postgresql:", "--station-name", "line-9"], env=env)
        check("report, another station", rc == 0 and out == "No records.\n", out)
        rc, out, _ = checks.run([EXE, "report", "--json", "--log", db.uri()], env=env)
        hours = [json.loads(x) for x in out.splitlines()]
        check("report, per hour", rc == 0 and hours and all(h["station"] == "line-1" for h in hours), out)
        rc, _, err = checks.run([EXE, "report", "--log", os.path.join(state, "missing.csv")], env=env)
        check("report, no file", rc == 8 and "cannot be opened: No such file or directory" in err, err)


def group_nolibpq():
    """Without libpq (hidden in a mount namespace of the test's own): a database is refused with
    what to install, exit code 2; every other command runs as ever, since libpq is loaded only when
    a database is used."""
    # ldconfig is in /usr/sbin (/sbin), which is not on a user's PATH on Debian.
    ldconfig = shutil.which("ldconfig", path=os.environ.get("PATH", "") + ":/usr/sbin:/sbin")
    found = subprocess.run([ldconfig, "-p"], capture_output=True, text=True).stdout if ldconfig else ""
    paths = sorted({line.split("=>")[-1].strip() for line in found.splitlines() if "libpq.so.5 " in line})
    if not paths or not shutil.which("unshare"):
        print("SKIP: no libpq.so.5 in ldconfig's cache, or no unshare")
        return checks.SKIP
    hide = " && ".join(f"mount --bind /dev/null {path}" for path in paths)
    # Root's own mount namespace, or an unprivileged user namespace's for any other user.
    prefix = ["unshare", "--mount"] if os.geteuid() == 0 else ["unshare", "--user", "--map-root-user", "--mount"]
    probe = subprocess.run([*prefix, "--", "sh", "-c", hide], capture_output=True, text=True)
    if probe.returncode != 0:
        print("SKIP: cannot make a mount namespace here: " + probe.stderr.strip())
        return checks.SKIP

    def without_libpq(*args):
        return checks.run([*prefix, "--", "sh", "-c", hide + ' && exec "$0" "$@"', EXE, *args])

    for args in (["--simulate", "station", "--log", "postgresql:"], ["report", "--log", "postgresql://db/line"]):
        rc, out, err = without_libpq(*args)
        check(f"no libpq: {args[-3:]}", rc == 2 and "libpq.so.5) cannot be loaded" in err and
              "apt install libpq5" in err and out == "", f"exit {rc}: {err}")
    rc, out, err = without_libpq("--simulate", "status")
    check("no libpq: status", rc == 0 and "Pairing" in out, f"exit {rc}: {err}")
    return 0


GROUPS = {"fields": group_fields, "hostile": group_hostile, "restart": group_restart, "kill": group_kill,
          "refused": group_refused, "four": group_four, "report": group_report, "nolibpq": group_nolibpq}

if __name__ == "__main__":
    sys.exit(checks.run_group(GROUPS, sys.argv[2], "station database " + sys.argv[2]))
