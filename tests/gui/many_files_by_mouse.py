#!/usr/bin/env python3
"""torvex on a real X server, used as a person merges many plugins at once: open two plugins in one
Open dialog, add every group of the first with its file node's menu (a right click) and of the
second with the Insert key, merge game-ready, read the report window, save the report and close
the window. The merged file and its map must be what torvex-cli writes for the same files, and
the saved report must name the sources in their order and every object torvex-cli says it
renumbered. The same steps drive the Linux window and torvex.exe under Wine (--wine)."""

import argparse
import os
import re
import shutil
import subprocess
import sys

from merge_by_mouse import (FILE_BROWSER, MERGE_BUTTON, MERGE_LIST, OPEN_FILE, STATUS_BAR, NativeProgram,
                            TorvexWindow, WineProgram, centre, on_merge_panel)
from xdisplay import TestFailure, XDisplay, wait_for

FILES = ["OOArena.esp", "OblivionOnline.esp"]
GROUP_TYPES = (10, 11)  # the merge list's entries after adding each file's groups
GAME_READY_BOX = on_merge_panel(16, 484, 321, 17)
REPORT_TITLE = "Game-ready merge report"
REPORT_CLIENT = (600, 440)
SAVE_REPORT_BUTTON = (412, 407, 97, 25)  # in the report window's client area
CLOSE_BUTTON = (517, 407, 75, 25)
OUTPUT_STEM = "gui-ready"
MENU_ITEM = (30, 10)  # from the point of the right click: inside the menu's first item


