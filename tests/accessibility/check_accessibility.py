#!/usr/bin/python3
"""What a screen reader hears from the window, read through AT-SPI as Orca reads it.

Starts its own Xvfb, a private D-Bus session bus and AT-SPI bus, and the program, and
stops them all. The context menu must expose its entries on every opening (the second as
well as the first), Preview and the conversions of axes in Copy as and Paste from as checkable
entries with their state, Copy as and Paste from as submenus; the counters give their numbers,
and the Paste statements dialog's error label its message; the main window, History and Preview
are frames, the grid's fields read-only text, and History's rows say their commands.

Usage: check_accessibility.py PROGRAM
"""
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

program = sys.argv[1]
work = tempfile.mkdtemp(prefix="kestrane-a11y-")
os.chmod(work, 0o700)
started = []  # every process this check starts, stopped in reverse order
# The AT-SPI bus's own daemons outlive their launcher for a moment: as their subreaper
# this check collects them, rather than leaving them to an init that may not.
PR_SET_CHILD_SUBREAPER = 36
ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def start(arguments, **options):
    process = subprocess.Popen(arguments, **options)
    started.append(process)
    return process


def stop_all():
    for process in reversed(started):
        if process.poll() is None:
            process.send_signal(signal.SIGTERM)
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
    end = time.monotonic() + 5
    while time.monotonic() < end:
        try:
            if os.waitpid(-1, os.WNOHANG) == (0, 0):
                time.sleep(0.1)
        except ChildProcessError:
            break
    shutil.rmtree(work, ignore_errors=True)


def wait_for(condition, what, seconds=15):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if "pump" in globals():
            pump()
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError("timed out waiting for " + what)


failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED: " + message, file=sys.stderr)


