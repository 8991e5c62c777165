#!/usr/bin/python3
"""Starts foliora with a small book and reads its main window as a screen reader does,
through AT-SPI: the controls' names, the book line list's rows, and no control that takes
the focus without a name. Runs inside scripts/with-atspi.sh on a display.
Usage: screen_reader_xvfb_test.py FOLIORA"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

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


def main_frame(pid):
    """The frame named Foliora of the application with the given process, or None."""
    for app in pyatspi.Registry.getDesktop(0):
        if app is None or app.get_process_id() != pid:
            continue
        for frame in app:
            if frame is not None and frame.getRoleName() == "frame" and frame.name == "Foliora":
                return frame
    return None


def check(frame):
    problems = []
    found = {}
    for accessible, _ in tree(frame):
        found.setdefault((accessible.getRoleName(), accessible.name), accessible)
        state = accessible.getState()
        # A row is read by its text, and a blank row of a page has none.
        if (accessible.getRoleName() != "list item"
                and state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_SHOWING)
                and not accessible.name.strip()):
            problems.append("a %s that takes the focus has no name" % accessible.getRoleName())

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
    for role, name in expected:
        if (role, name) not in found:
            problems.append('no %s named "%s"' % (role, name))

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


def main():
    foliora = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        book = os.path.join(folder, "book.txt")
        with open(book, "w", encoding="ascii") as out:
            out.write("Title\r\nfirst line\r\nsecond line\r\n")
        program = subprocess.Popen([foliora, book], cwd=folder)
        try:
            deadline = time.monotonic() + START_WAIT
            frame = main_frame(program.pid)
            while frame is None and program.poll() is None and time.monotonic() < deadline:
                time.sleep(0.2)
                frame = main_frame(program.pid)
            if frame is None:
                print("FAIL: no Foliora window came up for a screen reader (foliora %s)"
                      % ("ended" if program.poll() is not None else "still runs"))
                return 1
            problems = check(frame)
        finally:
            program.terminate()
            program.wait()
    for problem in problems:
        print("FAIL: " + problem)
    print("%d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
