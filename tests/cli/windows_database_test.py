#!/usr/bin/env python3
"""lunaferctl.exe under Wine: no PostgreSQL client is built in, so --log postgresql://... says so
and ends with exit code 2; `report` reads a station's CSV and JSON-lines logs as on Linux.

Usage: windows_database_test.py WINE_RUN LUNAFERCTL_EXE
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check, expect_run  # noqa: E402

WINE_RUN, EXE = sys.argv[1], sys.argv[2]
HEADER = "time,path,info1,info2,outcome,dongle_par1,dongle_par2,keyboard_par1,keyboard_par2,seconds,detail\n"
RECORDS = [("2026-12-16T04:10:00Z", "paired", "0.801"), ("2026-12-16T04:20:00Z", "failed", "0.803"),
           ("2026-12-16T04:30:00Z", "paired", "1.201"), ("2026-12-16T05:00:00Z", "timeout", "5.000")]


def lunaferctl(*args):
    rc, out, err = checks.run([WINE_RUN, EXE, *args], timeout=120)
    return rc, out.replace("\r\n", "\n"), err.replace("\r\n", "\n")


def main():
    for args in (["--simulate", "station", "--log", "postgresql://station@db.example/line"],
                 ["report", "--log", "postgresql:"]):
        expect_run(" ".join(args), lunaferctl(*args), 2, err=["has no PostgreSQL client", "CSV or JSON-lines file"])
    with tempfile.TemporaryDirectory() as folder:
        csv_log = os.path.join(folder, "line.csv")
        json_log = os.path.join(folder, "line.jsonl")
        with open(csv_log, "w", newline="") as out:
            out.write(HEADER)
            for time, outcome, seconds in RECORDS:
                out.write(f'{time},"/dev/hidraw1","Lunafer","SN 1",{outcome},,,,,{seconds},""\n')
        with open(json_log, "w", newline="") as out:
            for time, outcome, seconds in RECORDS:
                out.write(json.dumps({"time": time, "path": "\\\\?\\hid#1", "info1": None, "info2": None,
                                      "outcome": outcome, "dongle_par1": None, "dongle_par2": None,
                                      "keyboard_par1": None, "keyboard_par2": None, "seconds": float(seconds),
                                      "detail": None}) + "\n")
        reports = []
        for log in (csv_log, json_log):
            rc, out, err = lunaferctl("report", "--json", "--station-name", "line-1", "--log", log)
            check(f"report {log}", rc == 0 and err == "", f"exit {rc}: {err}")
            reports.append(out)
        check("report", reports[0] == reports[1], f"{reports!r}")
        hours = [json.loads(line) for line in reports[0].splitlines()]
        check("report", [(h["from"], h["paired"], h["failed"], h["timed_out"], h["yield"], h["median_seconds"])
                         for h in hours] == [("2026-12-16T04:00:00Z", 2, 1, 0, 0.667, 1.001),
                                             ("2026-12-16T05:00:00Z", 0, 0, 1, 0.0, None)], f"{hours!r}")
        expect_run("report table", lunaferctl("report", "--station-name", "line-1", "--log", csv_log), 0,
                   out=["STATION", "line-1", "66.7 %"])
    return checks.finish("lunaferctl.exe and the database")


if __name__ == "__main__":
    sys.exit(main())
