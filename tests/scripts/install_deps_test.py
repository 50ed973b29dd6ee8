#!/usr/bin/env python3
"""scripts/install-deps installs what is missing and only that: npm where the Node.js installed
has none (Debian's nodejs), nothing where the Node.js installed brings it (NodeSource's, which
provides npm and conflicts with Debian's). dpkg-query answers from a fake package list and apt-get
only records what it was asked. Usage: install_deps_test.py PATH-OF-scripts/install-deps"""
import os
import re
import stat
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

SCRIPT = sys.argv[1]

# dpkg-query -W [-f FORMAT] [PACKAGE...] over the packages in $FAKE_DPKG ("name|provides" lines).
DPKG_QUERY = r'''#!/usr/bin/env python3
import os, sys
args = sys.argv[1:]
form = "${Package}\t${Version}\n"
names = []
while args:
    a = args.pop(0)
    if a.startswith("-f"):
        form = a[3:] if a.startswith("-f=") else args.pop(0)
    elif a.startswith("--showformat="):
        form = a.split("=", 1)[1]
    elif not a.startswith("-"):
        names.append(a)
db = {}
for line in open(os.environ["FAKE_DPKG"]):
    name, provides = line.rstrip("\n").split("|")
    db[name] = provides
missing = [n for n in names if n not in db]
for name in names or sorted(db):
    if name in db:
        fields = {"Package": name, "Provides": db[name], "Status": "install ok installed",
                  "db:Status-Abbrev": "ii ", "Version": "1"}
        out = form.replace("\\n", "\n")
        for key, value in fields.items():
            out = out.replace("${" + key + "}", value)
        sys.stdout.write(out)
for name in missing:
    print(f"dpkg-query: no packages found matching {name}", file=sys.stderr)
sys.exit(1 if missing else 0)
'''
APT_GET = '#!/bin/sh\necho "apt-get $*" >>"$FAKE_APT_LOG"\n'


def group_packages(name):
    """The package names of a group in the script, its groups' packages included."""
    text = open(SCRIPT, encoding="utf-8").read()
    groups = {g: body.split() for g, body in re.findall(r"^(\w+)=\(\n(.*?)^\)", text, re.S | re.M)}

    def expand(g):
        for word in groups[g]:
            inner = re.fullmatch(r'"\$\{(\w+)\[@\]\}"', word)
            yield from expand(inner.group(1)) if inner else [word]
    return set(expand(name))


def installs(installed):
    """The apt-get install lines of `scripts/install-deps test` over these installed packages."""
    with tempfile.TemporaryDirectory() as directory:
        for tool, text in (("dpkg-query", DPKG_QUERY), ("apt-get", APT_GET), ("sudo", '#!/bin/sh\nexec "$@"\n')):
            path = os.path.join(directory, tool)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            os.chmod(path, stat.S_IRWXU)
        db = os.path.join(directory, "db")
        with open(db, "w", encoding="utf-8") as f:
            f.writelines(f"{name}|{provides}\n" for name, provides in installed.items())
        log = os.path.join(directory, "apt")
        env = {**os.environ, "PATH": directory + os.pathsep + os.environ["PATH"], "FAKE_DPKG": db,
               "FAKE_APT_LOG": log}
        rc, out, err = checks.run(["bash", SCRIPT, "test"], env=env, timeout=30)
        check("install-deps test", rc == 0, f"exit code {rc}: {out + err!r}")
        ran = open(log, encoding="utf-8").read().splitlines() if os.path.exists(log) else []
        return [line for line in ran if " install " in line]


everything = {name: "" for name in group_packages("test")}
check("the test group", {"nodejs", "npm"} <= set(everything), f"{sorted(everything)!r}")
NODESOURCE = "nodejs-dev, nodejs-doc, nodejs-legacy, npm"
# (what is installed, the packages apt-get must be asked for)
CASES = [
    ("everything", everything, []),
    ("NodeSource's nodejs, which brings npm", {**everything, "nodejs": NODESOURCE, "npm": None}, []),
    ("Debian's nodejs without npm", {**everything, "npm": None}, ["npm"]),
    ("neither nodejs nor npm", {**everything, "nodejs": None, "npm": None}, ["nodejs", "npm"]),
    ("a provided name with a version", {**everything, "nodejs": "nodejs-doc (= 20), npm (= 10.8.2)", "npm": None}, []),
]
for name, installed, wanted in CASES:
    lines = installs({n: p for n, p in installed.items() if p is not None})
    asked = sorted(w for line in lines for w in line.split()[1:] if not w.startswith("-") and w != "install")
    check(name, asked == sorted(wanted), f"apt-get asked for {asked!r}, not {sorted(wanted)!r}")
sys.exit(checks.finish("scripts/install-deps"))
