"""A private X server for driving a program as a person does: xdotool is the mouse and the
keyboard, ImageMagick's import the eyes. Nothing here knows about Torvex."""

import collections
import os
import select
import subprocess
import time


class TestFailure(Exception):
    """What the person would have noticed: the message says what did not appear."""


def stop_process(process):
    """Ends process if it still runs: politely first, then for good."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def wait_for(what, probe, timeout=30.0, interval=0.05):
    """Polls probe until it returns something true and returns that; fails after timeout seconds.
    The default is long enough for a window drawn slowly beside other tests on a loaded machine."""
    end = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > end:
            raise TestFailure(f"{what} did not happen within {timeout:g} s")
        time.sleep(interval)


class Image:
    """Pixels of a screen region, three bytes a pixel, rows top to bottom."""

    def __init__(self, width, height, pixels):
        self.width, self.height, self.pixels = width, height, pixels

    def pixel(self, x, y):
        start = (y * self.width + x) * 3
        return self.pixels[start:start + 3]

    def commonest_pixel(self):
        samples = (self.pixels[i:i + 3] for i in range(0, len(self.pixels), 3 * 7))
        return collections.Counter(samples).most_common(1)[0][0]

    def row(self, y, left=0, right=None):
        right = self.width if right is None else right
        return self.pixels[(y * self.width + left) * 3:(y * self.width + right) * 3]

    def region(self, x, y, width, height):
        rows = b"".join(self.row(y + i, x, x + width) for i in range(height))
        return Image(width, height, rows)

    def dark_pixels(self):
        """How many pixels are near black: the ink of text, which a blinking caret barely moves."""
        p = self.pixels
        return sum(1 for i in range(0, len(p) - 2, 3) if p[i] < 96 and p[i + 1] < 96 and p[i + 2] < 96)

    def __eq__(self, other):
        return (self.width, self.height, self.pixels) == (other.width, other.height, other.pixels)


def parse_ppm(data):
    """The binary PPM (P6, 8 bits a channel) that ImageMagick writes."""
    fields, position = [], 0
    while len(fields) < 4:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            position = data.index(b"\n", position)
            continue
        end = position
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[position:end])
        position = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise TestFailure(f"unexpected screenshot format {fields!r}")
    width, height = int(fields[1]), int(fields[2])
    pixels = data[position + 1:position + 1 + width * height * 3]
    return Image(width, height, pixels)


class XDisplay:
    """An Xvfb screen of its own, on a display number the server picks as free."""

    def __init__(self, width=1280, height=1024):
        self.size = (width, height)
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            # -noreset: by default the server starts over when its last client leaves, and a program
            # that connects in that moment is refused (the probe below connects and leaves).
            ["Xvfb", "-displayfd", str(write_end), "-noreset", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            number = self._read_display_number(read_end)
        finally:
            os.close(read_end)
        self.env = dict(os.environ, DISPLAY=f":{number}")
        wait_for("the X server accepting clients", lambda: self._answers(), timeout=10)

    def _read_display_number(self, fd):
        text = b""
        end = time.monotonic() + 10
        while not text.endswith(b"\n"):
            remaining = end - time.monotonic()
            if remaining <= 0 or not select.select([fd], [], [], remaining)[0]:
                self.close()
                raise TestFailure("Xvfb did not report a display number within 10 s")
            chunk = os.read(fd, 16)
            if not chunk:
                self.close()
                raise TestFailure("Xvfb ended before it reported a display number")
            text += chunk
        return int(text)

    def _answers(self):
        return subprocess.run(["xdotool", "getmouselocation"], env=self.env, capture_output=True).returncode == 0

    def close(self):
        stop_process(self.server)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # -- the hands --

    def xdotool(self, *args, timeout=10):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        return result.returncode, result.stdout

    def visible_windows(self, name_pattern="."):
        """Ids of the mapped windows whose title matches name_pattern (an extended regular expression)."""
        code, out = self.xdotool("search", "--onlyvisible", "--name", name_pattern)
        return [int(w) for w in out.split()] if code == 0 else []

    def focused_window(self):
        """Id of the window that has the keyboard focus (0 when none can be told)."""
        code, out = self.xdotool("getwindowfocus", "-f")
        return int(out) if code == 0 and out.strip().isdigit() else 0

    def window_geometry(self, window):
        code, out = self.xdotool("getwindowgeometry", "--shell", window)
        if code != 0:
            raise TestFailure(f"window {window} has gone")
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def move(self, x, y):
        self.xdotool("mousemove", x, y)

    def click(self, x, y):
        self.xdotool("mousemove", x, y, "click", 1)

    def press(self, x, y):
        self.xdotool("mousemove", x, y, "mousedown", 1)

    def release(self):
        self.xdotool("mouseup", 1)

    def type(self, text):
        # At a person's pace: keys sent while Qt's file name completion opens its popup (late in a
        # sanitizer build) were lost, leaving a folder's name that Return went into.
        self.xdotool("type", "--delay", 40, text)

    def key(self, name):
        self.xdotool("key", name)

    # -- the eyes --

    def grab(self, x, y, width, height):
        data = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", "-depth", "8", "ppm:-"],
                              env=self.env, capture_output=True, timeout=10).stdout
        return parse_ppm(data)

    def wait_settled(self, what, box, timeout=10):
        """Waits until a screen region (x, y, width, height) looks the same twice in a row."""
        last = [self.grab(*box)]

        def same_twice():
            now = self.grab(*box)
            steady, last[0] = now == last[0], now
            return steady

        wait_for(f"{what} (settling)", same_twice, timeout, interval=0.1)
        return last[0]

    def save(self, path, x=0, y=0, width=None, height=None):
        width = self.size[0] if width is None else width
        height = self.size[1] if height is None else height
        subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "+repage", path],
                       env=self.env, capture_output=True, timeout=10)
