#!/usr/bin/env python3
"""scripts/run installs the udev rule for every run that may open the real dongle: which argument
lists count as such (its function uses_real_dongle, read by sourcing the script, which then does
nothing else). Usage: run_rule_test.py PATH-OF-scripts/run"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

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
    rc, out, err = checks.run(["bash", "-c", 'source "$1" && shift && uses_real_dongle "$@"', "test", SCRIPT,
                               *arguments], timeout=30)
    if rc not in (0, 1) or out or err:
        sys.exit(f"FAIL sourcing {SCRIPT} with {arguments}: exit code {rc}, output {out + err!r}")
    return rc == 0


for arguments, expected in CASES:
    check(repr(arguments), uses_real_dongle(arguments) == expected, f"expected {'the rule' if expected else 'no rule'}")
sys.exit(checks.finish("scripts/run's rule"))
