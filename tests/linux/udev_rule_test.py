#!/usr/bin/env python3
"""The packaged udev rule, run by the real udev rule engine (`udevadm test`) on a fake sysfs.

The dongle has three HID interfaces: 0 and 1 are its keyboard's, 2 is the pairing interface. The
rule must tag interface 2 for the seat user ("uaccess") and neither keyboard interface, nor a
foreign device's interface 2. udevadm reads /sys and its rule folders at fixed places, so the test
runs it in a private mount namespace where /sys is the fake tree, the rule folders hold only this
rule, and /dev and /run are empty folders that take what udevadm writes. Needs root or an unprivileged user namespace; exits 77 (skipped) when neither works or
udevadm is missing.

usage: udev_rule_test.py RULE_FILE
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import SKIP, check  # noqa: E402

USB_DEVICE = "devices/pci0000:00/0000:00:14.0/usb1/1-2"
FOREIGN_DEVICE = "devices/pci0000:00/0000:00:14.0/usb1/1-3"
VID, PID = checks.wanted_ids()  # the dongle the rule is for
# (hidraw node, USB device, vendor, product, interface number, expected tagged)
CASES = [
    ("hidraw0", USB_DEVICE, VID, PID, 0, False),
    ("hidraw1", USB_DEVICE, VID, PID, 1, False),
    ("hidraw2", USB_DEVICE, VID, PID, 2, True),
    ("hidraw5", FOREIGN_DEVICE, "046d", "c52b", 2, False),
]


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def link_subsystem(sys_root, device_dir, target):
    """A device's `subsystem` link, relative as the kernel makes it."""
    os.symlink(os.path.relpath(os.path.join(sys_root, target), device_dir), os.path.join(device_dir, "subsystem"))


def make_usb_device(sys_root, path, vendor, product, interfaces):
    device = os.path.join(sys_root, path)
    name = os.path.basename(path)
    write(f"{device}/uevent", f"DEVTYPE=usb_device\nPRODUCT={int(vendor, 16):x}/{int(product, 16):x}/100\n")
    for attribute, value in [("idVendor", vendor), ("idProduct", product), ("bcdDevice", "0100"),
                             ("bNumInterfaces", f"{len(interfaces):2d}"), ("bDeviceClass", "00"),
                             ("busnum", "1"), ("devnum", "2"), ("product", "Receiver")]:
        write(f"{device}/{attribute}", value + "\n")
    link_subsystem(sys_root, device, "bus/usb")
    for number, node in interfaces:
        interface = f"{device}/{name}:1.{number}"
        write(f"{interface}/uevent", f"DEVTYPE=usb_interface\nINTERFACE=3/{1 if number < 2 else 0}/0\n")
        for attribute, value in [("bInterfaceNumber", f"{number:02x}"), ("bInterfaceClass", "03"),
                                 ("bInterfaceSubClass", "01" if number < 2 else "00"),
                                 ("bInterfaceProtocol", "01" if number < 2 else "00"), ("bAlternateSetting", " 0")]:
            write(f"{interface}/{attribute}", value + "\n")
        link_subsystem(sys_root, interface, "bus/usb")
        hid = f"{interface}/0003:{vendor.upper()}:{product.upper()}.000{number + 1}"
        write(f"{hid}/uevent", f"HID_ID=0003:0000{vendor.upper()}:0000{product.upper()}\n"
                               f"HID_PHYS=usb-0000:00:14.0-2/input{number}\n")
        link_subsystem(sys_root, hid, "bus/hid")
        minor = int(node.removeprefix("hidraw"))
        hidraw = f"{hid}/hidraw/{node}"
        write(f"{hidraw}/uevent", f"MAJOR=241\nMINOR={minor}\nDEVNAME={node}\n")
        write(f"{hidraw}/dev", f"241:{minor}\n")
        link_subsystem(sys_root, hidraw, "class/hidraw")
        os.makedirs(f"{sys_root}/class/hidraw", exist_ok=True)
        os.symlink(os.path.relpath(hidraw, f"{sys_root}/class/hidraw"), f"{sys_root}/class/hidraw/{node}")


