#!/usr/bin/env python3
"""lunaferctl on the Linux hidraw adapter against a fake sysfs and /dev (umockdev): two dongles,
the first one's node refuses to open.

Usage: umockdev_list_test.py LUNAFERCTL DEVICES.umockdev
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

EXE, DEVICES = sys.argv[1], sys.argv[2]
DENIED = checks.wanted_path("/dev/hidraw2")
USABLE = checks.wanted_path("/dev/hidraw5")


def inside():
    # The testbed's nodes stand for /dev/hidraw2 and /dev/hidraw5 (umockdev redirects the paths).
    os.chmod(os.path.join(os.environ["UMOCKDEV_DIR"], "dev", "hidraw2"), 0)
    # root opens any node whatever its mode; without the override it is refused like a user.
    prefix = ["setpriv", "--bounding-set", "-dac_override,-dac_read_search"] if os.getuid() == 0 else []

    def run(*args):
        return checks.run(prefix + [EXE] + list(args))

    advice = ["Cannot open /dev/hidraw2: permission denied", "60-lunafer.rules", "plug it in again",
              "sudo udevadm trigger"]
    rc, out, err = run("list")
    check("list", rc == 0, f"exit {rc}: {err}")
    lines = out.splitlines()
    check("list", len(lines) == 3 and DENIED in lines[1] and "permission denied" in lines[1], out)
    check("list", USABLE in lines[2] and " ok " in lines[2], out)
    for text in advice:
        check("list", text in err, f"stderr lacks {text!r}: {err!r}")

    # --verbose: which nodes udev gave, which open failed and the system's reason, the reports; the
    # listing itself is unchanged.
    listed = out
    rc, out, err = run("--verbose", "list")
    check("list --verbose", rc == 0 and out == listed, f"exit {rc}: {out!r}, without --verbose {listed!r}")
    for text in ("lunafer.hid: udev: hidraw node " + DENIED, "lunafer.hid: udev: hidraw node " + USABLE,
                 "lunafer.hid: open(/dev/hidraw2): Permission denied (errno 13)",
                 "lunafer.hid: open " + DENIED + ": failed, permission denied",
                 "lunafer.hid: open " + USABLE + ": opened as [1]", "lunafer.hid: [1] -> 64 bytes: 01 0d "):
        check("list --verbose", text in err.splitlines() or any(line.startswith(text) for line in err.splitlines()),
              f"stderr lacks {text!r}: {err}")

    rc, out, err = run("list", "--json")
    rows = json.loads(out)["interfaces"] if rc == 0 else []
    check("list json", [(r["path"], r["open"]) for r in rows] == [(DENIED, "permission denied"), (USABLE, "ok")],
          f"exit {rc}: {out}")

    rc, out, err = run("info", "--device", "/dev/hidraw2")
    check("info on the denied node", rc == 4, f"exit {rc}: {err}")
    for text in advice:
        check("info on the denied node", text in err, f"stderr lacks {text!r}: {err!r}")

    return checks.finish("umockdev list")


if __name__ == "__main__":
    if os.environ.get("UMOCKDEV_DIR"):
        sys.exit(inside())
    sys.exit(subprocess.call(["umockdev-run", "--device", DEVICES, "--", sys.executable] + sys.argv))
