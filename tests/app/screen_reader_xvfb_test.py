#!/usr/bin/python3
"""Starts foliora with a small book and reads its main window and its booklet window as a
screen reader does, through AT-SPI: the controls' names, the book line list's rows, the
preview's pictures, and no control that takes the focus without a name; then prints the
book and hears the status line say so. Runs inside scripts/with-atspi.sh on a display,
beside the private print scheduler of tests/printing/with-private-cups.sh.
Usage: screen_reader_xvfb_test.py FOLIORA"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

START_WAIT = float(os.environ.get("FOLIORA_SERVICE_WAIT", "60"))
# Rows a list is walked for; the book line list of a long book has millions.
ROWS_WALKED = 50


def tree(accessible, depth=0):
    """Yields every object under accessible (itself included), with its depth."""
    yield accessible, depth
    count = accessible.childCount
    if accessible.getRoleName() == "list":
        count = min(count, ROWS_WALKED)
    for i in range(count):
        child = accessible.getChildAtIndex(i)
        if child is not None:
            yield from tree(child, depth + 1)


def frame_named(pid, name):
    """The frame of that name of the application with the given process, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for frame in app:
            if frame is not None and frame.getRoleName() == "frame" and frame.name == name:
                return frame
    return None


def wait_for_frame(program, name):
    """Waits until the program shows a frame of that name; None if it never does."""
    deadline = time.monotonic() + START_WAIT
    frame = frame_named(program.pid, name)
    while frame is None and program.poll() is None and time.monotonic() < deadline:
        time.sleep(0.2)
        frame = frame_named(program.pid, name)
    return frame


def walked_again_if_changed(walk):
    """What walk() gives, walked again when an object goes away under it, as a screen reader
    reads a window again when it changes; the last try's error if it never holds still."""
    deadline = time.monotonic() + START_WAIT
    while True:
        try:
            return walk()
        except GLib.GError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.2)


def read(frame):
    """Every object of the frame by (role, name), and the problems of unnamed controls."""
    problems = []
    found = {}
    for accessible, _ in tree(frame):
        found.setdefault((accessible.getRoleName(), accessible.name), accessible)
        state = accessible.getState()
        # A row is read by its text, and a blank row of a page has none.
        if (accessible.getRoleName() != "list item"
                and state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING)
                and not accessible.name.strip()):
            problems.append("a %s of %s that takes the focus has no name"
                            % (accessible.getRoleName(), frame.name))
    return found, problems


def missing(found, expected):
    return ['no %s named "%s"' % (role, name) for role, name in expected
            if (role, name) not in found]


def check_main_window(frame):
    found, problems = read(frame)
    expected = [
        ("text", "Currently Loaded Text File"),
        ("list", "Displays unformated text"),
        ("text", "Current Page"),
        ("push button", "Previous page"),
        ("push button", "Next page"),
        ("list", "Left hand Page"),
        ("list", "Right hand Page"),
        ("menu item", "Load Text File"),
        ("menu item", "Print Booklet…"),
        ("menu item", "Edit Pages"),
    ]
    problems += missing(found, expected)

    lines = found.get(("list", "Displays unformated text"))
    if lines is not None:
        rows = [lines.getChildAtIndex(i) for i in range(min(lines.childCount, ROWS_WALKED))]
        names = [row.name for row in rows if row is not None]
        roles = {row.getRoleName() for row in rows if row is not None}
        # Each page opens with its header and a blank row.
        if names[:5] != ["Page  1", " ", "Title", "first line", "second line"]:
            problems.append("the book line list's rows read %r" % names[:5])
        if roles != {"list item"}:
            problems.append("the book line list's rows are %r, not list items" % sorted(roles))
    return problems


def labelled_by(accessible):
    """The names of the captions a control is labelled by."""
    return [relation.getTarget(i).name for relation in accessible.getRelationSet()
            if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
            for i in range(relation.getNTargets())]


