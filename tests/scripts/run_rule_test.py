#!/usr/bin/env python3
"""scripts/run installs the udev rule for every run that may open the real dongle: which argument
lists count as such (its function uses_real_dongle, read by sourcing the script, which then does
nothing else). Usage: run_rule_test.py PATH-OF-scripts/run"""
import subprocess
import sys

SCRIPT = sys.argv[1]

# (arguments, whether the real dongle may be opened)
CASES = [
    ([], True),
    (["--verbose"], True),
    (["-verbose"], True),
    (["--record", "session.hidrec"], True),
    (["--record=session.hidrec", "--verbose"], True),
    (["--record", "--simulate"], True),  # a recording named "--simulate"
    (["-platform", "xcb"], True),
    (["-style", "fusion", "--verbose"], True),
    (["--simulate"], False),
    (["-simulate"], False),
    (["--verbose", "--simulate"], False),
    (["--simulate", "--record", "session.hidrec"], False),
    (["--replay", "session.hidrec"], False),
    (["--replay=session.hidrec", "--replay-speed", "0"], False),
    (["--replay-speed", "2", "-replay", "session.hidrec"], False),
    (["--help"], False),
    (["-h"], False),
    (["--version"], False),
    (["-v"], False),
    (["--", "--simulate"], True),  # not an option: lunafer refuses it, the rule does no harm
]


def uses_real_dongle(arguments):
    result = subprocess.run(["bash", "-c", 'source "$1" && shift && uses_real_dongle "$@"', "test", SCRIPT,
                             *arguments], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=30)
    if result.returncode not in (0, 1) or result.stdout:
        sys.exit(f"FAIL sourcing {SCRIPT} with {arguments}: exit code {result.returncode}, output {result.stdout!r}")
    return result.returncode == 0


failures = [f"{arguments}: expected {'the rule' if expected else 'no rule'}"
            for arguments, expected in CASES if uses_real_dongle(arguments) != expected]
for failure in failures:
    print("FAIL", failure)
sys.exit(1 if failures else 0)
