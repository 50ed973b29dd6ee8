#!/usr/bin/env python3
"""scripts/run installs the udev rule for every run that may open the real dongle: which argument
lists count as such (its function uses_real_dongle, read by sourcing the script, which then does
nothing else), and what installing the rule does where udev runs, is installed but not running, or
is not installed (install_rule, with root's commands and udevadm recorded instead of run).
Usage: run_rule_test.py PATH-OF-scripts/run"""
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

# install_rule with a udevadm that answers as the real one does: without its daemon every control
# request fails with udev's own line ("Failed to send ...").
FAKE_ROOT = r"""
source "$1"
as_root() { echo "as root: $*" >&3; "$@"; }
install() { :; }
udevadm() {
    [ "$UDEV" = running ] && return 0
    case "$2" in
        --ping) echo "Failed to send a ping message: No such file or directory" >&2 ;;
        --reload) echo "Failed to send reload request: No such file or directory" >&2 ;;
    esac
    return 1
}
[ "$UDEV" = absent ] && unset -f udevadm
PATH=/nonexistent
install_rule 3>&1
"""
# (udev, the root commands after the install, what the output must and must not hold)
RULE_CASES = [
    ("running", ["udevadm control --ping", "udevadm control --reload",
                 "udevadm trigger --subsystem-match=hidraw --action=change"], [], ["not running"]),
    ("not running", ["udevadm control --ping"], ["udev is installed but not running here", "applies once udev runs"],
     ["Failed to send"]),
    ("absent", [], ["udev is not installed here"], ["Installing"]),
]
for udev, commands, said, unsaid in RULE_CASES:
    rc, out, err = checks.run(["bash", "-c", FAKE_ROOT, "test", SCRIPT], env={**os.environ, "UDEV": udev}, timeout=30)
    name = f"install_rule where udev is {udev}"
    check(name, rc == 0, f"exit code {rc}: {out + err!r}")
    ran = [line.removeprefix("as root: ") for line in out.splitlines() if line.startswith("as root: ")]
    wanted = [] if udev == "absent" else ["install -D -m 644 res/linux/60-lunafer.rules /etc/udev/rules.d/60-lunafer.rules"]
    check(name, ran == wanted + commands, f"ran as root: {ran!r}")
    for text in said:
        check(name, text in out + err, f"{text!r} not in {out + err!r}")
    for text in unsaid:
        check(name, text not in out + err, f"{text!r} in {out + err!r}")
sys.exit(checks.finish("scripts/run's rule"))