def make_sysfs(sys_root):
    for folder in ["bus/usb/devices", "bus/hid/devices", "class/hidraw"]:
        os.makedirs(f"{sys_root}/{folder}", exist_ok=True)
    make_usb_device(sys_root, USB_DEVICE, VID, PID, [(0, "hidraw0"), (1, "hidraw1"), (2, "hidraw2")])
    make_usb_device(sys_root, FOREIGN_DEVICE, "046d", "c52b", [(2, "hidraw5")])


# Runs inside the namespace: the fake tree over /sys, only our rule in the rule folders.
INNER = r"""
set -e
# sd-device refuses a /sys that is not sysfs unless told that this one is a test's folder.
export SYSTEMD_DEVICE_VERIFY_SYSFS=0
mount --make-rprivate /
mount --bind "$1/sys" /sys
# udevadm test writes its database under /run/udev and links under /dev/char: both private here.
mount -t tmpfs lunafer-test /run
mkdir -p /run/udev/rules.d
for node in null zero random urandom; do
    touch "$1/dev/$node"
    mount --bind "/dev/$node" "$1/dev/$node"
done
mount --rbind "$1/dev" /dev
for dir in /etc/udev/rules.d /usr/lib/udev/rules.d /lib/udev/rules.d /usr/local/lib/udev/rules.d; do
    if [ -d "$dir" ]; then mount -t tmpfs lunafer-test "$dir"; fi
done
cp "$2" /etc/udev/rules.d/
shift 2
for node in "$@"; do
    echo "@@lunafer-node $node"
    udevadm test --action=add "/class/hidraw/$node" 2>&1 || echo "udevadm-failed $?"
done
"""


def main():
    rule = os.path.abspath(sys.argv[1])
    if shutil.which("udevadm") is None:
        print("SKIP: udevadm is not installed (package udev)")
        return SKIP
    namespace = ["unshare", "--mount"] if os.geteuid() == 0 else ["unshare", "--mount", "--map-root-user"]
    if checks.run(namespace + ["true"])[0] != 0:
        print("SKIP: no private mount namespace here (needs root or unprivileged user namespaces)")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="lunafer-udev-") as root:
        make_sysfs(f"{root}/sys")
        os.makedirs(f"{root}/dev")
        nodes = [case[0] for case in CASES]
        rc, stdout, stderr = checks.run(namespace + ["sh", "-c", INNER, "inner", root, rule] + nodes, timeout=120)
        output = stdout + stderr
        if not check("the namespace script", rc == 0, f"exit {rc}\n{output}"):
            return checks.finish("udev rule")

    sections = {}
    current = None
    for line in output.splitlines():
        if line.startswith("@@lunafer-node "):
            current = line.split(" ", 1)[1]
            sections[current] = []
        elif current is not None:
            sections[current].append(line)

    for node, _, vendor, product, number, expected in CASES:
        lines = sections.get(node, [])
        properties = dict(line.split("=", 1) for line in lines if "=" in line and line.split("=", 1)[0].isupper())
        tagged = "uaccess" in properties.get("CURRENT_TAGS", properties.get("TAGS", "")).split(":")
        seen_number = properties.get("ID_USB_INTERFACE_NUM")
        verdict = "ok" if tagged == expected else "WRONG"
        print(f"{node}: {vendor}:{product} interface {number}: ID_USB_INTERFACE_NUM={seen_number} "
              f"uaccess={'yes' if tagged else 'no'} (expected {'yes' if expected else 'no'}) {verdict}")
        failed_before = len(checks.failures)
        if check(node, not any(line.startswith("udevadm-failed") for line in lines) and "DEVPATH" in properties,
                 "udevadm test did not run the rules"):
            check(node, tagged == expected, f"uaccess {'missing' if expected else 'given'}")
            if vendor == VID:
                check(node, seen_number == f"{number:02x}", "the usb_id builtin did not give the interface number")
        if len(checks.failures) > failed_before:
            print("\n".join(lines))
    return checks.finish("udev rule")


if __name__ == "__main__":
    sys.exit(main())
