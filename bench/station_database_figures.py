#!/usr/bin/env python3
"""The station's database figures, against a PostgreSQL 15 server of its own (default settings:
every commit synced): records per second into one database from one station and from four at
once, and what a station costs while it waits on a slow or an away database (CPU, memory, the
spool's growth), beside the same station writing a CSV log. Prints a Markdown table; run through
scripts/bench.

The records sent are a station's own spool: a station run while the server is down leaves its
records there; the benchmark adds copies of one of them, each with its own record id, up to the
count, then starts the server and the stations (with no dongle) and times them until every spool
is empty (the writer empties it once its last line has committed)."""

import argparse
import json
import os
import resource
import signal
import subprocess
import sys
import tempfile
import time
import uuid

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import postgres_cluster  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from figures_table import print_table  # noqa: E402


def lunaferctl(build):
    return os.path.join(build, "app", "cli", "lunaferctl")


def spool_files(state):
    folder = os.path.join(state, "lunafer", "spool")
    return [os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".spool")] if os.path.isdir(folder) else []


def fill_spool(exe, env, state, station, count):
    """A spool of `count` records for `station`, made as a station makes it: a run while the
    database is away, then copies of its first record with fresh ids."""
    before = set(spool_files(state))
    run = subprocess.Popen([exe, "--simulate", "station", "--sim-arrivals", "1", "--sim-gap", "0", "--log",
                            "postgresql:", "--station-name", station], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    run.stdout.readline()  # its outcome: in the spool by now
    run.kill()
    run.wait()
    (path,) = set(spool_files(state)) - before
    with open(path) as spool:
        record = json.loads(spool.readline())
    with open(path, "w") as spool:
        for _ in range(count):
            record["record_id"] = str(uuid.uuid4())
            spool.write(json.dumps(record, separators=(",", ":")) + "\n")
    return path


def drain(exe, db, state, stations, count):
    """Records per second for `stations` stations that each send `count` spooled records at once."""
    env = db.env()
    env["XDG_STATE_HOME"] = state
    db.stop()
    names = [f"bench-{stations}-{i}-{uuid.uuid4().hex[:8]}" for i in range(stations)]
    spools = [fill_spool(exe, env, state, name, count) for name in names]
    db.start()
    start = time.monotonic()
    runs = [subprocess.Popen([exe, "--simulate", "--sim-dongles", "0", "station", "--log", "postgresql:",
                              "--station-name", name], env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL) for name in names]
    # The figure needs the moment each spool empties; sampling its size every 5 ms is exact enough.
    while any(os.path.getsize(path) > 0 for path in spools):
        if time.monotonic() - start > 600:
            raise RuntimeError("the spools were not sent within 10 minutes")
        time.sleep(0.005)
    seconds = time.monotonic() - start
    for run in runs:
        run.send_signal(signal.SIGINT)
        run.wait(timeout=60)
    listed = ", ".join(f"'{name}'" for name in names)
    stored = int(db.sql(f"SELECT count(*) FROM lunafer_station_record WHERE station IN ({listed})")[0][0])
    if stored != stations * count:
        raise RuntimeError(f"{stored} rows for {stations * count} records")
    return stations * count / seconds


def waiting_cost(exe, env, seconds, log, spool_state=None):
    """A station pairing a stream of virtual dongles for `seconds` with --log `log`: its CPU time,
    peak memory, records, and the bytes its spool (or log) grew by. Its output goes to a file, so
    that it never waits on a pipe."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    with tempfile.TemporaryFile("w+") as out:
        run = subprocess.Popen([exe, "--simulate", "station", "--sim-arrivals", "2000", "--sim-gap", "400",
                                "--timeout", "2", "--log", log, "--station-name", "bench-cost"], env=env, stdout=out,
                               stderr=subprocess.DEVNULL, text=True)
        time.sleep(seconds)
        with open(f"/proc/{run.pid}/status") as status:
            peak_kib = next(int(line.split()[1]) for line in status if line.startswith("VmHWM:"))
        size = sum(os.path.getsize(p) for p in spool_files(spool_state)) if spool_state else os.path.getsize(log)
        run.send_signal(signal.SIGINT)
        run.wait(timeout=60)
        out.seek(0)
        records = sum(1 for line in out if "  " in line and not line.startswith("Station:"))
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, peak_kib / 1024.0, records, size


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/bench")
    parser.add_argument("--records", type=int, default=5000)
    parser.add_argument("--seconds", type=int, default=60)
    args = parser.parse_args()
    exe = lunaferctl(args.build)
    rows = []
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        for stations in (1, 4):
            rate = drain(exe, db, state, stations, args.records)
            rows.append((f"records into one database from {stations} station{'s' if stations > 1 else ''}",
                         f"{rate:.0f} per second", f"{stations} × {args.records} spooled records, each its own "
                         "transaction"))

        costs = []
        csv_log = os.path.join(state, "floor.csv")
        costs.append(("a CSV log (the floor)", waiting_cost(exe, db.env(), args.seconds, csv_log)))
        away_state = os.path.join(state, "away-state")
        away_env = dict(db.env(), XDG_STATE_HOME=away_state, PGHOST=os.path.join(state, "no-server"))
        costs.append(("an away database", waiting_cost(exe, away_env, args.seconds, "postgresql:", away_state)))
        # A slow database: every insert takes a second (a trigger that sleeps).
        db.sql("CREATE FUNCTION bench_slow() RETURNS trigger LANGUAGE plpgsql AS "
               "$$BEGIN PERFORM pg_sleep(1); RETURN NEW; END$$; "
               "CREATE TRIGGER bench_slow BEFORE INSERT ON lunafer_station_record FOR EACH ROW "
               "EXECUTE FUNCTION bench_slow()")
        slow_state = os.path.join(state, "slow-state")
        slow_env = dict(db.env(), XDG_STATE_HOME=slow_state)
        costs.append(("a slow database (1 s per insert)", waiting_cost(exe, slow_env, args.seconds, "postgresql:",
                                                                     slow_state)))
        for name, (cpu, peak, records, size) in costs:
            per_hour = size / args.seconds * 3600 / (1 << 20)
            rows.append((f"a station waiting on {name}: CPU over {args.seconds} s",
                         f"{cpu:.2f} s ({cpu / args.seconds * 100:.2f} % of a core)", f"{records} records"))
            rows.append((f"a station waiting on {name}: peak memory", f"{peak:.1f} MiB", ""))
            rows.append((f"a station waiting on {name}: {'log' if 'CSV' in name else 'spool'} growth",
                         f"{per_hour:.2f} MiB per hour", f"{size / max(records, 1):.0f} bytes per record, "
                         f"{records / args.seconds * 3600:.0f} records per hour"))

    print_table(("figure", "value", "note"), rows)


if __name__ == "__main__":
    main()