def print_button_on(frame):
    return any(accessible.getRoleName() == "push button" and accessible.name == "Print"
               and accessible.getState().contains(pyatspi.STATE_SENSITIVE)
               for accessible, _ in tree(frame))


def wait_for_printer(frame):
    """Waits until the window has the scheduler's answers: until then it fills its printer
    list and its printer's paper in, and Print stays off."""
    deadline = time.monotonic() + START_WAIT
    while (not walked_again_if_changed(lambda: print_button_on(frame))
           and time.monotonic() < deadline):
        time.sleep(0.2)


def check_booklet_window(frame):
    found, problems = read(frame)
    # A combo box is named by its current choice; a reader says the caption it is labelled by.
    captions = {caption for accessible, _ in tree(frame)
                if accessible.getRoleName() == "combo box" for caption in labelled_by(accessible)}
    for caption in ("Printer:", "Two-sided:", "Paper:"):
        if caption not in captions:
            problems.append('no combo box labelled "%s"' % caption)
    problems += missing(found, [
        ("spin button", "Copies"),
        ("text", "Sheets"),
        ("push button", "Print"),
        ("push button", "Previous sheet"),
        ("spin button", "Sheet"),
    ])
    names = {name for _, name in found}
    for picture in ("Sheet 1, front: pages 4 and 1", "Sheet 1, back: pages 2 and 3"):
        if picture not in names:
            problems.append('no preview picture named "%s"' % picture)
    return problems


def status_line_is_announced(frame):
    """Prints the one-sheet book on the scheduler's default printer and waits to hear the
    status line's new text."""
    heard = []

    def name_changed(event):
        if event.source is not None and event.source.getRoleName() == "status bar":
            heard.append(event.source.name)

    pyatspi.Registry.registerEventListener(name_changed, "object:property-change:accessible-name")
    try:
        button = walked_again_if_changed(lambda: next(
            (accessible for accessible, _ in tree(frame)
             if accessible.getRoleName() == "push button" and accessible.name == "Print"), None))
        if button is None:
            return ["no Print button to press"]
        button.queryAction().doAction(0)
        said = '2 sheet sides were sent to "Booklet".'
        deadline = time.monotonic() + START_WAIT
        while said not in heard and time.monotonic() < deadline:
            GLib.MainContext.default().iteration(False)
            time.sleep(0.05)
        return [] if said in heard else ["the status line was heard saying %r, not %r"
                                         % (heard, said)]
    finally:
        pyatspi.Registry.deregisterEventListener(
            name_changed, "object:property-change:accessible-name")


def open_booklet_window(main_frame):
    """Chooses Print Booklet… in the main window's menu, as a screen reader user would."""
    for accessible, _ in tree(main_frame):
        if accessible.getRoleName() == "menu item" and accessible.name == "Print Booklet…":
            accessible.queryAction().doAction(0)
            return True
    return False


def not_shown(program, name):
    return "no %s window came up for a screen reader (foliora %s)" % (
        name, "ended" if program.poll() is not None else "still runs")


def main():
    foliora = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        book = os.path.join(folder, "book.txt")
        with open(book, "w", encoding="ascii") as out:
            out.write("Title\r\nfirst line\r\nsecond line\r\n")
        program = subprocess.Popen([foliora, book], cwd=folder)
        try:
            problems = []
            main_window = wait_for_frame(program, "Foliora")
            if main_window is None:
                problems.append(not_shown(program, "Foliora"))
            else:
                problems += walked_again_if_changed(lambda: check_main_window(main_window))
                booklet_window = None
                if walked_again_if_changed(lambda: open_booklet_window(main_window)):
                    booklet_window = wait_for_frame(program, "Print Booklet")
                if booklet_window is None:
                    problems.append(not_shown(program, "Print Booklet"))
                else:
                    wait_for_printer(booklet_window)
                    problems += walked_again_if_changed(
                        lambda: check_booklet_window(booklet_window))
                    problems += status_line_is_announced(booklet_window)
        finally:
            program.terminate()
            program.wait()
    for problem in problems:
        print("FAIL: " + problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
