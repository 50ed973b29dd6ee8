#!/usr/bin/env python3
"""No arrow runs back up between the program's folders: the graph of which folder's sources include
which folder's headers has no cycle (tests, fuzzers and benchmarks aside, which may reach anything).

Usage: include_graph_test.py SOURCE_DIR
"""
import os
import re
import sys

ROOT = sys.argv[1]
OUTSIDE = ("tests", "fuzz", "bench", "build", "scripts", "res", "docs", "cmake", ".git", ".ci")
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def folder_graph():
    """{folder: {included folder: [(file, header), ...]}} over the repository's own headers."""
    graph = {}
    for directory, folders, files in os.walk(ROOT):
        folders[:] = sorted(f for f in folders if f not in OUTSIDE and not f.startswith("."))
        here = os.path.relpath(directory, ROOT)
        for name in files:
            if not name.endswith((".h", ".cpp")):
                continue
            with open(os.path.join(directory, name), encoding="utf-8", errors="replace") as source:
                for line in source:
                    match = INCLUDE.match(line)
                    header = match.group(1) if match else ""
                    there = os.path.dirname(header)
                    if there and there != here and os.path.isfile(os.path.join(ROOT, header)):
                        graph.setdefault(here, {}).setdefault(there, []).append((name, header))
    return graph


def back_arrows(graph):
    """Each arrow a -> b from which a path leads back to a."""
    found = []
    for start, targets in sorted(graph.items()):
        for target, where in sorted(targets.items()):
            seen, stack = set(), [target]
            while stack:
                folder = stack.pop()
                if folder == start:
                    found.append((start, target, where))
                    break
                if folder not in seen:
                    seen.add(folder)
                    stack.extend(graph.get(folder, {}))
    return found


arrows = back_arrows(folder_graph())
for start, target, where in arrows:
    print(f"FAIL {start}/ -> {target}/ closes a cycle: " + ", ".join(f"{f} includes {h}" for f, h in where[:3]))
print(f"include graph: {len(arrows)} arrows back up")
sys.exit(1 if arrows else 0)
