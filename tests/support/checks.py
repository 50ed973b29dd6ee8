"""What the Python tests share: checks that collect their failures, programs run with a bound, and
the end of a test (each failure, a summary line, the exit code CTest reads).

A test finds it beside itself:
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
    import checks
"""
import os
import re
import subprocess
import time

SKIP = 77  # the exit code of a test that cannot run here (CTest's SKIP_RETURN_CODE)
RUN_LIMIT_S = 60

failures = []


def wanted_ids():
    """The ids of the dongle the programs look for, as paths and sysfs write them ("1fc9", "e8d8"):
    read from hid/dongle_exchange.h, where the programs take theirs."""
    header = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "hid", "dongle_exchange.h")
    with open(header, encoding="utf-8") as source:
        text = source.read()
    return tuple(re.search(rf'{name} = "0[xX]([0-9A-Fa-f]{{4}})"', text).group(1).lower()
                 for name in ("WANTED_VID", "WANTED_PID"))


def wanted_path(node, interface=2):
    """A hidraw node's path as lunaferctl lists it, e.g. "/dev/hidraw3#vid_1fc9&pid_e8d8&mi_02"."""
    vid, pid = wanted_ids()
    return f"{node}#vid_{vid}&pid_{pid}&mi_{interface:02x}"


def check(name, condition, detail=""):
    """Notes the failure `name: detail` unless the condition holds; gives the condition."""
    if not condition:
        failures.append(f"{name}: {detail}")
    return bool(condition)


def run(argv, **options):
    """Runs a program to its end: (exit code, standard output, standard error), as text unless
    `text=False` is given. A program still running after RUN_LIMIT_S (or `timeout`) is stopped;
    its exit code is then None, which no check takes for an expected one, and its standard error
    ends saying so."""
    options = {"capture_output": True, "text": True, "timeout": RUN_LIMIT_S, **options}
    try:
        done = subprocess.run(argv, **options)
    except subprocess.TimeoutExpired as stopped:
        def as_bytes(output):  # what came before the stop: bytes, or text on some systems
            return output.encode() if isinstance(output, str) else output or b""

        stdout, stderr = as_bytes(stopped.stdout), as_bytes(stopped.stderr) + b"\n[stopped: still running]\n"
        if options.get("text"):
            return None, stdout.decode(errors="replace"), stderr.decode(errors="replace")
        return None, stdout, stderr
    return done.returncode, done.stdout, done.stderr


def expect_run(name, result, code, out=(), err=()):
    """Checks a run's exit code and that its standard output and error hold each of the texts."""
    rc, stdout, stderr = result
    check(name, rc == code, f"exit {rc}, wanted {code}\nstdout: {stdout}\nstderr: {stderr}")
    for text in out:
        check(name, text in stdout, f"stdout lacks {text!r}: {stdout!r}")
    for text in err:
        check(name, text in stderr, f"stderr lacks {text!r}: {stderr!r}")


# What would reorder or hide the rest of a line: the bidi controls, the zero-width space and
# no-break space, the line and paragraph separators.
UNSHOWN = set("\u061c\u200e\u200f\u202a\u202b\u202c\u202d\u202e\u2066\u2067\u2068\u2069\u200b\ufeff\u2028\u2029")


def shown_safely(name, output):
    """Only printable text and line ends reach the terminal: valid UTF-8, no C0, DEL or C1, nothing
    that reorders or hides the line."""
    try:
        text = output.decode("utf-8")
    except UnicodeDecodeError:
        check(name, False, f"not UTF-8: {output!r}")
        return
    bad = [c for c in text if (ord(c) < 0x20 and c != "\n") or 0x7F <= ord(c) <= 0x9F or c in UNSHOWN]
    check(name, not bad, f"control characters {bad!r} in {text!r}")


def finish(title, result=0):
    """Prints each failure and a summary; the exit code: 1 after a failure, else `result`."""
    for failure in failures:
        print("FAIL", failure)
    print(f"{title}: {len(failures)} failed")
    return 1 if failures else result


def run_group(groups, name, title=None):
    """Runs one group of cases of a test (a function; it may give SKIP) and finishes."""
    started = time.monotonic()
    result = groups[name]()
    return finish(f"{title or name} ({time.monotonic() - started:.1f} s)", result or 0)
