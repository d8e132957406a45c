#!/usr/bin/python3
"""Drops files on a point of the X display the way a file manager does: an
XDND drag source (python3-xlib) that offers text/uri-list.

    drop_files.py <request file>

The request file is UTF-8, one item a line: the result file, x, y, then the
Unix paths to drop. (A file, because a Wine process that starts this script
cannot be sure its command line reaches it in UTF-8.) Writes "dropped" to the
result file when the target took the drop, or the reason it did not; the exit
code says the same (0 when dropped).
"""
import os
import sys
import time
import urllib.parse

from Xlib import X, display
from Xlib.protocol import event

TIMEOUT = 10.0


class DropFailed(Exception):
    pass


def target_at(screen_root, aware, x, y):
    """The deepest mapped window under the point that accepts XDND, and its XDND version."""
    found = None
    window = screen_root
    while True:
        below = None
        for child in reversed(window.query_tree().children):  # topmost first
            if child.get_attributes().map_state != X.IsViewable:
                continue
            geometry = child.get_geometry()
            origin = child.translate_coords(screen_root, 0, 0)
            left, top = -origin.x, -origin.y
            if left <= x < left + geometry.width and top <= y < top + geometry.height:
                below = child
                break
        if below is None:
            return found
        version = below.get_full_property(aware, X.AnyPropertyType)
        if version is not None:
            found = (below, int(version.value[0]))
        window = below


def send(connection, target, message_type, data):
    message = event.ClientMessage(window=target, client_type=message_type, data=(32, data))
    target.send_event(message, event_mask=0)
    connection.flush()


def wait_for(connection, handle):
    """Runs handle on each event until it returns a value; fails after the timeout."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        while connection.pending_events():
            result = handle(connection.next_event())
            if result is not None:
                return result
        time.sleep(0.01)
    raise DropFailed("no answer from the drop target")


def drop(x, y, paths):
    connection = display.Display()
    root = connection.screen().root
    atom = connection.intern_atom
    aware, selection, uri_list = atom("XdndAware"), atom("XdndSelection"), atom("text/uri-list")
    copy = atom("XdndActionCopy")
    found = target_at(root, aware, x, y)
    if found is None:
        raise DropFailed(f"no XDND target at {x},{y}")
    target, version = found
    source = root.create_window(0, 0, 1, 1, 0, X.CopyFromParent)
    source.set_selection_owner(selection, X.CurrentTime)
    uris = "".join("file://" + urllib.parse.quote(path) + "\r\n" for path in paths).encode()

    def serve(e):
        # Wine asks for the data as soon as the drag enters, not only at the drop.
        requestor = e.requestor
        answered = e.property if e.property != X.NONE else e.target
        if e.target == uri_list:
            requestor.change_property(answered, uri_list, 8, uris)
        else:
            answered = X.NONE
        requestor.send_event(event.SelectionNotify(time=e.time, requestor=requestor, selection=e.selection,
                                                   target=e.target, property=answered))
        connection.flush()

    def answer(name):
        def handle(e):
            if e.type == X.SelectionRequest:
                serve(e)
            elif e.type == X.ClientMessage and e.client_type == atom(name):
                return e
            return None
        return handle

    send(connection, target, atom("XdndEnter"), [source.id, min(version, 5) << 24, uri_list, 0, 0])
    send(connection, target, atom("XdndPosition"), [source.id, 0, (x << 16) | y, X.CurrentTime, copy])
    if not wait_for(connection, answer("XdndStatus")).data[1][1] & 1:
        send(connection, target, atom("XdndLeave"), [source.id, 0, 0, 0, 0])
        raise DropFailed("the target refused the drop")
    send(connection, target, atom("XdndDrop"), [source.id, 0, X.CurrentTime, 0, 0])
    wait_for(connection, answer("XdndFinished"))

def main():
    with open(sys.argv[1], encoding="utf-8") as request:
        lines = request.read().splitlines()
    result, x, y, paths = lines[0], int(lines[1]), int(lines[2]), lines[3:]
    try:
        drop(x, y, paths)
        outcome = "dropped"
    except (DropFailed, OSError) as failure:
        outcome = str(failure)
    # Whole or not at all: the test polls for the result file to appear.
    with open(result + ".part", "w", encoding="utf-8") as out:
        out.write(outcome + "\n")
    os.replace(result + ".part", result)
    return 0 if outcome == "dropped" else 1


if __name__ == "__main__":
    sys.exit(main())
