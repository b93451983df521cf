#!/usr/bin/env python3
"""torvex on a real X server, used with the mouse and the keyboard as a person uses it: open two
plugins, drag groups of both onto the merge list, choose a master file, merge, and check the
written file from its bytes.

Controls are found from the window's layout (positions in its client area) and the file
browser's row geometry, measured on the screen; every wait is a short bounded poll of what the
screen shows. A failure says what did not appear and leaves a screenshot in the output folder."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from merged_file import check_merged_file, expected_merge_list, read_groups
from xdisplay import TestFailure, XDisplay, stop_process, wait_for

TITLE = "Zendrakos's - Oblivion File Torvex v 0.1"
CLIENT_SIZE = (705, 595)
PANEL1 = (256, 48)  # MergePanel lies at 0,0 on it


def on_merge_panel(x, y, width, height):
    return (PANEL1[0] + x, PANEL1[1] + y, width, height)


OPEN_FILE = (8, 8, 97, 17)
FILE_BROWSER = (8, 48, 241, 521)
MERGE_LIST = on_merge_panel(16, 120, 409, 337)
MASTER_BUTTON = on_merge_panel(32, 64, 89, 17)
MERGE_BUTTON = on_merge_panel(352, 480, 65, 25)
STATUS_BAR = (0, 574, 705, 21)
INDENT = 19  # of both trees: a node's text begins one indent further in than its parent's

# What the person does: open each file, expand it, drag these groups of it onto the merge list.
FILES = ["OOArena.esp", "OblivionOnline.esp"]
DROPS = {0: ["SCPT-Group", "GLOB-Group"], 1: ["GLOB-Group"]}
OUTPUT_STEM = "gui-merged"  # the master merge appends ".esm"


def centre(box):
    x, y, width, height = box
    return x + width // 2, y + height // 2


class TorvexWindow:
    """The running program, seen through its main window's client area."""

    def __init__(self, display, program, out_dir):
        self.display = display
        self.log = open(os.path.join(out_dir, "torvex.log"), "w")
        self.home = tempfile.TemporaryDirectory(prefix="torvex-gui-")
        env = dict(display.env, XDG_RUNTIME_DIR=self.home.name, XDG_CONFIG_HOME=self.home.name)
        env.pop("QT_QPA_PLATFORM", None)  # the test command sets offscreen for the widget tests
        env.pop("WAYLAND_DISPLAY", None)
        self.process = subprocess.Popen([program], env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.origin = None
        self.row_top = self.row_height = None

    def wait_shown(self):
        display = self.display
        pattern = "^" + TITLE.replace(".", "\\.") + "$"

        def shown():
            if self.process.poll() is not None:
                raise TestFailure(f"torvex ended with status {self.process.returncode} before showing its window")
            return display.visible_windows(pattern)

        self.window = wait_for(f"the window {TITLE!r} appearing", shown)[0]
        x, y, width, height = display.window_geometry(self.window)
        if (width, height) != CLIENT_SIZE:
            raise TestFailure(f"the window's client area is {width}x{height}, expected {CLIENT_SIZE[0]}x{CLIENT_SIZE[1]}")
        self.origin = (x, y)

    def close(self):
        stop_process(self.process)
        self.log.close()
        self.home.cleanup()

    # -- looking and pointing, in client coordinates --

    def point(self, x, y):
        return self.origin[0] + x, self.origin[1] + y

    def look(self, box):
        x, y = self.point(box[0], box[1])
        return self.display.grab(x, y, box[2], box[3])

    def click(self, x, y):
        self.display.click(*self.point(x, y))

    def screenshot(self, path):
        self.display.save(path, *self.origin, *CLIENT_SIZE)

    def wait_changed(self, what, box, before, timeout=10):
        """Waits until the box no longer looks as before, then until it stops changing."""
        wait_for(what, lambda: self.look(box) != before, timeout)
        return self.wait_settled(what, box)

    def wait_settled(self, what, box, timeout=10):
        last = [self.look(box)]

        def same_twice():
            now = self.look(box)
            steady, last[0] = now == last[0], now
            return steady

        wait_for(f"{what} (settling)", same_twice, timeout, interval=0.1)
        return last[0]

    def dialog(self, what):
        """The one visible window besides the main window: a modal dialog, once it has the keyboard.
        Without a window manager a dialog takes the focus a moment after it is shown, and keys
        typed before then go to whatever window lies under the mouse."""
        def others():
            return [w for w in self.display.visible_windows() if w != self.window]
        dialog = wait_for(f"the {what} dialog appearing", others)[0]
        wait_for(f"the {what} dialog taking the keyboard", lambda: self.display.focused_window() == dialog)
        return dialog

    def wait_closed(self, window, what):
        wait_for(f"the {what} dialog closing", lambda: window not in self.display.visible_windows())

    # -- tree rows --

    def measure_rows(self):
        """Clicks the text of the file browser's first row, a few pixels below the tree's top edge,
        and measures the selection band it draws: the rows of pixels that changed about as much
        as the most changed one."""
        before = self.look(FILE_BROWSER)
        self.click(FILE_BROWSER[0] + self.text_x(0), FILE_BROWSER[1] + 6)

        def band():
            after = self.look(FILE_BROWSER)
            changed = [sum(a != b for a, b in zip(before.row(y), after.row(y))) for y in range(after.height)]
            if max(changed) < 20 * 3:
                return None
            rows = [y for y, count in enumerate(changed) if count >= max(changed) // 2]
            return rows if rows == list(range(rows[0], rows[-1] + 1)) else None

        rows = wait_for("the selection band on the file browser's first row", band, timeout=5)
        self.row_top, self.row_height = rows[0], len(rows)
        if not 8 <= self.row_height <= 48:
            raise TestFailure(f"the selected row is {self.row_height} pixels high: not a tree row")

    @staticmethod
    def text_x(level):
        """A point a few characters into the text of a node of that level (roots are level 0),
        where a press hits the node."""
        return INDENT * (level + 1) + 14

    def row_point(self, tree_box, row, level):
        y = self.row_top + row * self.row_height + self.row_height // 2
        if y >= tree_box[3] - self.row_height:
            raise TestFailure(f"row {row} lies below the visible part of the tree")
        return tree_box[0] + self.text_x(level), tree_box[1] + y

    def shown_rows(self, tree_box):
        """The count of rows from the top that show something other than the tree's background."""
        tree = self.look(tree_box)
        background = tree.commonest_pixel()  # the tree's base colour: rows of text cover little of it
        count = 0
        while True:
            top = self.row_top + count * self.row_height
            if top + self.row_height > tree.height - 2:
                return count
            band = b"".join(tree.row(y, 2, tree.width - 2) for y in range(top, top + self.row_height))
            if band == background * (len(band) // 3):
                return count
            count += 1

    def wait_rows(self, what, tree_box, count):
        try:
            wait_for(what, lambda: self.shown_rows(tree_box) == count, timeout=5)
        except TestFailure:
            raise TestFailure(f"{what}: the tree shows {self.shown_rows(tree_box)} rows, expected {count}")

    # -- what the person does --

    def open_file(self, path):
        status = self.look(STATUS_BAR)
        self.click(*centre(OPEN_FILE))
        dialog = self.dialog("Open File")
        self.display.type(path)
        self.display.key("Return")
        self.wait_closed(dialog, "Open File")
        self.wait_changed(f"the status line after loading {path}", STATUS_BAR, status)

    def expand(self, tree_box, row, level, rows_after, what):
        """Selects a row with a click and opens it with the Right key."""
        self.click(*self.row_point(tree_box, row, level))
        self.display.key("Right")
        self.wait_rows(f"expanding {what} on row {row}", tree_box, rows_after)

    def drag_to_merge_list(self, row, text, merge_rows_after):
        """Presses on a row of the file browser, drags it onto the merge list and releases there."""
        x, y = self.row_point(FILE_BROWSER, row, 1)
        tx, ty = centre(MERGE_LIST)
        status = self.look(STATUS_BAR)
        self.display.press(*self.point(x, y))
        try:
            for step in range(1, 5):  # past the drag distance, then across to the merge list
                self.display.move(*self.point(x + 5 * step, y))
            for step in range(1, 9):
                self.display.move(*self.point(x + (tx - x) * step // 8, y + (ty - y) * step // 8))
            over = self.wait_changed(f"the status line while dragging {text} over the merge list", STATUS_BAR,
                                     status, timeout=5)
        finally:
            self.display.release()
        self.wait_rows(f"the merge list after dropping {text}", MERGE_LIST, merge_rows_after)
        self.wait_changed(f"the status line after dropping {text}", STATUS_BAR, over)

    def choose_master(self):
        before = self.look(MASTER_BUTTON)
        self.click(MASTER_BUTTON[0] + 8, MASTER_BUTTON[1] + MASTER_BUTTON[3] // 2)
        self.wait_changed("\"Master (*.esm)\" showing as checked", MASTER_BUTTON, before, timeout=5)

    def merge(self, stem, written):
        status = self.look(STATUS_BAR)
        self.click(*centre(MERGE_BUTTON))
        dialog = self.dialog("save")
        self.display.type(stem)
        self.display.key("Return")
        self.wait_closed(dialog, "save")
        wait_for(f"the merged file {written}", lambda: os.path.exists(written))
        self.wait_changed("the status line after merging", STATUS_BAR, status)


def walk_through(window, sources, paths, out_dir, written):
    """Returns the merge list as the drops must have left it."""
    rows_before = 0  # rows of the files opened earlier, each expanded
    drops = []
    merge_groups = set()
    for index, path in enumerate(paths):
        window.open_file(path)
        if window.row_height is None:
            window.measure_rows()
        window.wait_rows(f"the file node of {path}", FILE_BROWSER, rows_before + 1)
        groups = list(sources[index])
        window.expand(FILE_BROWSER, rows_before, 0, rows_before + 1 + len(groups), "the file node")
        for text in DROPS.get(index, []):
            merge_groups.add(text)
            window.drag_to_merge_list(rows_before + 1 + groups.index(text), text, len(merge_groups))
            drops.append((text, sources[index][text]))
        rows_before += 1 + len(groups)
    window.screenshot(os.path.join(out_dir, "window-loaded.png"))
    merge_list = expected_merge_list(drops)
    # Opened from the last group up, so that the rows above stay where they are: the merge list
    # shows every group entry with its record entries.
    shown = len(merge_list)
    for row in reversed(range(len(merge_list))):
        shown += len(merge_list[row][1])
        window.expand(MERGE_LIST, row, 0, shown, f"the merge list's {merge_list[row][0]}")
    window.choose_master()
    window.merge(os.path.join(out_dir, OUTPUT_STEM), written)
    window.screenshot(os.path.join(out_dir, "window-merged.png"))
    return merge_list


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--torvex", required=True)
    parser.add_argument("--cli", required=True, help="torvex-cli, to list the source files' records")
    parser.add_argument("--testdata", required=True, help="folder of the Oblivion plugins")
    parser.add_argument("--out", required=True, help="folder for the merged file, screenshots and log")
    args = parser.parse_args()

    out_dir = os.path.abspath(args.out)
    paths = [os.path.realpath(os.path.join(args.testdata, name)) for name in FILES]
    written = os.path.join(out_dir, OUTPUT_STEM + ".esm")
    failure_shot = os.path.join(out_dir, "window-failure.png")
    for stale in (written, failure_shot):
        if os.path.exists(stale):
            os.remove(stale)
    display = window = None
    try:
        missing = [tool for tool in ("Xvfb", "xdotool", "import") if shutil.which(tool) is None]
        if missing:
            raise TestFailure(f"{', '.join(missing)} missing: scripts/setup.sh installs xvfb, xdotool and imagemagick")
        sources = [read_groups(args.cli, path) for path in paths]
        for index, texts in DROPS.items():
            unread = [text for text in texts if sources[index].get(text) is None]
            if unread:
                raise TestFailure(f"{paths[index]}: no plain group node {unread} to drop")
        display = XDisplay()
        window = TorvexWindow(display, args.torvex, out_dir)
        window.wait_shown()
        merge_list = walk_through(window, sources, paths, out_dir, written)
        data = check_merged_file(written, True, merge_list)
    except (TestFailure, subprocess.SubprocessError, OSError) as failure:
        if display is not None:
            display.save(failure_shot)
        print(f"FAILED: {failure}", file=sys.stderr)
        if window is not None and window.process.poll() is not None:
            print(f"torvex had ended with status {window.process.returncode}; its output is in torvex.log",
                  file=sys.stderr)
        if display is not None:
            print(f"screenshot: {failure_shot}", file=sys.stderr)
        return 1
    finally:
        if window is not None:
            window.close()
        if display is not None:
            display.close()
    summary = ", ".join(f"{text} {len(records)}" for text, records in merge_list)
    print(f"merged by mouse: {written} ({len(data)} bytes; {summary})")
    print(f"screenshots: {os.path.join(out_dir, 'window-loaded.png')}, {os.path.join(out_dir, 'window-merged.png')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