class ManyFilesWindow(TorvexWindow):
    def other_window(self, what, known):
        """A visible window besides the ones known (a dialog or the report window), once it can be
        typed into."""
        def others():
            return [w for w in self.display.visible_windows() if w not in known]
        window = wait_for(f"the {what} appearing", others)[0]
        if self.program.keyboard_follows_x_focus:
            wait_for(f"the {what} taking the keyboard", lambda: self.display.focused_window() == window)
        else:
            self.display.wait_settled(f"the {what} drawn", self.display.window_geometry(window))
        return window

    def open_together(self, folder, names):
        """One Open dialog: into the folder, then the files' names typed in quotes, in order."""
        status = self.look(STATUS_BAR)
        self.click(*centre(OPEN_FILE))
        dialog = self.other_window("Open File dialog", [self.window])
        self.display.type(self.program.typed_path(folder))
        self.display.key("Return")
        self.display.wait_settled("the Open File dialog in the folder", self.display.window_geometry(dialog))
        self.display.type(" ".join(f'"{name}"' for name in names))
        self.display.key("Return")
        self.wait_closed(dialog, "Open File")
        self.wait_changed("the status line after loading the files", STATUS_BAR, status)

    def open_first(self, rows_after):
        """Opens the first file node with the Right key and measures the rows' pitch once the tree
        has settled: the nodes below it move down as it opens."""
        before = self.look(FILE_BROWSER)
        self.click(*self.row_point(FILE_BROWSER, 0, 0))
        self.display.key("Right")
        self.wait_changed("the first file node opening", FILE_BROWSER, before)
        self.measure_pitch()
        self.wait_rows("the first file node open", FILE_BROWSER, rows_after)

    def add_by_menu(self, row, entries_after):
        """A right click on a file node, then a click on its menu's first item."""
        x, y = self.row_point(FILE_BROWSER, row, 0)
        sx, sy = self.point(x, y)
        menu_box = (sx, sy, 150, 20)
        before = self.display.grab(*menu_box)
        self.display.xdotool("mousemove", sx, sy, "click", 3)
        wait_for("the file node's menu appearing", lambda: self.display.grab(*menu_box) != before, timeout=5)
        self.display.wait_settled("the file node's menu drawn", menu_box)
        self.display.click(sx + MENU_ITEM[0], sy + MENU_ITEM[1])
        self.wait_rows("the merge list after \"Add every group to the merge list\"", MERGE_LIST, entries_after)

    def add_by_insert_key(self, row, entries_after):
        self.click(*self.row_point(FILE_BROWSER, row, 0))
        self.display.key("Insert")
        self.wait_rows("the merge list after the Insert key on a file node", MERGE_LIST, entries_after)

    def check_game_ready(self):
        before = self.look(GAME_READY_BOX)
        self.click(GAME_READY_BOX[0] + 8, GAME_READY_BOX[1] + GAME_READY_BOX[3] // 2)
        self.wait_changed("the game-ready box showing as checked", GAME_READY_BOX, before, timeout=5)

    def merge_game_ready(self, stem, written):
        """Returns the report window that the merge brings up."""
        status = self.look(STATUS_BAR)
        self.click(*centre(MERGE_BUTTON))
        dialog = self.other_window("save dialog", [self.window])
        self.display.type(self.program.typed_path(stem))
        self.display.key("Return")
        self.wait_closed(dialog, "save")
        wait_for(f"the merged file {written}", lambda: os.path.exists(written))
        self.wait_changed("the status line after merging", STATUS_BAR, status)
        pattern = "^" + re.escape(REPORT_TITLE) + "$"
        report = wait_for("the report window appearing", lambda: self.display.visible_windows(pattern))[0]
        x, y, width, height = self.display.window_geometry(report)
        if (width, height) != REPORT_CLIENT:
            raise TestFailure(f"the report window's client area is {width}x{height}, expected {REPORT_CLIENT}")
        self.display.wait_settled("the report window drawn", (x, y, width, height))
        return report

    def in_report(self, report, box):
        x, y, _, _ = self.display.window_geometry(report)
        return x + box[0] + box[2] // 2, y + box[1] + box[3] // 2

    def save_report(self, report, path):
        self.display.click(*self.in_report(report, SAVE_REPORT_BUTTON))
        dialog = self.other_window("Save report dialog", [self.window, report])
        self.display.type(self.program.typed_path(path))
        self.display.key("Return")
        self.wait_closed(dialog, "Save report")
        wait_for(f"the saved report {path}", lambda: os.path.exists(path))

    def close_report(self, report):
        self.display.click(*self.in_report(report, CLOSE_BUTTON))
        wait_for("the report window closing", lambda: report not in self.display.visible_windows())


def expected_from_cli(cli, paths, out_dir):
    """torvex-cli's game-ready merge of every group of the files: its file, map and renumbered lines."""
    folder = os.path.join(out_dir, "cli")
    os.makedirs(folder, exist_ok=True)
    target = os.path.join(folder, OUTPUT_STEM + ".esp")
    run = subprocess.run([cli, "merge", "--game-ready", "-o", target, *paths], capture_output=True, text=True,
                         timeout=60)
    if run.returncode != 0:
        raise TestFailure(f"torvex-cli merge --game-ready failed: {run.stdout[-300:]}{run.stderr}")
    renumbered = [line[len("renumbered: "):] for line in run.stdout.splitlines() if line.startswith("renumbered: ")]
    if not renumbered:
        raise TestFailure("torvex-cli renumbered nothing: the files no longer collide")
    return target, renumbered


def read(path):
    with open(path, "rb") as file:
        return file.read()


def check_report(text, written, renumbered):
    lines = text.splitlines()
    expected_start = [f"Merged into: {written}", f"Merge map: {written}.merge.json"]
    if lines[:2] != expected_start:
        raise TestFailure(f"the report starts {lines[:2]}, expected {expected_start}")
    sources = [line.strip() for line in lines if re.match(r"^  [0-9]+\. ", line)]
    if [s.split(" ")[1] for s in sources] != FILES:
        raise TestFailure(f"the report's sources are {sources}, expected {FILES} in that order")
    shown = [line.strip() for line in lines if re.match(r"^  \S+ [0-9A-F]{8} -> [0-9A-F]{8}$", line)]
    if shown != renumbered:
        raise TestFailure(f"the report lists {len(shown)} renumbered objects, torvex-cli {len(renumbered)}")
    if f"  objects renumbered: {len(renumbered)}" not in lines:
        raise TestFailure("the report's counts do not give the renumbered objects' count")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--torvex", required=True)
    parser.add_argument("--cli", required=True, help="torvex-cli, for the merge the window must equal")
    parser.add_argument("--testdata", required=True, help="folder of the Oblivion plugins")
    parser.add_argument("--out", required=True, help="folder for the written files, screenshots and log")
    parser.add_argument("--wine", help="Wine, to run --torvex as a Windows program")
    parser.add_argument("--wine-prefix", help="Wine's prefix for it (made if missing)")
    args = parser.parse_args()
    if args.wine and not args.wine_prefix:
        parser.error("--wine needs --wine-prefix")
    program = WineProgram(args.wine, args.torvex, args.wine_prefix) if args.wine else NativeProgram(args.torvex)

    out_dir = os.path.abspath(args.out)
    os.makedirs(out_dir, exist_ok=True)
    folder = os.path.realpath(args.testdata)
    paths = [os.path.join(folder, name) for name in FILES]
    written = os.path.join(out_dir, OUTPUT_STEM + ".esp")
    saved = os.path.join(out_dir, "gui-report.txt")
    failure_shot = os.path.join(out_dir, "many-files-failure.png")
    for stale in (written, written + ".merge.json", saved, failure_shot):
        if os.path.exists(stale):
            os.remove(stale)
    display = window = None
    try:
        missing = [tool for tool in ("Xvfb", "xdotool", "import") if shutil.which(tool) is None]
        if missing:
            raise TestFailure(f"{', '.join(missing)} missing: scripts/setup.sh installs xvfb, xdotool and imagemagick")
        cli_written, renumbered = expected_from_cli(args.cli, paths, out_dir)
        display = XDisplay()
        window = ManyFilesWindow(display, program, out_dir)
        window.wait_shown()
        window.open_together(folder, FILES)
        window.measure_rows()
        window.wait_rows("the two file nodes", FILE_BROWSER, 2)
        # Opened, for the rows' pitch (a tree may draw its selection a pixel short): the second file
        # node is then on the row after the first one's groups.
        window.open_first(2 + GROUP_TYPES[0])
        window.add_by_menu(0, GROUP_TYPES[0])
        window.add_by_insert_key(1 + GROUP_TYPES[0], GROUP_TYPES[1])
        window.check_game_ready()
        report = window.merge_game_ready(os.path.join(out_dir, OUTPUT_STEM), written)
        display.save(os.path.join(out_dir, "report-window.png"), *display.window_geometry(report))
        window.save_report(report, saved)
        window.close_report(report)
        if read(written) != read(cli_written):
            raise TestFailure(f"{written} is not the file torvex-cli writes for the same files ({cli_written})")
        if read(written + ".merge.json") != read(cli_written + ".merge.json"):
            raise TestFailure(f"the merge map beside {written} is not the one torvex-cli writes")
        check_report(read(saved).decode("utf-8"), program.typed_path(written), renumbered)
    except (TestFailure, subprocess.SubprocessError, OSError, UnicodeDecodeError) as failure:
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
    print(f"many files by mouse: {written}, its map and {saved} ({len(renumbered)} objects renumbered)")
    print(f"screenshot: {os.path.join(out_dir, 'report-window.png')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
