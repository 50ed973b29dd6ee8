#!/usr/bin/env python3
"""The window as a screen reader reads it: through the AT-SPI bus, during a simulated pairing.

Run on an X server with a private session bus:
  on_xvfb.py -- dbus-run-session -- atspi_test.py PATH-OF-lunafer [TREE-FILE]
Starts `lunafer --simulate`, finds its window on the accessibility bus, presses "Enter pairing mode"
through the button's action, waits (bounded, woken by the bus's events) for "Pairing...", and checks what a reader gets: every
text with its role, name and caption, the buttons, and the announcement of a changed text (and of
no text set again unchanged). TREE-FILE, if given, receives the tree as read during the pairing.
"""
import os
import subprocess
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import checks  # noqa: E402
from checks import check  # noqa: E402

LUNAFER = sys.argv[1]
TREE_FILE = sys.argv[2] if len(sys.argv) > 2 else None
CAPTION = "Orbek-dongle-Pairing tool-V1.0.0.4"
LIMIT_S = 60


def pump():
    """Lets queued AT-SPI events reach their listeners."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


# Each accessible-name change heard: (the text's description, its new name). A text's state is
# judged by what was heard as well as by what it reads now, so a state that lasts one poll is not
# missed by a wait that looks after it has gone.
heard = []


def on_name_change(event):
    # The bus's cache takes the new name from this very event: the name it carried.
    heard.append((event.source.get_description(), event.source.get_name()))


def wait_for(condition, what):
    """Runs the event loop until `condition` gives a value (looked at after each event heard, none
    missed), at most LIMIT_S; the program's end stops the wait too."""
    context = GLib.MainContext.default()
    timed_out = []
    bound = GLib.timeout_add_seconds(LIMIT_S, lambda: timed_out.append(True) or False)
    ended = GLib.child_watch_add(GLib.PRIORITY_DEFAULT, process.pid, lambda *_: None)
    try:
        while True:
            pump()
            value = condition()
            if value:
                return value
            if process.poll() is not None:
                raise SystemExit(f"FAIL lunafer ended with exit code {process.returncode} while waiting for {what}")
            if timed_out:
                raise SystemExit(f"FAIL timed out waiting for {what}")
            context.iteration(True)  # until the next event, the program's end or the bound
    finally:
        if not timed_out:
            GLib.source_remove(bound)
        GLib.source_remove(ended)


def has_read(description, name):
    """Whether the text described so reads `name` now, or was heard to."""
    node = texts().get(description)
    return (node is not None and node.get_name() == name) or (description, name) in heard


def children(node):
    return [node.get_child_at_index(i) for i in range(node.get_child_count())]


def related(node, kind):
    names = []
    for relation in node.get_relation_set() or []:
        if relation.get_relation_type() == kind:
            names += [relation.get_target(i).get_name() for i in range(relation.get_n_targets())]
    return names


def labelled_by(node):
    return related(node, Atspi.RelationType.LABELLED_BY)


def showing(node):
    return node.get_state_set().contains(Atspi.StateType.SHOWING)


def describe(node, depth=0):
    """One line per object, as a reader walks the tree."""
    line = f"{'  ' * depth}[{node.get_role_name()}] {node.get_name()!r}"
    if node.get_description():
        line += f" description={node.get_description()!r}"
    if labelled_by(node):
        line += f" labelled-by={labelled_by(node)!r}"
    if related(node, Atspi.RelationType.LABEL_FOR):
        line += f" label-for={related(node, Atspi.RelationType.LABEL_FOR)!r}"
    if not showing(node):
        line += " (not showing)"
    lines = [line]
    for child in children(node):
        lines += describe(child, depth + 1)
    return lines


def find_window():
    for app in children(Atspi.get_desktop(0)):
        for window in children(app) if app is not None else []:
            if window is not None and window.get_name() == CAPTION:
                return window
    return None


env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
env.pop("QT_LOGGING_RULES", None)
names = Atspi.EventListener.new(on_name_change)
names.register("object:property-change:accessible-name")
# What else wakes a wait: the window's coming and its children.
wake = Atspi.EventListener.new(lambda event: None)
for kind in ("window:create", "window:activate", "object:children-changed"):
    wake.register(kind)
