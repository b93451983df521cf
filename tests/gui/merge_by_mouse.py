#!/usr/bin/env python3
"""torvex on a real X server, used with the mouse and the keyboard as a person uses it: open two
plugins, drag groups of both onto the merge list, delete one entry again, choose a master file,
merge, and check the written file from its bytes; then, in a window of its own, drop a group in
which the file browser shows no record and delete its entry, which has none. The same steps drive
the Linux window and the Windows one (torvex.exe under Wine, with --wine): both must write the
same file, byte for byte.

Controls are found from the window's layout (positions in its client area) and the file
browser's row geometry, measured on the screen; every wait is a short bounded poll of what the
screen shows. A failure says what did not appear and leaves a screenshot in the output folder."""

import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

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
DOUBLE_CLICK_TIME = 0.6  # seconds: longer than Qt's (0.4) and Windows' (0.5) double-click time

# What the person does: open each file, expand it, drag these groups of it onto the merge list,
# then take one entry out again with the Delete key.
FILES = ["OOArena.esp", "OblivionOnline.esp"]
DROPS = {0: ["SCPT-Group", "GLOB-Group"], 1: ["GLOB-Group", "BOOK-Group"]}
DELETED = "BOOK-Group"
OUTPUT_STEM = "gui-merged"  # the master merge appends ".esm"
UNSHOWN_FILE = "unshown-group.esp"  # written by the test: its CELL group shows no record


def centre(box):
    x, y, width, height = box
    return x + width // 2, y + height // 2


class NativeProgram:
    """torvex as built for this system."""

    keyboard_follows_x_focus = True

    def __init__(self, path):
        self.path = path

    def command(self):
        return [self.path]

    def environment(self, env):
        return env

    def prepare(self, env):
        pass

    @staticmethod
    def typed_path(path):
        return path

    def finish(self, env):
        pass


class WineProgram:
    """torvex.exe under Wine, in a prefix of its own. Paths are typed as Windows names them (drive
    Z: is the Unix root). Without a window manager X gives the keyboard focus to no window, and
    Wine gives the keys to its own active window, so a dialog is typed into once it is shown."""

    keyboard_follows_x_focus = False

    def __init__(self, wine, exe, prefix):
        self.wine, self.exe, self.prefix = wine, exe, os.path.abspath(prefix)
        beside = os.path.join(os.path.dirname(wine), "wineserver")
        self.wineserver = beside if os.path.exists(beside) else "wineserver"

    def command(self):
        return [self.wine, self.exe]

    def environment(self, env):
        # A UTF-8 locale: Wine names Unix files in the locale's character set.
        return dict(env, WINEPREFIX=self.prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=",
                    LC_ALL="C.UTF-8")

    def prepare(self, env):
        """Makes or updates the prefix and starts its services on this display, before the clock runs."""
        result = subprocess.run([self.wine, "wineboot"], env=self.environment(env), capture_output=True, timeout=240)
        if result.returncode != 0:
            raise TestFailure(f"wineboot could not set up {self.prefix}: {result.stderr.decode(errors='replace')[-300:]}")

    @staticmethod
    def typed_path(path):
        return "Z:" + path.replace("/", "\\")

    def finish(self, env):
        subprocess.run([self.wineserver, "-k"], env=self.environment(env), capture_output=True, timeout=30)


