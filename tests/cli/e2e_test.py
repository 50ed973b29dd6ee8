#!/usr/bin/env python3
"""lunaferctl end to end: the real executable with --simulate, one group of cases per CTest test.

Usage: e2e_test.py LUNAFERCTL GROUP
"""
import json
import os
import pty
import shlex
import signal
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check, shown_safely  # noqa: E402

EXE = sys.argv[1]
# The virtual dongles' paths in the hidraw adapter's form: the node, then the ids.
DONGLE_NODE, SECOND_NODE = "/dev/hidraw-sim1", "/dev/hidraw-sim2"
DONGLE, SECOND = checks.wanted_path(DONGLE_NODE), checks.wanted_path(SECOND_NODE)
PAIRED = "Pairing  Successful !"
EXIT = {"ok": 0, "device": 1, "usage": 2, "no_dongle": 3, "permission": 4, "unsupported": 5, "timeout": 6,
        "failed": 7, "interrupted": 130}


def run(*args, simulate=True):
    return checks.run([EXE] + (["--simulate"] if simulate else []) + list(args))


def expect(name, args, code, out=(), err=(), simulate=True):
    result = run(*args, simulate=simulate)
    checks.expect_run(name, result, EXIT[code], out, err)
    return result[1]


def expect_json(name, args, code, fields):
    """Each output line is one JSON object; the last one must hold `fields` (dotted keys)."""
    stdout = expect(name, list(args) + ["--json"], code)
    try:
        objects = [json.loads(line) for line in stdout.splitlines()]
    except ValueError as error:
        check(name, False, f"not JSON ({error}): {stdout!r}")
        return []
    check(name, objects, "no JSON object")
    for key, wanted in fields.items():
        value = objects[-1] if objects else {}
        for part in key.split("."):
            value = value.get(part) if isinstance(value, dict) else None
        check(name, value == wanted, f"{key} is {value!r}, wanted {wanted!r}")
    return objects


def group_list():
    expect("list", ["list"], "ok", out=["PATH", DONGLE, "ok", "FW1.2.1.8 | SN 4C-55-4E-41-46"])
    expect_json("list json", ["list", "--sim-dongles", "2"], "ok",
                {"command": "list"})
    objects = expect_json("list json rows", ["list", "--sim-dongles", "2", "--sim-open-error", "busy"], "device", {})
    rows = objects[-1].get("interfaces", []) if objects else []
    check("list json rows", [(r["path"], r["open"], r["info1"]) for r in rows] ==
          [(DONGLE, "busy", None), (SECOND, "busy", None)], repr(rows))
    expect("list permission", ["list", "--sim-open-error", "permission"], "permission",
           out=["permission denied"], err=["permission denied"])
    expect("list none", ["list", "--sim-dongles", "0"], "no_dongle", err=["No dongle found", "Plug the receiver in"])


def group_info():
    expect("info", ["info"], "ok", out=["Identification:  Lunafer Dongle,USB,2.4G,HID,20241105,FW1.2.1.8",
                                        "Status polling:  yes", "Address change:  yes"])
    expect_json("info json", ["info"], "ok", {"command": "info", "device": DONGLE, "info2": "SN 4C-55-4E-41-46",
                                              "status_polling": True, "address_change": True})
    expect_json("info old json", ["info", "--sim-firmware", "old"], "ok",
                {"status_polling": False, "address_change": False})
    expect("info silent", ["info", "--sim-silent"], "timeout", err=["did not answer the identification request"])
    expect_json("info silent json", ["info", "--sim-silent"], "timeout", {"error": "timeout", "exit_code": 6})
    expect("info second dongle", ["info", "--sim-dongles", "2", "--device", SECOND], "ok", out=[SECOND])
    # The node as a user types it: one shell word, no quoting.
    rc, stdout, stderr = checks.run(f"{shlex.quote(EXE)} --simulate info --sim-dongles 2 --device {SECOND_NODE}",
                                    shell=True)
    check("info second dongle by node", rc == 0 and SECOND in stdout, f"exit {rc}\nstdout: {stdout}\nstderr: {stderr}")
    expect("info unlisted device", ["info", "--device", "/dev/sda"], "no_dongle", err=["No dongle at '/dev/sda'"])


def group_status():
    expect("status", ["status"], "ok", out=["Dongle    " + PAIRED + "  successful  ", "Keyboard  " + PAIRED])
    expect_json("status json", ["status"], "ok", {"command": "status", "dongle.state": PAIRED, "dongle.class": 2,
                                                  "keyboard.class_name": "successful"})
    objects = expect_json("status addresses", ["status"], "ok", {})
    for party in ("dongle", "keyboard"):
        for par in ("par1", "par2"):
            value = objects[-1][party][par] if objects else ""
            check("status addresses", len(value) == 14 and value.count("-") == 4, value)
    expect("status old", ["status", "--sim-firmware", "old"], "unsupported", err=["does not report its pairing"])
    expect("status permission", ["status", "--sim-open-error", "permission"], "permission",
           err=["permission denied"])
    expect("status no dongle", ["status", "--sim-dongles", "0"], "no_dongle")


def group_watch():
    # Pulled out after three polls: one line, then the error and its code.
    stdout = expect("watch unplug", ["watch", "--sim-unplug-after", "3"], "device",
                    out=["dongle: " + PAIRED + " [successful] PAR_1 "], err=["was pulled out"])
    check("watch unplug", stdout.count("dongle:") == 1, stdout)
    objects = expect_json("watch unplug json", ["watch", "--sim-unplug-after", "2"], "device",
                          {"error": "device_error"})
    check("watch unplug json", len(objects) == 2 and objects[0].get("command") == "watch", repr(objects))
    # Ctrl+C ends watch cleanly.
    proc = subprocess.Popen([EXE, "--simulate", "watch", "--json"], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True)
    first = proc.stdout.readline()
    proc.send_signal(signal.SIGINT)
    rest, stderr = proc.communicate(timeout=10)
    check("watch interrupt", proc.returncode == 0, f"exit {proc.returncode}: {stderr}")
    check("watch interrupt", json.loads(first).get("dongle", {}).get("state") == PAIRED, first)
    check("watch interrupt", rest == "" and stderr == "", f"{rest!r} {stderr!r}")


