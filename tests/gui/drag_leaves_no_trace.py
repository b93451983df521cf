#!/usr/bin/env python3
"""torvex.exe under Wine on a real X server: a drag from the file browser leaves no trace on the
window. A group is dragged onto the merge list and dropped, and a record is dragged over the merge
list and back and released on the file browser, where nothing takes it. While the node's text
follows the mouse over the merge list the file browser, and once it has gone every pixel above the
status line, must look exactly as when the dragged row is selected by clicks.

The drag image is told on the screen by what it covers: a small box around the mouse that shows
something else than it showed before the drag. A failure leaves screenshots of both looks in the
output folder."""

import argparse
import os
import sys

from merge_by_mouse import CLIENT_SIZE, FILE_BROWSER, MERGE_LIST, STATUS_BAR, WineProgram, centre, run_in_window
from merged_file import read_groups
from xdisplay import TestFailure, wait_for

FILE = "OOArena.esp"
GROUP = "SCPT-Group"  # dropped on the merge list; then opened, and one of its records dragged
RECORD_ROW = 2  # of the group's records: one with a long editor ID, so that a cut is plain
ABOVE_STATUS = (0, 0, CLIENT_SIZE[0], STATUS_BAR[1])
RELEASE_ON_FILE_BROWSER = (FILE_BROWSER[0] + 120, FILE_BROWSER[1] + FILE_BROWSER[3] - 40)  # below its rows


def around(point):
    """The box about the mouse that the drag image covers wherever it is held."""
    return (point[0] - 8, point[1] - 3, 16, 6)


def save(image, path):
    with open(path, "wb") as out:
        out.write(b"P6\n%d %d\n255\n" % (image.width, image.height) + image.pixels)


def differing_rows(first, second):
    return [y for y in range(first.height) if first.row(y) != second.row(y)]


class DragCheck:
    def __init__(self, window, out_dir):
        self.window, self.out_dir = window, out_dir

    def image_shown(self, point, before):
        """Waits, with the button held, until the drag image covers the point; returns the window's
        look then."""
        self.window.wait_changed(f"the drag image at {point}", around(point), before, timeout=5)
        return self.window.look(ABOVE_STATUS)

    def drag_and_compare(self, what, row, level, over, release, after_release):
        """Drags the node on row from the file browser over the merge list at over, then to release
        and lets go; after_release waits for what the release must do. Then the same row is
        selected by clicks and both looks of the window are compared with that; returns what differs."""
        window = self.window
        untouched = {point: window.look(around(point)) for point in (over, release)}
        stops = [(over, lambda: self.image_shown(over, untouched[over]))]
        if release != over:
            stops.append((release, None))
        during = window.drag(window.row_point(FILE_BROWSER, row, level), *stops)[0]
        after_release()
        wait_for(f"the drag image leaving {release} after {what}",
                 lambda: window.look(around(release)) == untouched[release], timeout=5)
        after = window.wait_settled(f"the window after {what}", ABOVE_STATUS)
        clicked = self.selected_by_click(row, level, release)
        differences = []
        # While the mouse is held over the merge list, the image itself covers part of it.
        for when, where, seen, expected in (
                ("while the image was over the merge list", "the file browser", during.region(*FILE_BROWSER),
                 clicked.region(*FILE_BROWSER)),
                ("after the release", "the window", after, clicked)):
            if seen != expected:
                stem = os.path.join(self.out_dir, "drag-" + what.replace(" ", "-"))
                slug = when.split()[0]
                save(seen, f"{stem}-{slug}-dragged.ppm")
                save(expected, f"{stem}-{slug}-clicked.ppm")
                rows = differing_rows(seen, expected)
                differences.append(f"{what}: {when}, {where} is not as with the same row selected by a click: "
                                   f"its pixel rows {rows[0]} to {rows[-1]} differ (see {stem}-{slug}-*.ppm)")
        return differences

    def selected_by_click(self, row, level, rest):
        """Selects the file node and then the row with clicks, puts the mouse where the drag left it,
        and returns the window's look once it stops changing."""
        window = self.window
        for target, target_level in ((0, 0), (row, level)):
            before = window.look(FILE_BROWSER)
            window.click(*window.row_point(FILE_BROWSER, target, target_level))
            window.wait_changed(f"the file browser after a click on row {target}", FILE_BROWSER, before, timeout=5)
        window.display.move(*window.point(*rest))
        return window.wait_settled("the window after the clicks", ABOVE_STATUS)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--torvex", required=True, help="torvex.exe")
    parser.add_argument("--wine", required=True)
    parser.add_argument("--wine-prefix", required=True, help="Wine's prefix for it (made if missing)")
    parser.add_argument("--cli", required=True, help="torvex-cli, to list the file's groups")
    parser.add_argument("--testdata", required=True, help="folder of the Oblivion plugins")
    parser.add_argument("--out", required=True, help="folder for screenshots and the log")
    args = parser.parse_args()

    out_dir = os.path.abspath(args.out)
    path = os.path.realpath(os.path.join(args.testdata, FILE))

    def steps(window):
        groups = list(read_groups(args.cli, path).items())
        group_row = 1 + [text for text, _ in groups].index(GROUP)
        records = groups[group_row - 1][1]
        window.open_file(path)
        window.measure_rows()
        window.wait_rows("the file node", FILE_BROWSER, 1)
        window.expand(FILE_BROWSER, 0, 0, 1 + len(groups), "the file node")
        check = DragCheck(window, out_dir)
        over = centre(MERGE_LIST)
        differences = check.drag_and_compare(
            "a group dropped on the merge list", group_row, 1, over, over,
            lambda: window.wait_rows("the merge list after the drop", MERGE_LIST, 1))
        window.expand(FILE_BROWSER, group_row, 1, 1 + len(groups) + len(records), GROUP)
        differences += check.drag_and_compare("a record released on the file browser", group_row + 1 + RECORD_ROW,
                                              2, over, RELEASE_ON_FILE_BROWSER, lambda: None)
        if differences:
            raise TestFailure("\n  ".join(["the drag left traces:"] + differences))

    program = WineProgram(args.wine, args.torvex, args.wine_prefix)
    status, _ = run_in_window(program, out_dir, os.path.join(out_dir, "drag-failure.png"), steps)
    if status == 0:
        print("dragged rows look as rows selected by a click, during and after the drag")
    return status


if __name__ == "__main__":
    sys.exit(main())