class TorvexWindow:
    """The running program, seen through its main window's client area."""

    def __init__(self, display, program, out_dir):
        self.display = display
        self.program = program
        self.log = open(os.path.join(out_dir, "torvex.log"), "w")
        self.home = tempfile.TemporaryDirectory(prefix="torvex-gui-")
        env = dict(display.env, XDG_RUNTIME_DIR=self.home.name, XDG_CONFIG_HOME=self.home.name)
        env.pop("QT_QPA_PLATFORM", None)  # the test command sets offscreen for the widget tests
        env.pop("WAYLAND_DISPLAY", None)
        self.env = program.environment(env)
        program.prepare(env)
        self.process = subprocess.Popen(program.command(), env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        self.origin = None
        self.row_top = self.row_height = None
        self.pitch_measured = False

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
        self.program.finish(self.env)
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
        x, y = self.point(box[0], box[1])
        return self.display.wait_settled(what, (x, y, box[2], box[3]), timeout)

    def dialog(self, what, besides=()):
        """The one visible window besides the main window (and the windows besides): a modal dialog,
        once it has the keyboard. Without a window manager a dialog takes the focus a moment after
        it is shown, and keys typed before then go to whatever window lies under the mouse."""
        def others():
            return [w for w in self.display.visible_windows() if w != self.window and w not in besides]
        dialog = wait_for(f"the {what} dialog appearing", others)[0]
        if self.program.keyboard_follows_x_focus:
            wait_for(f"the {what} dialog taking the keyboard", lambda: self.display.focused_window() == dialog)
        else:
            self.display.wait_settled(f"the {what} dialog drawn", self.display.window_geometry(dialog))
        return dialog

    def type_into(self, dialog, what, text):
        """Types text into a dialog that has just taken the keyboard. Qt's dialog may hold the X
        focus a moment before it takes keys (seen under the sanitizers: its file name stayed empty,
        every key lost), so text that does not show is typed once more, as a person would. Shown
        means more ink in the dialog than its blinking caret makes."""
        box = self.display.window_geometry(dialog)
        ink_before = self.display.grab(*box).dark_pixels()

        def shown():
            return self.display.grab(*box).dark_pixels() > ink_before + 60

        self.display.type(text)
        try:
            wait_for(f"the {what} dialog showing what was typed", shown, timeout=5)
        except TestFailure:
            self.display.type(text)
            wait_for(f"the {what} dialog showing what was typed again", shown)

    def press_return(self, what, done):
        """Return, until done() holds. Qt's file name field offers the files its text names in a
        popup that, shown by then, takes a Return for itself and closes (seen on a loaded machine),
        so a dialog that has not done what Return asks is given it once more, as a person would."""
        self.display.key("Return")
        try:
            wait_for(what, done, timeout=5)
        except TestFailure:
            self.display.key("Return")
            wait_for(what, done)

    def submit(self, dialog, what):
        self.press_return(f"the {what} dialog closing", lambda: dialog not in self.display.visible_windows())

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
        # The next click on this row must be a click of its own: one within the double-click time
        # would open the node before the Right key does, which then moves the selection on.
        time.sleep(DOUBLE_CLICK_TIME)

    def measure_pitch(self):
        """Corrects the row height to the distance from one row's text to the next one's, measured
        below the selected first row once the file node is open: a tree may draw the selection band
        a pixel short of the row. A distance that is no row's (a picture taken while the tree was
        still being drawn) is not taken: the tree is looked at again."""
        def text_starts():
            tree = self.look(FILE_BROWSER)
            background = tree.commonest_pixel()

            def inked(y):  # more than a tree line's dots
                line = tree.row(y, 2, tree.width - 2)
                return sum(line[i:i + 3] != background for i in range(0, len(line), 3)) > 5

            below = range(self.row_top + self.row_height + 1, tree.height - 2)
            starts = [y for y in below if inked(y) and not inked(y - 1)]
            seen[0] = starts
            if len(starts) < 2 or not band <= starts[1] - starts[0] <= band + 3:
                return None
            return starts

        band, seen = self.row_height, [None]
        try:
            starts = wait_for("two rows below the file node", text_starts, timeout=5)
        except TestFailure:
            raise TestFailure(f"two rows below the file node, a selection band of {band} pixels apart, did not show: "
                              f"rows of text began at {seen[0]}")
        self.row_height = starts[1] - starts[0]
        self.pitch_measured = True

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
        # Long enough for a window drawn slowly on a loaded machine: the poll ends as soon as the rows show.
        try:
            wait_for(what, lambda: self.shown_rows(tree_box) == count, timeout=15)
        except TestFailure:
            raise TestFailure(f"{what}: the tree shows {self.shown_rows(tree_box)} rows, expected {count} "
                              f"(rows {self.row_height} pixels high from {self.row_top})")

    # -- what the person does --

    def open_file(self, path):
        status = self.look(STATUS_BAR)
        self.click(*centre(OPEN_FILE))
        dialog = self.dialog("Open File")
        self.type_into(dialog, "Open File", self.program.typed_path(path))
        self.submit(dialog, "Open File")
        self.wait_changed(f"the status line after loading {path}", STATUS_BAR, status)

    def expand(self, tree_box, row, level, rows_after, what):
        """Selects a row with a click and opens it with the Right key."""
        self.click(*self.row_point(tree_box, row, level))
        self.display.key("Right")
        if not self.pitch_measured:
            self.measure_pitch()
        self.wait_rows(f"expanding {what} on row {row}", tree_box, rows_after)

    def drag(self, start, *stops):
        """Presses on a point of the client area and, with the button held, moves past the drag
        distance and then straight to each stop in turn. A stop is a point and what to do there
        (a callable, or None); the button is released at the last stop. Returns what each stop's
        callable returned."""
        x, y = start
        results = []
        self.display.press(*self.point(x, y))
        try:
            for step in range(1, 5):
                self.display.move(*self.point(x + 5 * step, y))
            x += 20
            for (tx, ty), arrived in stops:
                for step in range(1, 9):
                    self.display.move(*self.point(x + (tx - x) * step // 8, y + (ty - y) * step // 8))
                x, y = tx, ty
                results.append(arrived() if arrived else None)
        finally:
            self.display.release()
        return results

    def drag_to_merge_list(self, row, text, merge_rows_after, adds_records=True):
        """Presses on a row of the file browser, drags it onto the merge list and releases there. A
        group that adds no record leaves the status line as the drag left it."""
        status = self.look(STATUS_BAR)
        over, = self.drag(self.row_point(FILE_BROWSER, row, 1), (centre(MERGE_LIST), lambda: self.wait_changed(
            f"the status line while dragging {text} over the merge list", STATUS_BAR, status, timeout=5)))
        self.wait_rows(f"the merge list after dropping {text}", MERGE_LIST, merge_rows_after)
        if adds_records:
            self.wait_changed(f"the status line after dropping {text}", STATUS_BAR, over)

    def delete_entry(self, row, rows_after, text):
        """Selects a group entry of the merge list with a click and presses Delete."""
        self.click(*self.row_point(MERGE_LIST, row, 0))
        self.display.key("Delete")
        self.wait_rows(f"the merge list after deleting {text}", MERGE_LIST, rows_after)

    def choose_master(self):
        before = self.look(MASTER_BUTTON)
        self.click(MASTER_BUTTON[0] + 8, MASTER_BUTTON[1] + MASTER_BUTTON[3] // 2)
        self.wait_changed("\"Master (*.esm)\" showing as checked", MASTER_BUTTON, before, timeout=5)

    def merge(self, stem, written):
        status = self.look(STATUS_BAR)
        self.click(*centre(MERGE_BUTTON))
        dialog = self.dialog("save")
        self.type_into(dialog, "save", self.program.typed_path(stem))
        self.submit(dialog, "save")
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
    dropped_list = expected_merge_list(drops)
    window.delete_entry([text for text, _ in dropped_list].index(DELETED), len(dropped_list) - 1, DELETED)
    merge_list = [(text, records) for text, records in dropped_list if text != DELETED]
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


def write_unshown_group_plugin(path):
    """A plugin of Oblivion.esm with a GLOB group of one global and a CELL group that holds the
    placed objects of one of the master's interior cells without the cell record: the file browser
    shows the CELL group with no record."""
    def record(tag, form_id, data):
        return struct.pack("<4sIIII", tag, len(data), 0, form_id, 0) + data

    def subrecord(tag, data):
        return struct.pack("<4sH", tag, len(data)) + data

    def group(label, group_type, contents):
        return struct.pack("<4sI4siI", b"GRUP", 20 + len(contents), label, group_type, 0) + contents

    cell = struct.pack("<I", 0x00001000)  # a cell of the master, which this plugin does not hold
    placed = record(b"REFR", 0x01000801, subrecord(b"NAME", struct.pack("<I", 7)))
    children = group(cell, 6, group(cell, 9, placed))
    header = (subrecord(b"HEDR", struct.pack("<fII", 1.0, 8, 0x802)) + subrecord(b"MAST", b"Oblivion.esm\0") +
              subrecord(b"DATA", bytes(8)))
    plugin = (record(b"TES4", 0, header) +
              group(b"GLOB", 0, record(b"GLOB", 0x01000800, subrecord(b"EDID", b"Shown\0"))) +
              group(b"CELL", 0, group(struct.pack("<i", 0), 2, group(struct.pack("<i", 0), 3, children))))
    with open(path, "wb") as out:
        out.write(plugin)


def delete_unshown_entry(window, path):
    """Opens the plugin, drops its CELL group (an entry without record entries) and its GLOB group
    onto the merge list, and takes the CELL entry off again with the Delete key."""
    window.open_file(path)
    window.measure_rows()
    window.wait_rows(f"the file node of {path}", FILE_BROWSER, 1)
    window.expand(FILE_BROWSER, 0, 0, 3, "the file node")
    window.drag_to_merge_list(1, "GLOB-Group", 1)
    window.drag_to_merge_list(2, "CELL-Group", 2, adds_records=False)
    window.delete_entry(0, 1, "CELL-Group")  # sorted first


def run_in_window(program, out_dir, failure_shot, steps, window_class=TorvexWindow):
    """Starts the program on a private X server, waits for its window (seen as a window_class) and
    runs steps(window), which must start from nothing it wrote before: steps that fail are run once
    more, from a new program on a new screen, as a loaded machine has drawn or taken input late in
    ways no wait foresees. Both runs failing is a failure, and so is a program that ended: it is not
    run again.
    Returns the exit status and what steps returned; a failure is printed and leaves a screenshot
    of the whole screen at failure_shot (the first run's beside it, "-first" added to its name)."""
    first_shot = "-first".join(os.path.splitext(failure_shot))
    for stale in (failure_shot, first_shot):
        if os.path.exists(stale):
            os.remove(stale)
    status, result = run_once(program, out_dir, first_shot, steps, window_class)
    if status == 1:
        print("running the steps once more, in a new window", file=sys.stderr)
        status, result = run_once(program, out_dir, failure_shot, steps, window_class)
    return status, result


def run_once(program, out_dir, failure_shot, steps, window_class):
    """0 and what steps returned, or 1 for a failure, 2 for one after which torvex had ended."""
    display = window = None
    try:
        missing = [tool for tool in ("Xvfb", "xdotool", "import") if shutil.which(tool) is None]
        if missing:
            raise TestFailure(f"{', '.join(missing)} missing: scripts/setup.sh installs xvfb, xdotool and imagemagick")
        display = XDisplay()
        window = window_class(display, program, out_dir)
        window.wait_shown()
        return 0, steps(window)
    except (TestFailure, subprocess.SubprocessError, OSError) as failure:
        if display is not None:
            display.save(failure_shot)
        print(f"FAILED: {failure}", file=sys.stderr)
        ended = window is not None and window.process.poll() is not None
        if ended:
            print(f"torvex had ended with status {window.process.returncode}; its output is in torvex.log",
                  file=sys.stderr)
        if display is not None:
            print(f"screenshot: {failure_shot}", file=sys.stderr)
        return 2 if ended else 1, None
    finally:
        if window is not None:
            window.close()
        if display is not None:
            display.close()


def remove_stale(*paths):
    """Removes what an earlier run wrote, so that a file the steps must write is theirs."""
    for path in paths:
        if os.path.exists(path):
            os.remove(path)


def window_test_arguments(doc, cli_help):
    """The command line of a window test, and the program it names (native, or under Wine)."""
    parser = argparse.ArgumentParser(description=doc.splitlines()[0])
    parser.add_argument("--torvex", required=True)
    parser.add_argument("--cli", required=True, help=cli_help)
    parser.add_argument("--testdata", required=True, help="folder of the Oblivion plugins")
    parser.add_argument("--out", required=True, help="folder for the written files, screenshots and log")
    parser.add_argument("--wine", help="Wine, to run --torvex as a Windows program")
    parser.add_argument("--wine-prefix", help="Wine's prefix for it (made if missing)")
    args = parser.parse_args()
    if args.wine and not args.wine_prefix:
        parser.error("--wine needs --wine-prefix")
    program = WineProgram(args.wine, args.torvex, args.wine_prefix) if args.wine else NativeProgram(args.torvex)
    args.out = os.path.abspath(args.out)
    os.makedirs(args.out, exist_ok=True)
    return args, program


def main():
    args, program = window_test_arguments(__doc__, "torvex-cli, to list the source files' records")
    out_dir = args.out
    paths = [os.path.realpath(os.path.join(args.testdata, name)) for name in FILES]
    written = os.path.join(out_dir, OUTPUT_STEM + ".esm")

    def steps(window):
        remove_stale(written)
        sources = [read_groups(args.cli, path) for path in paths]
        for index, texts in DROPS.items():
            unread = [text for text in texts if sources[index].get(text) is None]
            if unread:
                raise TestFailure(f"{paths[index]}: no plain group node {unread} to drop")
        merge_list = walk_through(window, sources, paths, out_dir, written)
        return merge_list, check_merged_file(written, True, merge_list)

    status, result = run_in_window(program, out_dir, os.path.join(out_dir, "window-failure.png"), steps)
    if status != 0:
        return status
    merge_list, data = result
    summary = ", ".join(f"{text} {len(records)}" for text, records in merge_list)
    print(f"merged by mouse: {written} ({len(data)} bytes; {summary})")
    print(f"screenshots: {os.path.join(out_dir, 'window-loaded.png')}, {os.path.join(out_dir, 'window-merged.png')}")

    unshown = os.path.join(out_dir, UNSHOWN_FILE)
    write_unshown_group_plugin(unshown)
    status, _ = run_in_window(program, out_dir, os.path.join(out_dir, "unshown-failure.png"),
                              lambda window: delete_unshown_entry(window, unshown))
    if status == 0:
        print("a group entry without records deleted by the Delete key")
    return status


if __name__ == "__main__":
    sys.exit(main())