def group_pair():
    stdout = expect("pair success", ["pair"], "ok", out=["Pairing successful.", "dongle: Pairing... [pairing]"])
    check("pair success", "\r" not in stdout, "a countdown on a pipe")
    expect_json("pair success json", ["pair"], "ok", {"command": "pair", "result": "success",
                                                      "dongle.state": PAIRED})
    expect("pair failure", ["pair", "--sim-pairing", "failure"], "failed", out=["Pairing  Faild ! [failed]"],
           err=["pairing failed"])
    expect_json("pair failure json", ["pair", "--sim-pairing", "failure"], "failed",
                {"result": "failed", "dongle.class": 3})
    expect("pair timeout", ["pair", "--sim-pairing", "never", "--timeout", "1"], "timeout",
           err=["did not end within 1 s"])
    expect_json("pair timeout json", ["pair", "--sim-pairing", "never", "--timeout", "1"], "timeout",
                {"result": "timeout", "dongle.state": "Pairing..."})
    expect("pair old firmware", ["pair", "--sim-firmware", "old"], "unsupported",
           err=["Sent the enter-pairing command"])
    expect("pair unplug", ["pair", "--sim-pairing", "never", "--sim-unplug-after", "2"], "device",
           err=["was pulled out"])
    # On a terminal: a countdown rewritten in place.
    pid, fd = pty.fork()
    if pid == 0:
        os.execv(EXE, [EXE, "--simulate", "pair", "--timeout", "5"])
    output = b""
    while True:
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            break
        if not chunk:
            break
        output += chunk
    _, status = os.waitpid(pid, 0)
    check("pair terminal", os.waitstatus_to_exitcode(status) == 0, output)
    check("pair terminal", b"\r5 s left  dongle: Pairing..." in output, output)


def group_change_address():
    expect("change-address", ["change-address"], "ok", out=["Sent the change-address command"])
    expect_json("change-address json", ["change-address"], "ok", {"command": "change-address", "sent": True})
    rc, stdout, stderr = run("change-address", "--sim-firmware", "old")
    check("change-address old", rc == EXIT["unsupported"], f"exit {rc}")
    check("change-address old", stderr == "lunaferctl: Older versions are not supported\n", repr(stderr))


def group_usage():
    expect("help", ["--help"], "ok", out=["Usage: lunaferctl", "Exit codes:", "130"], simulate=False)
    expect("version", ["--version"], "ok", out=["lunaferctl 1."], simulate=False)
    expect("no command", [], "usage", err=["No command given", "--help"], simulate=False)
    expect("unknown command", ["frob"], "usage", err=["Unknown command 'frob'"], simulate=False)
    expect("bad timeout", ["pair", "--timeout", "-3"], "usage", err=["--timeout takes whole seconds"])
    expect("sim option alone", ["info", "--sim-firmware", "old"], "usage", err=["needs --simulate"],
           simulate=False)
    expect("two commands", ["info", "status"], "usage", err=["give one command"])
    group_hostile_arguments()


def group_hostile_arguments():
    """Arguments that a usage error names are escaped as the dongle's texts are."""
    hostile = {"escape sequences": b"\x1b]0;owned\x07\x1b[2J", "carriage return": b"fine\rUnknown",
               "C0 and DEL": bytes(range(1, 32)) + b"\x7f", "C1 in UTF-8": b"\xc2\x9b31m\xc2\x85",
               "invalid UTF-8": b"\xff\xfe\xc3",
               "bidi and invisible": "\u202egnp.exe\u2066\u200b\u2028\ufeff".encode()}
    for name, argument in hostile.items():
        for args in ([argument], [b"info", argument], [b"info", b"--" + argument], [b"info", b"-" + argument],
                     [b"pair", b"--timeout", argument], [b"info", b"--replay", b"r", b"--replay-speed", argument]):
            rc, _, stderr = checks.run([EXE.encode()] + args, text=False)
            case = f"{name} {args!r}"
            check(case, rc == EXIT["usage"], f"exit {rc}: {stderr!r}")
            check(case, b"\\x" in stderr or b"\\u" in stderr, f"not escaped: {stderr!r}")
            shown_safely(case, stderr)
    # A replay file that cannot be read is named the same way.
    _, _, stderr = checks.run([EXE.encode(), b"--replay", b"/nonexistent/\x1b[2J.hidrec", b"info"], text=False)
    check("replay file", b"Cannot replay /nonexistent/\\x1B[2J.hidrec" in stderr, repr(stderr))
    shown_safely("replay file", stderr)
    reversing = "/nonexistent/\u202ecerdih.exe".encode()
    _, _, stderr = checks.run([EXE.encode(), b"--replay", reversing, b"info"], text=False)
    check("replay file's bidi", b"Cannot replay /nonexistent/\\u202Ecerdih.exe" in stderr, repr(stderr))
    shown_safely("replay file's bidi", stderr)


GROUPS = {"list": group_list, "info": group_info, "status": group_status, "watch": group_watch,
          "pair": group_pair, "change-address": group_change_address, "usage": group_usage}

if __name__ == "__main__":
    sys.exit(checks.run_group(GROUPS, sys.argv[2]))
