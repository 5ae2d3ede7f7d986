#!/usr/bin/python3
"""The wizard as a screen reader's client sees and drives it: through AT-SPI only.

Run on a private session bus, on a display with a window manager (see tests/app/CMakeLists.txt).
Starts the accessibility bus, then the wizard on the sample network, and goes from the options to a
saved page: the radio buttons, the network list, the NV tree (its cells' Toggle and Expand
actions), Next, the output window and its Save As dialog. On every page it sweeps the windows for a
showing, focusable object without a name or with a role that is no control's: the floating tree,
About, the registration window and the message boxes (deregistration, a failed save, a database
without networks) included. Keys the user presses (F1, Esc) go through xdotool, as a keyboard's
would; the find bars and the preview's bar are swept by tst_wizardreach (Ctrl+F and the menu key
sent here did not reach the item views while the bridge was on). With
SKETRA_ATSPI_SHOTS set to a folder, the screen is saved there at every sweep.

Usage: tst_wizard_atspi.py SKETRA_PROGRAM
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

TIMEOUT = 120.0  # seconds for any one thing to appear: the machine may be loaded

failures = []


def fail(text):
    print("FAIL: " + text, flush=True)
    failures.append(text)


def start_accessibility_bus():
    launcher = shutil.which("at-spi-bus-launcher") or "/usr/libexec/at-spi-bus-launcher"
    process = subprocess.Popen([launcher, "--launch-immediately"])
    # The launcher owns org.a11y.Bus on the session bus once the accessibility bus is up.
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        probe = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
             "org.a11y.Bus.GetAddress"], capture_output=True, text=True)
        if probe.returncode == 0 and "unix:" in probe.stdout:
            return process
        if process.poll() is not None:
            sys.exit("the accessibility bus launcher ended: %s" % process.returncode)
        time.sleep(0.1)
    sys.exit("the accessibility bus did not start")


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = sys.argv[1]
    work = tempfile.mkdtemp(prefix="sketra-atspi-")
    # The accessibility bus's socket goes into the runtime folder: one of this run's own, so that
    # runs side by side never meet on one bus.
    runtime = os.path.join(work, "runtime")
    os.mkdir(runtime, 0o700)
    os.environ["XDG_RUNTIME_DIR"] = runtime
    os.environ["HOME"] = work
    bus = start_accessibility_bus()
    # Only now: pyatspi asks the session bus for the accessibility bus when it is imported.
    global pyatspi, GLib
    import pyatspi  # noqa: E402
    from gi.repository import GLib  # noqa: E402

    env = dict(os.environ)
    for name in ("ZERVO_SERVER", "ZERVO_DATABASE", "PGPASSFILE", "WAYLAND_DISPLAY"):
        env.pop(name, None)
    env.update({
        "HOME": work,
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "ZERVO_REGISTRY": os.path.join(work, "registry.db"),
        "SKETRA_DBUS_SERVICE_DIR": os.path.join(work, "services"),
        # The user's own database, which the first start makes from the bundled sample.
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        "QT_ACCESSIBILITY": "1",
        "QT_QPA_PLATFORM": "xcb",
        "QT_QPA_PLATFORMTHEME": "",  # Qt's own file dialog, which the bridge shows
    })
    wizard = subprocess.Popen([program], env=env)
    drive = Drive(wizard, work)
    try:
        drive.run()
        empty_database(program, env, work)
    except (TimeoutError, AssertionError):
        if getattr(drive, "app", None):
            drive.dump()
        raise
    finally:
        if wizard.poll() is None:
            wizard.terminate()
            try:
                wizard.wait(20)
            except subprocess.TimeoutExpired:
                wizard.kill()
                wizard.wait()
        bus.terminate()
        bus.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("PASS")


def empty_database(program, env, work):
    """A database without networks: the box that says so, before the wizard ends."""
    folder = tempfile.mkdtemp(prefix="empty-", dir=work)
    env = dict(env)
    env["ZERVO_DATABASE"] = os.path.join(folder, "empty.db")
    wizard = subprocess.Popen([program], env=env)
    drive = Drive(wizard, folder)
    try:
        drive.app = wait_for("the second wizard on the accessibility bus", drive.application)
        box = drive.new_window(set())
        sweep(drive.app, "empty-database box")
        drive.press(box, "OK")
        wait_for("the wizard ended after the box", lambda: wizard.poll() is not None)
    except (TimeoutError, AssertionError) as error:
        if getattr(drive, "app", None):
            drive.dump()
        fail("empty database: %s" % error)
    finally:
        if wizard.poll() is None:
            wizard.kill()
            wizard.wait()
        shutil.rmtree(folder, ignore_errors=True)


def keys(*combination):
    """Keys as the user presses them, to whichever window has the keyboard."""
    subprocess.run(["xdotool", "key", "--clearmodifiers"] + list(combination), check=True)


# ---- reading the accessible tree --------------------------------------------------------------

def pump():
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def fresh(accessible):
    try:
        accessible.clear_cache()
    except Exception:
        pass
    return accessible


def children(accessible):
    try:
        fresh(accessible)
        return [c for c in (accessible.getChildAtIndex(i) for i in range(accessible.childCount)) if c]
    except Exception:
        return []


def descendants(accessible, limit=20000):
    found, stack = [], [accessible]
    while stack and len(found) < limit:
        node = stack.pop()
        found.append(node)
        stack.extend(reversed(children(node)))
    return found


def has(accessible, state):
    try:
        return fresh(accessible).getState().contains(state)
    except Exception:
        return False


def describe(accessible):
    try:
        return "%s %r" % (accessible.getRoleName(), accessible.name)
    except Exception:
        return "<gone>"


def wait_for(what, probe, timeout=TIMEOUT):
    """Polls probe (pumping the client's events) until it gives something true; fails the run if
    it never does."""
    deadline = time.monotonic() + timeout
    while True:
        pump()
        try:
            result = probe()
        except Exception:
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError("waited %d s for %s" % (timeout, what))
        time.sleep(0.05)


def showing(accessible):
    return has(accessible, pyatspi.STATE_SHOWING)


def act(accessible, *choices):
    """Runs the first of the actions named choices that accessible offers."""
    action = accessible.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for name in choices:
        if name in names:
            action.doAction(names.index(name))
            return
    raise AssertionError("%s has none of the actions %r, only %r" % (describe(accessible), choices, names))


# Focusable objects of these roles are controls a user can work with; a focusable object of any
# other role (a panel, a filler, a label, an unknown role) tells a screen reader nothing.
CONTROL_ROLES = None


def control_roles():
    global CONTROL_ROLES
    if CONTROL_ROLES is None:
        p = pyatspi
        CONTROL_ROLES = {
            p.ROLE_PUSH_BUTTON, p.ROLE_RADIO_BUTTON, p.ROLE_CHECK_BOX, p.ROLE_TOGGLE_BUTTON,
            p.ROLE_TEXT, p.ROLE_ENTRY, p.ROLE_PASSWORD_TEXT, p.ROLE_LIST, p.ROLE_LIST_BOX,
            p.ROLE_LIST_ITEM, p.ROLE_TREE, p.ROLE_TREE_TABLE, p.ROLE_TREE_ITEM, p.ROLE_TABLE,
            p.ROLE_TABLE_CELL, p.ROLE_COMBO_BOX, p.ROLE_SPIN_BUTTON, p.ROLE_SLIDER,
            p.ROLE_SCROLL_BAR, p.ROLE_MENU, p.ROLE_MENU_ITEM, p.ROLE_MENU_BAR,
            p.ROLE_PAGE_TAB, p.ROLE_PAGE_TAB_LIST, p.ROLE_LINK, p.ROLE_DIALOG, p.ROLE_FRAME,
            p.ROLE_WINDOW, p.ROLE_ALERT, p.ROLE_TABLE_COLUMN_HEADER, p.ROLE_TABLE_ROW_HEADER,
            p.ROLE_COLUMN_HEADER, p.ROLE_ROW_HEADER, p.ROLE_TOOL_BAR, p.ROLE_EDITBAR,
            p.ROLE_CHECK_MENU_ITEM, p.ROLE_RADIO_MENU_ITEM, p.ROLE_STATUS_BAR,
        }
        # Text a user may select with the keyboard (a status label) is read as what it says.
        CONTROL_ROLES.add(p.ROLE_LABEL)
    return CONTROL_ROLES


CHECKABLE_ROLES = None


def sweep(app, where, allow_empty_cells=False):
    """Every showing, focusable object has a name and a control's role; a checkable one is a check
    box, a radio button, a toggle button or an item. allow_empty_cells: a table's empty field (Qt's
    file dialog lists a folder with no size) is a field without a value, not a control without a
    name."""
    global CHECKABLE_ROLES
    p = pyatspi
    if CHECKABLE_ROLES is None:
        CHECKABLE_ROLES = {p.ROLE_CHECK_BOX, p.ROLE_RADIO_BUTTON, p.ROLE_TOGGLE_BUTTON, p.ROLE_TREE_ITEM,
                           p.ROLE_LIST_ITEM, p.ROLE_TABLE_CELL, p.ROLE_CHECK_MENU_ITEM,
                           p.ROLE_RADIO_MENU_ITEM}
    problems = []
    # What shows is inside what shows: Qt calls the items of a hidden list showing, and no client
    # reads below a hidden object.
    shown, stack = [], children(app)
    while stack:
        node = stack.pop()
        if showing(node):
            shown.append(node)
            stack.extend(children(node))
    for node in shown:
        try:
            states = fresh(node).getState()
            if not states.contains(p.STATE_FOCUSABLE):
                continue
            role = node.getRole()
            name = node.name
            label = "%s in %s" % (describe(node), describe(node.parent))
        except Exception:
            continue  # gone while the sweep ran
        if not name.strip() and not (allow_empty_cells and role == p.ROLE_TABLE_CELL):
            problems.append("no name: " + label)
        if role not in control_roles():
            problems.append("not a control's role: " + label)
        if states.contains(p.STATE_CHECKABLE) and role not in CHECKABLE_ROLES:
            problems.append("checkable, but not as a check box or an item: " + label)
    for problem in problems:
        fail("%s: %s" % (where, problem))
    print("swept %s: %d problem(s)" % (where, len(problems)), flush=True)
    shoot(where)


SHOTS = os.environ.get("SKETRA_ATSPI_SHOTS")  # a folder: the screen at every sweep, for a look
shots_taken = 0


def shoot(where):
    global shots_taken
    if not SHOTS:
        return
    shots_taken += 1
    time.sleep(0.5)  # the last paint of what the sweep looked at
    name = "%02d-%s.png" % (shots_taken, "".join(c if c.isalnum() else "-" for c in where))
    subprocess.run(["import", "-window", "root", os.path.join(SHOTS, name)], check=False)


# ---- the run ----------------------------------------------------------------------------------

class Drive:
    def __init__(self, wizard, work):
        self.wizard = wizard
        self.work = work
        self.checked_events = []

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app and app.get_process_id() == self.wizard.pid:
                    return app
            except Exception:
                continue
        return None

    def window(self, title):
        def probe():
            for top in children(self.app):
                if top.name == title and showing(top):
                    return top
            return None
        try:
            return wait_for("the window %r" % title, probe)
        except TimeoutError:
            raise

    def find(self, root, role, name, must_show=True):
        roles = set(role) if isinstance(role, (set, tuple, list)) else {role}

        def probe():
            for node in descendants(root):
                try:
                    if node.getRole() in roles and node.name == name and (not must_show or showing(node)):
                        return node
                except Exception:
                    continue
            return None
        try:
            return wait_for("a %s named %r" % ("/".join(sorted(str(r) for r in roles)), name), probe)
        except TimeoutError:
            for node in descendants(root):
                if node.name == name:
                    print("found %s, states %s" % (describe(node), [s.value_nick for s in
                                                                    fresh(node).getState().get_states()]))
            raise

    def new_window(self, known):
        """A showing window of the wizard whose name is none of known (a message box)."""
        def probe():
            for top in children(self.app):
                if showing(top) and top.name not in known:
                    return top
            return None
        return wait_for("a window other than %r" % sorted(known), probe)

    def shown_windows(self):
        return {top.name for top in children(self.app) if showing(top)}

    def button(self, root, name):
        return self.find(root, pyatspi.ROLE_PUSH_BUTTON, name)

    def press(self, root, name):
        target = self.button(root, name)
        wait_for("%r enabled" % name, lambda: has(target, pyatspi.STATE_ENABLED))
        act(target, "Press")

    def on_state_change(self, event):
        if event.type.startswith("object:state-changed:checked"):
            self.checked_events.append((event.source.name, event.detail1))

    def run(self):
        global LISTS
        LISTS = (pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_BOX)
        # The tree's nodes: check boxes (a tree item is a table cell on the bus, and not checkable).
        global CELLS
        CELLS = (pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TREE_ITEM, pyatspi.ROLE_TABLE_CELL)
        self.app = wait_for("the wizard on the accessibility bus", self.application)
        pyatspi.Registry.registerEventListener(self.on_state_change, "object:state-changed:checked")
        main = self.window("Orvane Sketra Utility 7.0")
        p = pyatspi

        # Options: the NVs are elsewhere on the network; a raw page.
        self.find(main, p.ROLE_LABEL, "What type of webpage would you like to generate?")
        raw = self.find(main, p.ROLE_RADIO_BUTTON, "A raw webpage with only <OrvaneWeb> tags")
        elsewhere = self.find(main, p.ROLE_RADIO_BUTTON, "Elsewhere on the network")
        sweep(self.app, "options page")
        self.no_decoys()

        # About by its key, closed by Esc.
        keys("F1")
        about = self.window("About Sketra")
        sweep(self.app, "About")
        keys("Escape")
        wait_for("About closed", lambda: not showing(about))
        # The registration window, and the box its deregistration shows.
        self.press(main, "Plugin...")
        registration = self.window("Windows Registry Keys")
        sweep(self.app, "registration window")
        known = self.shown_windows()
        self.press(registration, "Deregister Plug-in")
        box = self.new_window(known)
        sweep(self.app, "deregistration box")
        self.press(box, "OK")
        self.press(registration, "Back to Wizard Interface")
        wait_for("the registration window hidden", lambda: not showing(registration))
        act(raw, "Toggle", "Press")
        wait_for("the raw page chosen", lambda: has(raw, p.STATE_CHECKED))
        if not has(elsewhere, p.STATE_CHECKED):
            act(elsewhere, "Toggle", "Press")
        self.press(main, "Next >")

        # The network list.
        networks = self.find(main, LISTS, "Networks")
        item = self.find(networks, p.ROLE_LIST_ITEM, "Harbour Office")
        sweep(self.app, "network list page")
        act(item, "Toggle")
        wait_for("Harbour Office selected", lambda: has(item, p.STATE_SELECTED))
        self.press(main, "Next >")

        # The opening fills the tree on its own page, and Next goes on once it is done.
        tree = self.find(main, (p.ROLE_TREE, p.ROLE_TREE_TABLE), "Network variables", must_show=False)
        self.find(tree, CELLS, "Plant Room", must_show=False)
        self.press(main, "Next >")
        wait_for("the tree page", lambda: showing(tree))
        building = self.find(tree, CELLS, "Building")
        sweep(self.app, "tree page")
        # Floated by its button, docked by Un-float's own action, which clicks without moving the
        # focus.
        self.press(main, "Float")
        floating = self.window("Network variables to include in HTML webpage creation")
        floating_tree = self.find(floating, (p.ROLE_TREE, p.ROLE_TREE_TABLE), "Network variables")
        wait_for("the floating tree focused", lambda: has(floating_tree, p.STATE_FOCUSED))
        sweep(self.app, "floating tree")
        self.press(floating, "Un-float")
        wait_for("the tree docked", lambda: not showing(floating) and showing(tree))
        self.report_tree(tree)
        # A check box says it may be ticked even where the bridge drops the checkable state.
        if building.getRole() != p.ROLE_CHECK_BOX and not has(building, p.STATE_CHECKABLE):
            fail("the tree's cell %s is not checkable" % describe(building))
        if has(building, p.STATE_CHECKED):
            fail("Building is ticked before any tick")
        act(building, "Expand")
        lobby = self.find(tree, CELLS, "Lobby Display")
        act(lobby, "Expand")
        wait_for("Lobby Display's NVs", lambda: len(self.rows_below(tree, "Lobby Display")) > 0)
        act(lobby, "Toggle")
        wait_for("Lobby Display ticked", lambda: has(lobby, p.STATE_CHECKED))
        nvs = self.rows_below(tree, "Lobby Display")
        wait_for("every NV of Lobby Display ticked", lambda: all(has(nv, p.STATE_CHECKED) for nv in nvs))
        expected = {"Lobby Display"} | {nv.name for nv in nvs}
        wait_for("the ticks announced", lambda: {n for n, v in self.checked_events if v} >= expected)
        print("announced as checked:", sorted({n for n, v in self.checked_events if v}), flush=True)
        if has(building, p.STATE_CHECKED):
            fail("a tick of a device ticked its subsystem")
        self.report_tree(tree)
        self.no_decoys()
        self.press(main, "Next >")

        # The verified list holds the ticked NVs.
        verified = self.find(main, LISTS, "Verified NVs")
        wait_for("the verified NVs listed", lambda: len(children(verified)) >= len(nvs))
        sweep(self.app, "verification page")
        self.press(main, "Next >")

        # The generation, and Finish shows the page.
        self.find(main, p.ROLE_PANEL, "Webpage Creation")
        sweep(self.app, "creation page")
        self.press(main, "Finish")

        # The page, in the output window.
        output = self.window("Orvane Sketra Utility - HTML WebPage Output")
        self.find(output, LISTS, "HTML output")
        sweep(self.app, "output window")
        self.press(output, "Save As...")
        dialog = self.window("Save As...")
        sweep(self.app, "Save As dialog", allow_empty_cells=True)
        target = os.path.join(self.work, "lobby.html")
        name_field = self.file_name_field(dialog)
        name_field.queryEditableText().setTextContents(target)
        wait_for("the file name typed", lambda: name_field.queryText().getText(0, -1) == target)
        self.press(dialog, "Save")
        wait_for("the page saved", lambda: os.path.exists(target) and os.path.getsize(target) > 0)
        with open(target, "rb") as page:
            text = page.read()
        if b"<OrvaneWeb" not in text and b"OrvaneWeb" not in text:
            fail("the saved page holds no OrvaneWeb tag")
        # A save that cannot be written tells why.
        self.press(output, "Save As...")
        dialog = self.window("Save As...")
        name_field = self.file_name_field(dialog)
        name_field.queryEditableText().setTextContents("/proc/lobby.html")
        known = self.shown_windows()
        self.press(dialog, "Save")
        box = self.new_window(known)
        sweep(self.app, "save error box")
        self.press(box, "OK")
        self.press(output, "Exit")
        wait_for("the wizard ended", lambda: self.wizard.poll() is not None)
        if self.wizard.returncode != 0:
            fail("the wizard ended with status %s" % self.wizard.returncode)

    def no_decoys(self):
        """The wizards' focus decoys, off the windows' visible parts, are neither shown nor
        reachable."""
        for node in descendants(self.app):
            try:
                if node.name in ("Dummy Focus", "df") and (showing(node) or has(node, pyatspi.STATE_FOCUSABLE)):
                    fail("a focus decoy is reported as showing or focusable: " + describe(node))
            except Exception:
                continue

    def dump(self):
        """What the windows hold, for a run that went wrong."""
        for top in children(self.app):
            print("window %s%s" % (describe(top), " (showing)" if showing(top) else ""), flush=True)
            for node in descendants(top, limit=300)[1:]:
                print("    %s" % describe(node), flush=True)

    def rows_below(self, tree, name):
        """The cells of the rows under the open row named name, as the tree lists them."""
        rows = [c for c in children(tree) if c.getRole() in CELLS]
        names = [r.name for r in rows]
        if name not in names:
            return []
        start = names.index(name)
        below = []
        for row in rows[start + 1:]:
            if has(row, pyatspi.STATE_EXPANDABLE):
                break
            below.append(row)
        return below

    def file_name_field(self, dialog):
        def probe():
            for node in descendants(dialog):
                try:
                    if node.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and showing(node) and \
                            has(node, pyatspi.STATE_EDITABLE) and "file name" in node.name.lower():
                        return node
                except Exception:
                    continue
            return None
        return wait_for("the dialog's file name field", probe)

    def report_tree(self, tree):
        """What a screen reader reads of the tree page: the tree, then each row shown."""
        print("tree page, as read:", flush=True)
        print("  %s, %s" % (describe(tree), fresh(tree).description or "-"))
        for cell in children(tree)[:16]:
            states = fresh(cell).getState()
            words = [s.value_nick for s in states.get_states()
                     if s in (pyatspi.STATE_CHECKABLE, pyatspi.STATE_CHECKED, pyatspi.STATE_INDETERMINATE,
                              pyatspi.STATE_EXPANDABLE, pyatspi.STATE_EXPANDED, pyatspi.STATE_SHOWING,
                              pyatspi.STATE_FOCUSED, pyatspi.STATE_SELECTED)]
            try:
                action = cell.queryAction()
                actions = [action.getName(i) for i in range(action.nActions)]
            except Exception:
                actions = []
            print("  %s: %s; actions %s" % (describe(cell), " ".join(words), actions), flush=True)


if __name__ == "__main__":
    try:
        main()
    except (TimeoutError, AssertionError) as error:
        print("FAIL: %s" % error, flush=True)
        sys.exit(1)
