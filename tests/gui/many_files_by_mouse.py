#!/usr/bin/env python3
"""torvex on a real X server, used as a person merges many plugins at once: open two plugins in one
Open dialog, add every group of the first with its file node's menu (a right click) and of the
second with the Insert key, merge game-ready, read the report window, save the report and close
the window. The merged file and its map must be what torvex-cli writes for the same files, and
the saved report must name the sources in their order and every object torvex-cli says it
renumbered. The same steps drive the Linux window and torvex.exe under Wine (--wine)."""

import os
import re
import shutil
import subprocess
import sys

from merge_by_mouse import (FILE_BROWSER, MERGE_LIST, OPEN_FILE, STATUS_BAR, TorvexWindow, centre, on_merge_panel,
                            remove_stale, run_in_window, window_test_arguments)
from xdisplay import TestFailure, wait_for

# The two plugins, copied under names that sort the same with and without case as they are typed:
# the Open dialog may give typed names in the order typed or in the order its list shows them.
SOURCES = {"Arena.esp": "OOArena.esp", "Online.esp": "OblivionOnline.esp"}
FILES = list(SOURCES)
GROUP_TYPES = (10, 11)  # the merge list's entries after adding each file's groups
GAME_READY_BOX = on_merge_panel(16, 484, 321, 17)
REPORT_TITLE = "Game-ready merge report"
REPORT_CLIENT = (600, 440)
SAVE_REPORT_BUTTON = (412, 407, 97, 25)  # in the report window's client area
CLOSE_BUTTON = (517, 407, 75, 25)
OUTPUT_STEM = "gui-ready"
MENU_ITEM = (30, 10)  # from the point of the right click: inside the menu's first item


class ManyFilesWindow(TorvexWindow):
    """The main window, the dialogs it opens and its report window."""

    def open_together(self, folder, names):
        """One Open dialog: into the folder, then the files' names typed in quotes, in order."""
        status = self.look(STATUS_BAR)
        self.click(*centre(OPEN_FILE))
        dialog = self.dialog("Open File")
        self.type_into(dialog, "Open File", self.program.typed_path(folder))
        box = self.display.window_geometry(dialog)
        ink = self.display.grab(*box).dark_pixels()
        # Into the folder: the typed name goes and the folder's files show.
        self.press_return("the Open File dialog going into the folder",
                          lambda: abs(self.display.grab(*box).dark_pixels() - ink) > 60)
        self.display.wait_settled("the Open File dialog in the folder", self.display.window_geometry(dialog))
        self.display.type(" ".join(f'"{name}"' for name in names))
        self.submit(dialog, "Open File")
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
        self.merge(stem, written)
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
        dialog = self.dialog("Save report", besides=[report])
        self.type_into(dialog, "Save report", self.program.typed_path(path))
        self.submit(dialog, "Save report")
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
    args, program = window_test_arguments(__doc__, "torvex-cli, for the merge the window must equal")
    out_dir = args.out
    folder = os.path.join(os.path.realpath(out_dir), "many-files-sources")
    os.makedirs(folder, exist_ok=True)
    paths = [os.path.join(folder, name) for name in FILES]
    for name, path in zip(FILES, paths):
        shutil.copyfile(os.path.join(os.path.realpath(args.testdata), SOURCES[name]), path)
        os.utime(path, (1_000_000_000, 1_000_000_000))  # one time for both: the opening order decides
    written = os.path.join(out_dir, OUTPUT_STEM + ".esp")
    saved = os.path.join(out_dir, "gui-report.txt")

    def steps(window):
        remove_stale(written, written + ".merge.json", saved)
        cli_written, renumbered = expected_from_cli(args.cli, paths, out_dir)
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
        window.save_report(report, saved)
        # With the box under the report saying where the report went.
        geometry = window.display.window_geometry(report)
        window.display.wait_settled("the report window after saving", geometry)
        window.display.save(os.path.join(out_dir, "report-window.png"), *geometry)
        window.close_report(report)
        if read(written) != read(cli_written):
            raise TestFailure(f"{written} is not the file torvex-cli writes for the same files ({cli_written})")
        if read(written + ".merge.json") != read(cli_written + ".merge.json"):
            raise TestFailure(f"the merge map beside {written} is not the one torvex-cli writes")
        check_report(read(saved).decode("utf-8", errors="replace"), program.typed_path(written), renumbered)
        return renumbered

    status, renumbered = run_in_window(program, out_dir, os.path.join(out_dir, "many-files-failure.png"), steps,
                                       ManyFilesWindow)
    if status != 0:
        return status
    print(f"many files by mouse: {written}, its map and {saved} ({len(renumbered)} objects renumbered)")
    print(f"screenshot: {os.path.join(out_dir, 'report-window.png')}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
