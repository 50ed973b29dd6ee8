#!/usr/bin/env python3
"""`cmake --install` with any prefix, with and without DESTDIR, writes nothing outside them.

Installs the build into a fresh folder twice (a prefix alone; a prefix under DESTDIR), then
checks that every file CMake reports is inside, that the folder holds exactly those files, and
that the programs, the udev rule, the desktop file, the metainfo, the icons, the man pages and the
completion are among them.

usage: install_prefix_test.py CMAKE BUILD_DIR
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

EXPECTED = [
    "bin/lunafer",
    "bin/lunaferctl",
    "lib/udev/rules.d/60-lunafer.rules",
    "share/applications/io.github.lunafer.Lunafer.desktop",
    "share/metainfo/io.github.lunafer.Lunafer.metainfo.xml",
    "share/icons/hicolor/16x16/apps/io.github.lunafer.Lunafer.png",
    "share/icons/hicolor/256x256/apps/io.github.lunafer.Lunafer.png",
    "share/icons/hicolor/scalable/apps/io.github.lunafer.Lunafer.svg",
    "share/man/man1/lunafer.1.gz",
    "share/man/man1/lunaferctl.1.gz",
    "share/bash-completion/completions/lunaferctl",
    "share/doc/lunafer/copyright",
]


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        found.update(os.path.join(folder, name) for name in names)
    return found


def install(cmake, build, prefix, destdir):
    env = dict(os.environ)
    env.pop("DESTDIR", None)
    if destdir:
        env["DESTDIR"] = destdir
    rc, stdout, stderr = checks.run([cmake, "--install", build, "--prefix", prefix], env=env, timeout=None)
    if rc != 0:
        print(stdout + stderr)
        raise SystemExit(f"FAIL: cmake --install ended with {rc}")
    # "-- Installing: PATH" and "-- Up-to-date: PATH": every file CMake wrote.
    return {line.split(": ", 1)[1] for line in stdout.splitlines()
            if line.startswith(("-- Installing: ", "-- Up-to-date: "))}


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory(prefix="lunafer-install-") as scratch:
        for label, prefix, destdir in [("prefix", f"{scratch}/a/opt/lunafer", None),
                                       ("prefix and DESTDIR", "/opt/lunafer", f"{scratch}/b")]:
            root = f"{destdir}{prefix}" if destdir else prefix
            written = install(cmake, build, prefix, destdir)
            outside = sorted(path for path in written if not path.startswith(root + "/"))
            on_disk = files_under(destdir or f"{scratch}/a")
            relative = {os.path.relpath(path, root) for path in on_disk}
            missing = [path for path in EXPECTED if path not in relative]
            stray = sorted(on_disk - written)
            print(f"{label}: {len(written)} files under {root}")
            for problem, paths in [("written outside the prefix", outside), ("missing", missing),
                                   ("on disk but not reported", stray)]:
                check(label, not paths, f"{problem}: {paths}")
    return checks.finish("install")


if __name__ == "__main__":
    sys.exit(main())
