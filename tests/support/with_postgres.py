#!/usr/bin/env python3
"""Runs a program with a PostgreSQL server of its own (postgres_cluster.Cluster): the PG*
variables and PGPASSFILE reach it, and XDG_STATE_HOME names a temporary folder.

Usage: with_postgres.py PROGRAM [ARGUMENTS...]
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import postgres_cluster  # noqa: E402

if __name__ == "__main__":
    with postgres_cluster.Cluster() as db, tempfile.TemporaryDirectory() as state:
        env = db.env()
        env["XDG_STATE_HOME"] = state
        env["LUNAFER_TEST_DB_PASSWORD"] = db.password  # to check that it is never shown
        sys.exit(subprocess.run(sys.argv[1:], env=env).returncode)