try:
    read_display, write_display = os.pipe()
    start(["Xvfb", "-displayfd", str(write_display), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
          pass_fds=[write_display], stderr=subprocess.DEVNULL)
    os.close(write_display)
    with os.fdopen(read_display) as display_pipe:
        display = ":" + display_pipe.readline().strip()
    bus = start(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                stderr=subprocess.DEVNULL, text=True)
    address = bus.stdout.readline().strip()
    os.environ.update({
        "DISPLAY": display,
        "DBUS_SESSION_BUS_ADDRESS": address,
        "XDG_RUNTIME_DIR": work,
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "QT_QPA_PLATFORM": "xcb",
        "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
    })
    os.environ.pop("WAYLAND_DISPLAY", None)
    start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], stderr=subprocess.DEVNULL)

    import pyatspi  # after the environment: it connects to the buses started above
    from gi.repository import GLib

    # A popup menu is no child of the application: a screen reader meets it through the
    # events of its entries, as these do.
    events = []
    pyatspi.Registry.registerEventListener(events.append, "object:state-changed:focused",
                                           "object:state-changed:selected", "object:selection-changed")

    def pump():
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def xdotool(*arguments, check=True):
        return subprocess.run(["xdotool", *arguments], check=check, capture_output=True, text=True).stdout

    def clipboard(text):
        # xclip serves the selection while it runs, in the foreground.
        server = start(["xclip", "-quiet", "-selection", "clipboard"], stdin=subprocess.PIPE,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
        server.stdin.write(text)
        server.stdin.close()
        wait_for(lambda: subprocess.run(["xclip", "-o", "-selection", "clipboard"], capture_output=True,
                                        text=True).stdout == text, "the clipboard")

    def descendants(node, depth=0):
        if node is None or depth > 12:
            return
        yield node
        for k in range(node.childCount):
            yield from descendants(node.getChildAtIndex(k), depth + 1)

    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for k in range(desktop.childCount):
            app = desktop.getChildAtIndex(k)
            if app is not None and app.name == "kestrane":
                return app
        return None

    def find(predicate):
        app = application()
        return next((node for node in descendants(app) if predicate(node)), None) if app else None

    def open_menu():
        """The showing menu whose entry was last highlighted, or None."""
        for event in reversed(events):
            try:
                menu = event.source.parent
                if menu.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU) and \
                        menu.getState().contains(pyatspi.STATE_SHOWING):
                    return menu
            except Exception:  # an entry of a menu gone since
                continue
        return None

    def opened_menu(what, x, y):
        # The first entry highlighted, as the Down key does for a user, announces the menu.
        # A click while a new window maps may be lost: then the menu is not up, the key
        # reaches the window, where Down does nothing, and the click is made again.
        events.clear()

        def highlighted():
            right_click(x, y)
            for _ in range(3):
                xdotool("key", "Down")
                menu = open_menu_soon()
                if menu is not None:
                    return menu
            return None

        try:
            return wait_for(highlighted, what)
        except AssertionError:
            if os.environ.get("A11Y_SHOT"):
                subprocess.run(["import", "-window", "root", os.environ["A11Y_SHOT"]])
            for event in events:
                try:
                    print("event", event.type, event.source.getRoleName(), repr(event.source.name),
                          event.source.parent.getRoleName(), file=sys.stderr)
                except Exception as error:
                    print("event", event.type, error, file=sys.stderr)
            raise

    def open_menu_soon():
        end = time.monotonic() + 0.5
        while time.monotonic() < end:
            pump()
            menu = open_menu()
            if menu is not None:
                return menu
            time.sleep(0.05)
        return None

    def menu_entries(menu):
        entries = {}
        for k in range(menu.childCount):
            item = menu.getChildAtIndex(k)
            if item is not None and item.name and item.getState().contains(pyatspi.STATE_VISIBLE):
                entries[item.name] = item
        return entries

    kestrane = start([program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    window = wait_for(lambda: xdotool("search", "--name", "^Kestrane$", check=False).split()[:1], "the main window")[0]
    wait_for(application, "the program on the AT-SPI bus")
    wait_for(lambda: find(lambda n: n.name == "Undo levels"), "the window's accessible controls")

    def right_click(x, y):
        xdotool("mousemove", "--window", window, str(x), str(y), "click", "3")

    def keys(*names):
        xdotool("windowfocus", "--sync", window)
        xdotool("key", "--clearmodifiers", *names)

    # The menu, opened twice from the window's face, with Preview closed and then open.
    for opening, preview_open in ((1, False), (2, True)):
        menu = opened_menu("the context menu, opening %d" % opening, 125, 112)  # between the counters' labels
        entries = wait_for(lambda: menu_entries(open_menu() or menu) or None, "the menu's entries")
        for name in ("Preview", "Paste statements…", "Copy as statements", "Copy as", "Invert", "About Kestrane",
                     "About Qt"):
            check(name in entries, "opening %d: no accessible entry %r (entries: %s)" % (opening, name,
                                                                                         sorted(entries)))
        preview = entries.get("Preview")
        if preview is not None:
            state = preview.getState()
            check(preview.getRole() == pyatspi.ROLE_CHECK_BOX or state.contains(pyatspi.STATE_CHECKABLE),
                  "opening %d: Preview is not checkable (%s)" % (opening, preview.getRoleName()))
            check(state.contains(pyatspi.STATE_CHECKED) == preview_open,
                  "opening %d: Preview's checked state is not %s" % (opening, preview_open))
        check("Copy number" not in entries, "opening %d: Copy number outside the grid" % opening)
        # The entries that open a submenu are heard as menus, holding the submenu's entries.
        for name, inside in (("Copy as", "NumPy"), ("Paste from", "Any form")):
            entry = entries.get(name)
            if entry is None:
                continue
            check(entry.getRole() in (pyatspi.ROLE_MENU, pyatspi.ROLE_POPUP_MENU),
                  "opening %d: %r is a %s, not a submenu" % (opening, name, entry.getRoleName()))
            submenu = entry.getChildAtIndex(0) if entry.childCount == 1 else None
            held = [submenu.getChildAtIndex(k).name for k in range(submenu.childCount)] if submenu else []
            check(inside in held, "opening %d: %r holds %s" % (opening, name, held))
        xdotool("key", "Escape")
        if not preview_open:
            keys("ctrl+p")
            wait_for(lambda: find(lambda n: n.name == "Preview of the transformation"), "the preview")

    # The conversions at the foot of Copy as and Paste from: check boxes in their submenus, heard
    # unchecked, then checked once toggled through their own action, as a screen reader does.
    def submenu_entry(menu_name, entry_name):
        menu = opened_menu("the context menu for %s" % menu_name, 125, 112)
        entries = wait_for(lambda: menu_entries(open_menu() or menu) or None, "the menu's entries")
        item = entries.get(menu_name)
        submenu = item.getChildAtIndex(0) if item is not None and item.childCount > 0 else None
        found = [submenu.getChildAtIndex(k) for k in range(submenu.childCount)] if submenu is not None else []
        return next((e for e in found if e is not None and e.name == entry_name), None)

    for menu_name, entry_name in (("Copy as", "Convert to the tool's axes"),
                                  ("Paste from", "Convert from the tool's axes")):
        for checked in (False, True):
            entry = submenu_entry(menu_name, entry_name)
            check(entry is not None, "no accessible entry %r in %s" % (entry_name, menu_name))
            if entry is None:
                xdotool("key", "Escape")
                break
            state = entry.getState()
            check(entry.getRole() == pyatspi.ROLE_CHECK_BOX or state.contains(pyatspi.STATE_CHECKABLE),
                  "%r is not a check box (%s)" % (entry_name, entry.getRoleName()))
            check(state.contains(pyatspi.STATE_CHECKED) == checked,
                  "%r's checked state is not %s" % (entry_name, checked))
            if not checked:
                action = entry.queryAction()
                action.doAction(0)
            xdotool("key", "Escape")
            pump()

    # Opened from a grid field: Copy number first.
    menu = opened_menu("the grid field's menu", 40, 16)  # Text1
    first = menu.getChildAtIndex(0)
    check(first is not None and first.name == "Copy number", "the grid field's menu does not start with Copy number")
    xdotool("key", "Escape")

    # The counters say their numbers.
    undo = find(lambda n: n.name == "Undo levels")
    redo = find(lambda n: n.name == "Redo levels")
    check(undo.description == "Undo levels: 0", "undo counter says %r" % undo.description)
    check(redo.description == "Redo levels: 0", "redo counter says %r" % redo.description)
    clipboard("matrix <2,0,0,0,2,0,0,0,2,0,0,0>")
    keys("ctrl+v")
    wait_for(lambda: find(lambda n: n.name == "Undo levels").description == "Undo levels: 1", "one undo level")

    # The Paste statements dialog's error label: empty without an error, the message with one.
    clipboard("scale 2")
    keys("ctrl+shift+v")
    error = wait_for(lambda: find(lambda n: n.name == "Reading error"), "the Paste statements dialog")
    check(error.description == "", "the error label says %r without an error" % error.description)
    xdotool("type", "--delay", "20", " frobnicate")
    message = wait_for(lambda: find(lambda n: n.name == "Reading error").description, "the error's message")
    check(message.startswith("1:"), "the error label says %r" % message)
    xdotool("key", "Escape")

    # The windows are frames; the grid's fields are read-only text that gives its number.
    keys("ctrl+h")
    wait_for(lambda: find(lambda n: n.name == "Undo levels" and n.getRole() == pyatspi.ROLE_LIST), "the History window")
    for name in ("Kestrane", "History", "Preview of the transformation"):
        node = find(lambda n: n.name == name and n.getRole() in (pyatspi.ROLE_FRAME, pyatspi.ROLE_FILLER,
                                                                pyatspi.ROLE_WINDOW))
        check(node is not None and node.getRole() == pyatspi.ROLE_FRAME,
              "the window %r is a %s, not a frame" % (name, node.getRoleName() if node else "missing"))
    for name, value in (("Row 1, column 1", " 2"), ("Translation row, column 3", " 0")):
        cell = find(lambda n: n.name == name)
        if cell is None:
            check(False, "no grid field %r" % name)
            continue
        state = cell.getState()
        check(not state.contains(pyatspi.STATE_EDITABLE), "the grid field %r is editable" % name)
        check(state.contains(pyatspi.STATE_READ_ONLY), "the grid field %r is not read-only" % name)
        check(cell.queryText().getText(0, -1) == value,
              "the grid field %r says %r" % (name, cell.queryText().getText(0, -1)))
    # History's rows say the command's comment, as they show it; a pasted matrix's row is
    # its shortest statements.
    rows = wait_for(lambda: [n.name for n in descendants(find(lambda n: n.name == "Undo levels" and
                                                               n.getRole() == pyatspi.ROLE_LIST))] or None,
                    "History's rows")
    check("1 of 1: scale 2 // Paste, current" in rows,
          "History's rows say %s" % rows)

    kestrane.terminate()
    kestrane.wait(timeout=10)
finally:
    stop_all()

if failures:
    sys.exit(1)
print("the window's menus, counters, error label, frames, grid and History rows are heard through AT-SPI")