process = subprocess.Popen([LUNAFER, "--simulate"], env=env)
window = None


def texts():
    return {n.get_description(): n for n in children(window)
            if n.get_role() == Atspi.Role.LABEL and n.get_description()} if window is not None else {}


try:
    window = wait_for(find_window, "the window on the accessibility bus")
    check("window role", window.get_role() in (Atspi.Role.DIALOG, Atspi.Role.FRAME), window.get_role_name())

    # Each text is named with its party, as the page names and announces it: "dongle: Pairing...".
    wait_for(lambda: has_read("connection status", "Connection status: Connected"), '"Connected"')
    # The first poll's texts may come after "Connected": they are not the pairing's announcements.
    wait_for(lambda: texts().get("dongle state") and texts()["dongle state"].get_name() != "dongle: Default",
             "the first poll's dongle state")

    pump()
    pressed = len(heard)  # what a reader hears from the press on
    buttons = {n.get_name(): n for n in children(window) if n.get_role() == Atspi.Role.PUSH_BUTTON and showing(n)}
    check("buttons", sorted(buttons) == ["Change pairing address", "Enter pairing mode"], sorted(buttons))
    Atspi.Action.do_action(buttons["Enter pairing mode"], 0)  # "Press", as a screen reader user does

    wait_for(lambda: texts()["dongle state"].get_name() == "dongle: Pairing..."
             or ("dongle state", "dongle: Pairing...") in heard[pressed:], '"Pairing..."')
    tree = describe(window)
    if TREE_FILE:
        with open(TREE_FILE, "w", encoding="utf-8") as out:
            out.write("\n".join(tree) + "\n")

    # description: (the caption it is labelled by, the party its name begins with)
    captions = {"connection status": (["Connection status："], "Connection status: "),
                "dongle state": (["dongle ："], "dongle: "),
                "dongle PAR_1": (["PAR_1："], "dongle PAR_1: "), "dongle PAR_2": (["PAR_2："], "dongle PAR_2: "),
                "keyboard state": (["keyboard ："], "keyboard: "),
                "keyboard PAR_1": (["PAR_1："], "keyboard PAR_1: "), "keyboard PAR_2": (["PAR_2："], "keyboard PAR_2: "),
                "dongle identification, first line": ([], "dongle identification, first line: "),
                "dongle identification, second line": ([], "dongle identification, second line: ")}
    shown = texts()
    for description, (caption, party) in captions.items():
        node = shown.get(description)
        check(description, node is not None, "missing")
        if node is not None:
            name = node.get_name()
            check(description, name.startswith(party) and name[len(party):] not in ("", "Default"), repr(name))
            check(description, labelled_by(node) == caption, repr(labelled_by(node)))
    # The window's objects in the screen's order, top to bottom.
    order = [n.get_description() or n.get_name() for n in children(window) if showing(n)]
    check("reading order", order.index("connection status") < order.index("dongle state")
          < order.index("Enter pairing mode") < order.index("dongle PAR_1") < order.index("keyboard state")
          < order.index("Change pairing address") < order.index("keyboard PAR_1"), order)
    check("keyboard state", shown["keyboard state"].get_name() == "keyboard: Pairing...",
          shown["keyboard state"].get_name())
    wait_for(lambda: ("dongle state", "dongle: Pairing...") in heard[pressed:],
             "the announcement of the dongle state's new text")
    # Every poll sets every text again (two seconds of polls in each pairing stage); a reader hears
    # the dongle's state twice: "Pairing..." and the success.
    wait_for(lambda: ("dongle state", "dongle: Pairing  Successful !") in heard[pressed:], '"Pairing  Successful !"')
    pump()
    announced = [description for description, _ in heard[pressed:]]
    check("announcements of the dongle state", announced.count("dongle state") == 2, heard[pressed:])
finally:
    process.terminate()
    process.wait(timeout=20)

if not checks.failures:
    print("\n".join(tree))
sys.exit(checks.finish("the window through AT-SPI"))
