#!/usr/bin/python3
"""The real program as a player runs it.

Each case starts its own X server (Xvfb), a fresh working folder (assets/ and config/ as in the
repository, or without config/) and the program in it; it drives the program with real X input
(xdotool: key taps, clicks at designed coordinates mapped into the window), reads the picture
back from the X server or from F12 files, and checks the exit status, the sanitizer's silence,
log.app.txt and config/settings.xml.

    tests/e2e/e2e.py --program build/release/source/vornix --case first_run

Adding a case: write a function `case_<name>(game)` below (one per path a player takes; check
what the player would see, not every pixel). ctest registers every such function for the
release and the sanitizer build (tests/e2e/CMakeLists.txt reads the names from this file).
`Game` starts and ends the X server and the program whatever the case does, so a case only
drives and checks; `game.expect_exit(0)` waits for the end and checks the status and that the
sanitizer stayed silent. A case that suits only one build (or needs a tool that may be missing)
raises Skip.

A case never sleeps for a fixed time: after each step it waits for what shows that the program
took it, through the waits of `Game`:

    game.wait_for_line("open")                       # a whole console line (or the log's)
    with game.expect_line("select spot"):            # one more such line than before the step
        game.click(spot)
    game.wait_for_picture("the office", predicate)   # the window's picture once predicate holds
    with game.expect_change("the list", box):        # a designed box of the picture changes
        game.click(button)

Every wait fails with what it waited for after a timeout that only guards against a hang.
"""

import argparse
import contextlib
import os
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import traceback
import zlib
from xml.etree import ElementTree

from PIL import Image, ImageOps, ImageStat
from Xlib import X, display, error, protocol

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DESIGNED_W, DESIGNED_H = 1920, 1080
TITLE = "Vornix v0.11"
SETTINGS = "config/settings.xml"
SKIP = 77  # ctest's skip status for these tests
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")

# Start screen buttons, designed coordinates of their centres.
START_GAME = (960, 525)
SMALL_WINDOW = (855, 630)
FULL_WINDOW = (1065, 630)


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# Waits end with a failure after this long: only a hang may take that long, also on a slow
# machine running a sanitizer build beside other tests.
HANG = 120


def wait_until(what, predicate, timeout=HANG, step=0.1):
    """Polls until predicate() gives something true; returns it, else fails with `what`."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(step)


def window_point(size, point):
    """Where a point of the designed picture lies in a window of `size`, which the designed
    picture fills letterboxed."""
    width, height = size
    scale = min(width / DESIGNED_W, height / DESIGNED_H)
    return (int((width - DESIGNED_W * scale) / 2 + point[0] * scale),
            int((height - DESIGNED_H * scale) / 2 + point[1] * scale))


class Picture:
    """A picture of the window: its pixels as (r, g, b), by window pixel or by designed point."""

    def __init__(self, image):
        self.image = image.convert("RGB")
        self.width, self.height = self.image.size
        self.pixels = self.image.load()

    def pixel(self, x, y):
        return self.pixels[x, y]

    def designed(self, point):
        """The pixel at a point of the designed picture."""
        return self.pixels[window_point((self.width, self.height), point)]

    def samples(self, step=8):
        for y in range(0, self.height, step):
            for x in range(0, self.width, step):
                yield self.pixels[x, y]

    def brightness(self):
        values = [sum(p) / 3 for p in self.samples()]
        return sum(values) / len(values)

    def colours(self):
        return len(set(self.samples()))

    def save(self, path):
        self.image.save(path)

    def differs_from(self, other):
        """Share of sampled pixels that changed clearly (pictures of the same size)."""
        pairs = list(zip(self.samples(), other.samples()))
        changed = sum(1 for a, b in pairs if max(abs(x - y) for x, y in zip(a, b)) > 24)
        return changed / len(pairs)


def region_changed(before, after, box):
    """Share of pixels (every 4th) inside a designed box (x0, y0, x1, y1) that changed clearly."""
    x0, y0, x1, y1 = box
    points = [(x, y) for y in range(y0, y1, 4) for x in range(x0, x1, 4)]
    changed = sum(1 for point in points
                  if max(abs(a - b) for a, b in zip(before.designed(point), after.designed(point))) > 24)
    return changed / len(points)


def png_size(path):
    """Width and height of a complete 8-bit RGB PNG; fails for anything else."""
    try:
        with Image.open(path) as image:
            # 16 bits per colour open as RGB as well: the file's own layout tells them apart.
            check(image.format == "PNG" and image.mode == "RGB" and image.tile[0][3] == "RGB"
                  and not image.info.get("interlace"), path + " is not 8-bit RGB")
            image.load()
            return image.size
    except OSError as failure:  # no PNG, or cut short
        raise Failure("%s: %s" % (path, failure))


class Game:
    """One run of the program under its own X server, in its own working folder."""

    def __init__(self, program, build, workdir):
        self.program, self.build, self.dir = program, build, workdir
        self.xvfb = self.process = None
        self.window = None
        self.env = dict(os.environ)
        # Wine gives a window a frame even without a window manager, and a window opens only as
        # large as fits the screen with its frame: the Windows program's screen has room for the
        # designed picture and that frame.
        self.screen = (2000, 1200) if build == "windows" else (1920, 1080)
        # Where the program writes its log: the folder it runs in, the usual name unless a case
        # made the program take another.
        self.log_path = os.path.join(workdir, "log.app.txt")

    # --- set-up ---------------------------------------------------------------------------

    def prepare_folder(self, with_config=True, settings=None):
        """assets/ linked, config/ copied from the repository (or none), an optional settings file."""
        os.symlink(os.path.join(REPO, "assets"), os.path.join(self.dir, "assets"))
        if with_config:
            shutil.copytree(os.path.join(REPO, "config"), os.path.join(self.dir, "config"),
                            ignore=shutil.ignore_patterns("settings.xml"))
        if settings is not None:
            self.write(SETTINGS, settings)

    def start_display(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.screen,
             "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        self.env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        if self.build in ("asan", "windows"):
            # The program ends with its main thread alone: LeakSanitizer's tracer, which stops
            # every thread at exit, crashed now and then on Mesa's render and cache threads, and
            # so did Wine's process at the Direct3D 9 program's exit (one end in eight).
            self.env.setdefault("LP_NUM_THREADS", "0")
            self.env.setdefault("MESA_SHADER_CACHE_DISABLE", "true")
        # Ready once a client gets in: the program must not find a display that refuses it.
        wait_until("the X server", lambda: self.x_output("getdisplaygeometry"))

    def start(self, command=None, cwd=None, wait_for_window=True, args=()):
        """Starts the program with `args` (or `command`, in `cwd`) in the working folder; waits for
        its window. The Windows program runs under Wine."""
        if self.xvfb is None:
            self.start_display()
        if command is None:
            command = (["wine"] if self.build == "windows" else []) + [self.program, *args]
        self.end_wine()
        self.out = open(os.path.join(self.dir, "stdout.txt"), "wb")
        self.err = open(os.path.join(self.dir, "stderr.txt"), "wb")
        self.log_path = os.path.join(cwd or self.dir, os.path.basename(self.log_path))
        self.process = subprocess.Popen(command, cwd=cwd or self.dir, env=self.env,
                                        stdout=self.out, stderr=self.err, start_new_session=True)
        if wait_for_window:
            self.window = wait_until("the window", self.find_window)
            # Keyboard focus follows the pointer while no window manager runs.
            self.x("mousemove", "--window", self.window, "10", "10")

    def find_window(self):
        check(self.process.poll() is None, "the program ended early:\n" + self.stderr())
        found = self.x_output("search", "--onlyvisible", "--name", "^" + TITLE + "$")
        return found.split()[0] if found else None

    # --- X -----------------------------------------------------------------------------------

    def x(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def x_output(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, timeout=30,
                              capture_output=True, text=True)
        return done.stdout.strip() if done.returncode == 0 else ""

    def title(self):
        return self.x_output("getwindowname", self.window)

    def window_geometry(self):
        values = dict(line.split("=", 1)
                      for line in self.x_output("getwindowgeometry", "--shell", self.window).split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def window_size(self):
        return self.window_geometry()[2:]

    @contextlib.contextmanager
    def x_connection(self):
        """A connection of our own to the X server, closed after use."""
        connection = display.Display(self.env["DISPLAY"])
        try:
            yield connection
        finally:
            connection.close()

    def grab(self):
        """The window's picture as the X server shows it. Fails (an X error) while the window is
        not wholly on the screen or is being made again."""
        with self.x_connection() as d:
            window = d.create_resource_object("window", int(self.window))
            geometry = window.get_geometry()
            image = window.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
            info = d.display.info
            bits = [f.bits_per_pixel for f in info.pixmap_formats if f.depth == image.depth]
            masks = [(v.red_mask, v.green_mask, v.blue_mask) for depth in d.screen().allowed_depths
                     for v in depth.visuals if v.visual_id == image.visual]
            check(bits == [32] and masks == [(0xFF0000, 0xFF00, 0xFF)],
                  "unexpected pixel format: %r bits, masks %r" % (bits, masks))
            layout = "BGRX" if info.image_byte_order == X.LSBFirst else "XRGB"
        return Picture(Image.frombytes("RGB", (geometry.width, geometry.height), image.data,
                                       "raw", layout))

    def tap(self, key, seconds=0.05):
        """Key down, `seconds` later key up, in one client so the length holds."""
        self.x("keydown", key, "sleep", str(seconds), "keyup", key)

    def click(self, designed, button=1):
        """A click (left unless told) at a point of the designed 1920 x 1080 picture, mapped into
        the window."""
        x, y = window_point(self.window_size(), designed)
        # One client for both, so the press lands where the pointer went: the program reads the
        # position of a click from the press itself.
        self.x("mousemove", "--window", self.window, str(x), str(y), "click", str(button))

    def request_close(self):
        """The window manager's close request (WM_DELETE_WINDOW), as a title-bar button sends it."""
        with self.x_connection() as d:
            window = d.create_resource_object("window", int(self.window))
            protocols = d.intern_atom("WM_PROTOCOLS")
            delete = d.intern_atom("WM_DELETE_WINDOW")
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event, event_mask=X.NoEventMask)
            # A round trip, not a flush: a connection that closes while the server is still busy
            # (drawing a large window in software) can be dropped with its unread request, and
            # the close request would never reach the program.
            d.sync()

    def send_signal(self, number):
        self.process.send_signal(number)

    # --- what the program leaves -----------------------------------------------------------

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        os.makedirs(os.path.dirname(self.path(name)) or ".", exist_ok=True)
        with open(self.path(name), "wb") as f:
            f.write(data)

    def log(self):
        # Only a regular file: a case may put a pipe under the usual name, and reading one waits.
        if not os.path.isfile(self.log_path):
            return ""
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stderr(self):
        self.err.flush()
        with open(self.path("stderr.txt"), errors="replace") as f:
            return f.read()

    def stdout(self):
        self.out.flush()
        with open(self.path("stdout.txt"), errors="replace") as f:
            return f.read()

    def lines(self, source="console"):
        """The whole lines the program has written so far to the console (stdout), to stderr or
        to its log ("log": the text after each entry's time and kind column, as written)."""
        if source == "console":
            text = self.stdout()
        elif source == "stderr":
            text = self.stderr()
        elif source == "log":
            text = self.log()
        else:
            raise ValueError(source)
        # A line still being written has no end yet: it is not there.
        return text.replace("\r\n", "\n").split("\n")[:-1]

    def count_lines(self, line, source="console"):
        """How often `line` came, as a whole line; in the log, as the end of an entry's line."""
        if source == "log":
            return sum(1 for text in self.lines(source) if text.endswith(line))
        return self.lines(source).count(line)

    def wait_for_line(self, line, count=1, source="console", timeout=HANG):
        """Waits until `line` has come `count` times (console, stderr or log; see count_lines)."""
        return wait_until("%r #%d on the %s" % (line, count, source),
                          lambda: self.count_lines(line, source) >= count, timeout=timeout)

    @contextlib.contextmanager
    def expect_line(self, line, source="console", timeout=HANG):
        """Around a step: waits after it for one more `line` than there was before it."""
        before = self.count_lines(line, source)
        yield
        self.wait_for_line(line, before + 1, source, timeout)

    def expect_exit(self, status=0, timeout=HANG):
        """Waits for the end; checks the status and that no sanitizer report was printed."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")
        report = [line for line in self.stderr().splitlines()
                  if any(mark in line for mark in SANITIZER_MARKS)]
        check(not report, "sanitizer report:\n" + self.stderr())
        check(code == status, "exit status %d, expected %d\nstderr:\n%s" % (code, status, self.stderr()))

    # --- common steps ------------------------------------------------------------------------

    def wait_for_picture(self, what, predicate, timeout=HANG, settled=False):
        """The window's picture once predicate(picture) holds (and, when `settled`, once it also
        stopped changing: fades and animations are over, as a player would wait for)."""
        previous = [None]

        def grabbed():
            try:
                picture = self.grab()
            except error.XError:  # the window is being made again
                return None
            still = previous[0] is not None and (previous[0].width, previous[0].height) == (
                picture.width, picture.height) and picture.differs_from(previous[0]) < 0.02
            previous[0] = picture
            return picture if predicate(picture) and (still or not settled) else None
        return wait_until(what, grabbed, timeout=timeout, step=0.3)

    def wait_for_change(self, what, before, box, share=0.3, timeout=HANG):
        """The picture once a designed box (x0, y0, x1, y1) differs from `before`'s in at least
        `share` of its pixels."""
        return self.wait_for_picture(what, lambda p: region_changed(before, p, box) >= share,
                                     timeout=timeout)

    @contextlib.contextmanager
    def expect_change(self, what, box, share=0.3, timeout=HANG):
        """Around a step: waits after it until the designed box changed from its picture before
        the step (see wait_for_change)."""
        before = self.grab()
        yield
        self.wait_for_change(what, before, box, share, timeout)

    def start_screen(self):
        """Waits for the start screen, faded in, and returns its picture."""
        # The button's face beside its caption: the caption's glyphs may cover the centre.
        def faded_in(p):
            face = [(START_GAME[0] + dx, START_GAME[1]) for dx in (-90, 0, 90)]
            return p.colours() > 80 and max(min(p.designed(point)) for point in face) > 150
        # Clicks reach a screen once its fade-in is over, which the log says.
        self.wait_for_line(faded_in_line("startscreen"), source="log")
        return self.wait_for_picture("the start screen", faded_in)

    def end_wine(self):
        """Wine's server outlives its programs for a while, still tied to the X server it began
        with; the next case must not meet it."""
        if self.build == "windows":
            subprocess.run(["wineserver", "-k"], env=self.env, timeout=30,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=30)

    def finish(self):
        for proc in (self.process, self.xvfb):
            if proc is not None and proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL) if proc is self.process else proc.kill()
                except ProcessLookupError:
                    pass
                proc.wait()
        self.end_wine()


def settings_lines(data):
    """The settings file's lines with the time of saving left out."""
    lines = data.decode().split("\n")
    return [lines[0], lines[1].split(" saved=")[0]] + lines[2:]


DEFAULT_SETTINGS = ['<?xml version="1.0"?>', "<data", "",
                    '\t<fullscreen value="0"/>', '\t<renderer value="0"/>',
                    '\t<screen_height value="0"/>', '\t<screen_width value="0"/>', "</data>", ""]

# A settings file the program must not touch on paths that do not save.
MARKED_SETTINGS = (b'<?xml version="1.0"?>\n<data saved="01.01.2000 00:00">\n\n'
                   b'\t<fullscreen value="0"/>\n\t<renderer value="0"/>\n'
                   b'\t<screen_height value="0"/>\n\t<screen_width value="0"/>\n</data>\n')


# --- cases ------------------------------------------------------------------------------------

def case_first_run(game):
    """No config folder at all: the window opens at 1920 x 1080, a brief Escape ends the program
    and the settings file appears with the four settings at 0."""
    game.prepare_folder(with_config=False)
    game.start()
    check(game.title() == TITLE, "title " + game.title())
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    game.start_screen()
    game.tap("Escape", 0.012)
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS,
          "settings file:\n" + game.read(SETTINGS).decode())
    # The audio library's complaints (no sound card here) belong in the log, not the terminal.
    # (Wine prints lines of that kind itself.)
    if game.build != "windows":
        check("ALSA lib" not in game.stderr(), "stderr:\n" + game.stderr())


def case_window_sizes(game):
    """Small Window halves the window, Full Window restores it; the settings stay untouched."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    game.start_screen()
    game.click(SMALL_WINDOW)
    wait_until("the small window", lambda: game.window_size() == (960, 540))
    game.start_screen()
    game.click(FULL_WINDOW)
    wait_until("the full window", lambda: game.window_size() == (1920, 1080))
    game.start_screen()
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file changed")
    game.request_close()
    game.expect_exit(0)


def faded_in_line(screen):
    """The log line that says a screen's fade-in is over: from then on it takes input."""
    return 'Screen "%s" faded in.' % screen


def start_new_game(game):
    """Start New Game; returns the office's picture once the fade-in is over."""
    start = game.start_screen()
    with game.expect_line(faded_in_line("game"), source="log"):
        game.click(START_GAME)
    return game.wait_for_picture("the office", lambda p: p.differs_from(start) > 0.3, settled=True)


def wait_for_game_over(game, office):
    game.wait_for_picture("the game-over screen", lambda p: p.brightness() < 0.7 * office.brightness(),
                          settled=True)


def game_over(game):
    office = start_new_game(game)
    game.tap("space")
    wait_for_game_over(game, office)


def case_game_over_escape(game):
    """Start New Game, Space, then a brief Escape on the game-over screen: status 0, the
    settings file untouched."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    game_over(game)
    game.tap("Escape", 0.012)
    game.expect_exit(0)
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file changed")


def case_escape_escape(game):
    """Escape in the game leads to the game-over screen, the second Escape ends the program."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    office = start_new_game(game)
    game.tap("Escape")
    wait_for_game_over(game, office)
    game.tap("Escape")
    game.expect_exit(0)
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file changed")


def case_close_in_game(game):
    """The window's close request in game ends the program normally: settings written."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    game.request_close()
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def case_sigterm_in_game(game):
    """SIGTERM counts as the close request. Windows has no SIGTERM; Ctrl-C in the console the
    program was started from is the request there. The Windows program has no console of its
    own: it is started from one (`start /b` shares start's), and Ctrl-C reaches every program in
    that console (Wine hands SIGINT to each as that console event)."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    if game.build == "windows":
        # start runs a program in the program's folder: this one lies in the working folder.
        program = game.path("vornix.exe")
        shutil.copy(game.program, program)
        game.start(["wine", "start", "/wait", "/b", "/unix", program])
        start_new_game(game)
        os.killpg(game.process.pid, signal.SIGINT)
    else:
        game.start()
        start_new_game(game)
        game.send_signal(signal.SIGTERM)
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def case_screenshot(game):
    """F12 writes the next free screenshot number, a whole 1920 x 1080 picture."""
    game.prepare_folder()
    for number in (1, 2, 3):
        game.write("screenshot_%03d.png" % number, b"")
    game.start()
    game.start_screen()
    game.tap("F12", 0.012)
    game.wait_for_line('Screenshot saved as "screenshot_004.png"', source="log")
    check(png_size(game.path("screenshot_004.png")) == (1920, 1080), "screenshot size")
    check(not os.path.exists(game.path("screenshot_005.png")), "more than one screenshot")
    game.tap("Escape")
    game.expect_exit(0)


def case_no_display(game):
    """Without a display the program says so and ends with a non-zero status, no window unseen."""
    game.prepare_folder()
    game.start_display()
    del game.env["DISPLAY"]
    game.start(wait_for_window=False)
    try:
        code = game.process.wait(timeout=HANG)
    except subprocess.TimeoutExpired:
        raise Failure("the program runs without a display")
    check(code not in (0, -signal.SIGSEGV), "exit status %d" % code)
    # One line, ours: no window system library speaks before it. (Wine's own sound driver has
    # libasound speak on the way, and its media library, asked for the resampler that WASAPI
    # would need, misses GStreamer; those lines are Wine's, not the program's.)
    lines = game.stderr().splitlines()
    if game.build == "windows":
        lines = [line for line in lines if not line.startswith(("ALSA lib", "winegstreamer:"))]
    check(lines == ["Failed to initialize graphics! No render engine available."],
          "stderr:\n" + game.stderr())
    # The log says why, for each renderer that was tried, in the failing call's own words.
    failures = renderer_failures(game)
    tried = {line.split('"')[1] for line in game.lines("log")
             if "SetGraphicsDriver" in line or "Failed to create graphic context with" in line}
    check(tried and set(failures) == tried and all(failures.values()),
          "renderers tried: %r, reasons: %r\nlog:\n%s" % (sorted(tried), failures, game.log()))


def renderer_failures(game):
    """What the log says of each renderer that did not open: {name: the reason given}."""
    import re
    failures = {}
    for line in game.lines("log"):
        found = re.search(r'"([^"]+)" did not open: (.*)$', line)
        if found:
            failures[found.group(1)] = found.group(2)
    return failures


def case_run_script(game):
    """The README's run command starts the program it builds; a close request ends it with 0.
    It runs in the repository itself, so the files the program writes there are put back."""
    if game.build != "release":
        raise Skip("the run command starts the release build")
    kept = {}
    for name in (SETTINGS, "log.app.txt"):
        path = os.path.join(REPO, name)
        kept[path] = open(path, "rb").read() if os.path.exists(path) else None
    try:
        game.start([os.path.join(REPO, "scripts", "run")], cwd=REPO)
        game.start_screen()
        game.request_close()
        game.expect_exit(0)
    finally:
        for path, data in kept.items():
            if data is None:
                if os.path.exists(path):
                    os.remove(path)
            else:
                with open(path, "wb") as f:
                    f.write(data)


# The in-game screen, designed coordinates. The new game is the same on every run (nothing is
# seeded): its free building spots that take a computer (3,000 each; the game starts with
# 19,000), given by a point on the spot's boxes or, where no boxes are drawn, whose map cell lies
# one row above the spot's cell.
EMPLOYEES_BUTTON = (1800, 17)
APPLICANTS_BUTTON = (1610, 17)
EMPLOYEES_LIST = (1740, 50, 1910, 290)
APPLICANTS_LIST = (1550, 50, 1720, 285)
FIRST_LIST_ENTRY = (1635, 60)       # first entry of the applicants list
DATASHEET = (800, 120, 1120, 420)
DATASHEET_FACTS = (870, 160, 1010, 230)  # hired on, wage, working hours, device, production
HIRE_OR_DISMISS = (958, 414)
SHIFT_BUTTON = [(830 + 85 * i, 374) for i in range(4)]
DEVICE_LIST = (800, 125, 1120, 330)
FIRST_DEVICE_ENTRY = (960, 165)     # the computer in a spot's device list
BUY_OR_SELL = (960, 364)
BUY_CAPTION = (880, 356, 1040, 372)
COMPUTER_SPOTS = [(880, 449), (779, 409), (600, 309), (440, 429), (680, 669), (1179, 419),
                  (760, 549), (680, 589), (960, 689), (1240, 509)]
OFF_THE_MAP = (1800, 1000)
FIRST_EMPLOYEE_ENTRY = (1825, 60)
THIRD_EMPLOYEE_NAME = (1772, 109, 1890, 126)
DATASHEET_WAGE = (870, 177, 1010, 191)
DATASHEET_WORKING = (870, 193, 950, 206)
DATASHEET_DEVICE = (870, 207, 980, 221)
# Beside the first starting desk's screen, where the debug overlay of its worker shows.
WORKER_OVERLAY = (655, 295, 730, 345)
# A purchase blocks the cells the device stands on: the map says so once, in the same update.
BOUGHT = "map: walkability changed"


def open_applicants(game):
    """The applicants list, opened from its button; its picture once settled."""
    with game.expect_change("the applicants list", APPLICANTS_LIST):
        game.click(APPLICANTS_BUTTON)
    return game.wait_for_picture("the applicants list", lambda p: True, settled=True)


def choose_computer(game, spot):
    """A free spot selected and the computer chosen in its device list: the buy button offers it.

    Each click waits for what it does before the next one: the program reads a click's place
    when it handles it, and a list that is not there yet takes no click."""
    with game.expect_line("select spot"):
        with game.expect_change("the device list", DEVICE_LIST):
            game.click(spot)
    # The list's entries come in after it: settled, it shows them.
    game.wait_for_picture("the device list's entries", lambda p: True, settled=True)
    with game.expect_change("the buy button's caption", BUY_CAPTION, share=0.05):
        game.click(FIRST_DEVICE_ENTRY)


def buy_computer(game, spot):
    """A computer bought on a free spot; returns once its sheet has closed (the update that
    buys closes it, a later frame shows that)."""
    choose_computer(game, spot)
    with game.expect_line(BOUGHT), game.expect_change("the device list to close", DEVICE_LIST):
        game.click(BUY_OR_SELL)


def sell_device(game, point, sold):
    """The device at a point of the map selected and sold (`sold` is its console line); returns
    once its sheet has closed."""
    with game.expect_line("select item"), game.expect_change("the device's sheet", DEVICE_LIST):
        game.click(point)
    with game.expect_line(sold), game.expect_change("the device's sheet to close", DEVICE_LIST):
        game.click(BUY_OR_SELL)


def shift_chosen(picture, shift):
    """The shift's button is green: the face left of its caption."""
    r, g, b = picture.designed((SHIFT_BUTTON[shift][0] - 32, SHIFT_BUTTON[shift][1]))
    return g > r + 30 and g > b + 30


def money_text(value):
    """The HUD's money as it reads: thousands split by a point, the sign of the currency after."""
    return "{:,}$".format(value).replace(",", ".")


def worker_overlay_lit(picture):
    """Pixels of the debug overlay's light text beside the first starting desk's screen, where a
    worker sits: nothing there is as light without it (the floor, boxes and desk are darker)."""
    x0, y0, x1, y1 = WORKER_OVERLAY
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if min(picture.designed((x, y))) >= 235)


def case_play_loop(game):
    """The play loop with real clicks, each effect read off the screen: the employees block
    opens; Tab shows the debug overlay of the employee whose datasheet is open beside the desk
    where that person works, and hides it again; an applicant's datasheet opens from the list,
    the applicant is hired ("Applicants(9)" becomes "Applicants(8)", the name appears in the
    employees list), given each shift the datasheet offers and dismissed (the money falls by
    the wage the datasheet showed); a spot sells a computer (the money falls by its price) and
    the bought one is sold again; buying on every computer spot takes the money below zero and
    ends on the game-over screen, whose Escape ends the program at once (no settings written).

    Each click waits for what it does before the next one: the program reads a click's place
    when it handles it, updates later, so a pointer already gone elsewhere would take it along."""
    import re
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    office = start_new_game(game)
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, r"Applicants ?\(9\)")
    wait_for_text(game, "the money", MONEY_SLOT, re_escape(money_text(19000)), digits=True)

    # The first starting employee works from the new game's first hour at the first desk.
    with game.expect_line("open"):
        game.click(EMPLOYEES_BUTTON)
    employees = game.wait_for_picture("the employees list", lambda p: True, settled=True)
    with game.expect_change("the employee's datasheet", DATASHEET):
        game.click(FIRST_EMPLOYEE_ENTRY)
    rest_mouse(game)
    check(worker_overlay_lit(game.grab()) == 0, "light text beside the desk before Tab")
    game.tap("Tab")
    game.wait_for_picture("the debug overlay beside the worker",
                          lambda p: worker_overlay_lit(p) >= 40)
    game.tap("Tab")
    game.wait_for_picture("the debug overlay gone", lambda p: worker_overlay_lit(p) == 0)
    with game.expect_change("the datasheet to close", DATASHEET):
        game.click(OFF_THE_MAP, button=3)
    game.click(OFF_THE_MAP, button=3)
    game.wait_for_change("the employees list to close", employees, EMPLOYEES_LIST)

    applicants = open_applicants(game)
    game.click(FIRST_LIST_ENTRY)
    game.wait_for_change("the applicant's datasheet", applicants, DATASHEET)
    rest_mouse(game)
    wait_for_text(game, "the applicant's name", NAME_ON_DATASHEET, re_escape(FIRST_APPLICANT))
    with game.expect_change("the hired person's facts", DATASHEET_FACTS, share=0.05):
        game.click(HIRE_OR_DISMISS)
    rest_mouse(game)
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, r"Applicants ?\(8\)")
    # The hired person joins the employees list after the two starting ones.
    with game.expect_line("open"):
        game.click(EMPLOYEES_BUTTON)
    rest_mouse(game)
    wait_for_text(game, "the hired person in the employees list", THIRD_EMPLOYEE_NAME,
                  re_escape(FIRST_APPLICANT))
    wage = int(re.match(r"\d+", wait_for_text(game, "the wage", DATASHEET_WAGE,
                                               r"\d+ ?\$ ?/ ?day")).group())
    # This person works no night shift (the third button is disabled): nothing to see there.
    for shift in (0, 1, 3):
        game.click(SHIFT_BUTTON[shift])
        game.wait_for_picture("shift %d chosen" % (shift + 1), lambda p: shift_chosen(p, shift))
    # The wage is paid when the person leaves.
    with game.expect_change("the dismissed person's facts", DATASHEET_FACTS, share=0.05):
        game.click(HIRE_OR_DISMISS)
    rest_mouse(game)
    money = 19000 - wage
    wait_for_text(game, "the money after the dismissal", MONEY_SLOT, re_escape(money_text(money)),
                  digits=True)
    with game.expect_change("the datasheet to close", DATASHEET):
        game.click(OFF_THE_MAP, button=3)
    with game.expect_change("the applicants list to close", APPLICANTS_LIST):
        game.click(OFF_THE_MAP, button=3)

    # The computer just bought stands on the first spot: select it and sell it, then buy again.
    buy_computer(game, COMPUTER_SPOTS[0])
    rest_mouse(game)
    wait_for_text(game, "the money after the purchase", MONEY_SLOT,
                  re_escape(money_text(money - 3000)), digits=True)
    sell_device(game, COMPUTER_SPOTS[0], "device sold: Computer#1")
    # 19,000 less seven computers (one sold back for less than 2,000) is below zero: the seventh
    # ends the game. Each spot before it is still selected, so the game was not over yet.
    for spot in COMPUTER_SPOTS[:6]:
        buy_computer(game, spot)
    wait_for_game_over(game, office)
    check(game.count_lines("select spot") == 7, "spots selected:\n" + game.stdout())
    # On the game-over screen one Escape ends the program without writing the settings; on the
    # in-game screen it would only fade to the game-over screen.
    game.tap("Escape", 0.012)
    game.expect_exit(0)
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file written: not the game-over path")


FIRST_EMPLOYEE_HOURS = (1772, 54, 1870, 66)  # "working: 19 - 4" under the name


def case_night_shift(game):
    """The first starting employee works the night shift "19 - 4", as the employees list and
    the datasheet both say. (Who is at work at which hour follows the world clock, whose pace
    here depends on the machine; the unit tests of the person's shift rule check the hours.)"""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    with game.expect_line("open"):
        game.click(EMPLOYEES_BUTTON)
    rest_mouse(game)
    wait_for_text(game, "the first employee's hours", FIRST_EMPLOYEE_HOURS, r"working: ?19 ?- ?4")
    with game.expect_change("the employee's datasheet", DATASHEET):
        game.click(FIRST_EMPLOYEE_ENTRY)
    rest_mouse(game)
    wait_for_text(game, "the hours on the datasheet", DATASHEET_WORKING, r"19 ?- ?4")
    leave(game)


# The two starting computers, each by a point whose map cell lies one row above a cell of the
# desk (the in-game screen looks one row lower), and the HUD clock's figures.
STARTING_COMPUTERS = [(640, 370), (400, 530)]
HUD_CLOCK = (620, 8, 700, 34)


def clock_readings(game, count, timeout=180):
    """Waits until the HUD clock's reading has changed `count` times, so that at least `count`
    world minutes have gone by."""
    x0, y0, x1, y1 = HUD_CLOCK

    def figures(picture):
        return [picture.designed((x, y)) for y in range(y0, y1) for x in range(x0, x1)]

    seen, last = 0, None
    end = time.monotonic() + timeout
    while seen < count:
        check(time.monotonic() < end, "the clock showed only %d readings" % seen)
        now = figures(game.grab())
        if last is not None and any(max(abs(a - b) for a, b in zip(p, q)) > 24
                                    for p, q in zip(now, last)):
            seen += 1
        last = now


def case_sold_desks_make_no_points(game):
    """Both starting computers sold while their workers sit at them: once the second is sold, no
    "create production" line follows in the next world hour (there is no desk left to work at)."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    wait_until("the first production points", lambda: "create production" in game.stdout(),
               timeout=120)
    for number, desk in enumerate(STARTING_COMPUTERS):
        game.click(OFF_THE_MAP)
        game.click(desk)
        wait_until("desk #%d selected" % (number + 1),
                   lambda: game.stdout().split("\n").count("select item") > number)
        game.click(BUY_OR_SELL)
        wait_until("desk #%d sold" % (number + 1),
                   lambda: game.stdout().count("device sold: Computer#1") > number)
    clock_readings(game, 60)
    after_sale = game.stdout().rsplit("device sold: Computer#1", 1)[1]
    check("create production" not in after_sale, "points made after the sale:\n" + after_sale)
    game.request_close()
    game.expect_exit(0)


# --- reading what the player sees -------------------------------------------------------------
# Texts are read off the window's picture with Tesseract (Debian's tesseract-ocr with its English
# data); pictures are compared with the sprites the resource files name.

def window_box(picture, box):
    """A designed box (x0, y0, x1, y1) in the window's pixels, and the window's scale."""
    scale = min(picture.width / DESIGNED_W, picture.height / DESIGNED_H)
    ox, oy = (picture.width - DESIGNED_W * scale) / 2, (picture.height - DESIGNED_H * scale) / 2
    return (int(ox + box[0] * scale), int(oy + box[1] * scale),
            min(picture.width, int(ox + box[2] * scale + 0.999)),
            min(picture.height, int(oy + box[3] * scale + 0.999))), scale


def read_text(game, picture, box, digits=False):
    """The text Tesseract reads in a designed box of the picture: the region in grey, scaled up
    (bilinear) to about three times the designed size, dark on light, with a margin."""
    if shutil.which("tesseract") is None:
        raise Skip("tesseract is missing: scripts/setup-deps installs it")
    (x0, y0, x1, y1), scale = window_box(picture, box)
    grey = picture.image.crop((x0, y0, x1, y1)).convert("L", (1 / 3, 1 / 3, 1 / 3, 0))
    if ImageStat.Stat(grey).mean[0] < 128:
        grey = ImageOps.invert(grey)
    factor = max(1, round(3 / scale))
    grey = grey.resize((grey.width * factor, grey.height * factor), Image.Resampling.BILINEAR)
    path = game.path("ocr.png")
    ImageOps.expand(grey, border=12, fill=255).save(path)
    command = ["tesseract", path, "stdout", "-l", "eng", "--psm", "7"]
    if digits:
        command += ["-c", "tessedit_char_whitelist=0123456789.:$"]
    # One thread: several cases read at once on a busy machine.
    done = subprocess.run(command, capture_output=True, text=True, timeout=60,
                          env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return " ".join(done.stdout.split())


def wait_for_text(game, what, box, expected, digits=False, timeout=HANG):
    """Waits until the text read in the box matches the regular expression `expected`; returns
    it. The message of a timeout says what was read last."""
    import re
    seen = [""]

    def reads(picture):
        seen[0] = read_text(game, picture, box, digits)
        return re.fullmatch(expected, seen[0]) is not None
    try:
        game.wait_for_picture(what, reads, timeout=timeout)
    except Failure:
        raise Failure("%s: read %r, expected %r" % (what, seen[0], expected))
    return seen[0]


def read_png(png):
    """A picture of the repository as (r, g, b, a) pixels: the picture and its pixel access."""
    with Image.open(os.path.join(REPO, png)) as image:
        rgba = image.convert("RGBA")
    return rgba, rgba.load()


def sprite(png, box=None):
    """The opaque pixels of a picture (or of a box x, y, w, h of a sprite sheet) as
    {(x, y): (r, g, b)}."""
    image, pixels = read_png(png)
    x0, y0, w, h = box or (0, 0) + image.size
    return {(x, y): pixels[x0 + x, y0 + y][:3] for y in range(h) for x in range(w)
            if pixels[x0 + x, y0 + y][3] == 255}


def png_height(png):
    with Image.open(os.path.join(REPO, png)) as image:
        return image.height


def sheet_sprite(xml, name):
    """A sprite of a sprite pack in a resource file, by name."""
    import re
    text = open(os.path.join(REPO, xml)).read()
    url = re.search(r'<spritepack [^>]*url="([^"]+)"', text).group(1)
    found = re.search(r'<sprite name="%s" x="(\d+)" y="(\d+)" w="(\d+)" h="(\d+)"' % name, text)
    return sprite(url, tuple(int(v) for v in found.groups()))


def sprite_match(picture, pixels, at, reach=0, step=3):
    """The best share of a sprite's opaque pixels (every `step`th) that the picture (1:1 with the
    designed picture) shows unchanged with the sprite's top left at `at` moved by up to `reach`
    designed pixels; and where."""
    sample = [item for i, item in enumerate(sorted(pixels.items())) if i % step == 0]
    best = (0.0, at)
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            hits = 0
            for (x, y), colour in sample:
                px, py = at[0] + dx + x, at[1] + dy + y
                if 0 <= px < picture.width and 0 <= py < picture.height:
                    shown = picture.pixel(px, py)
                    hits += max(abs(a - b) for a, b in zip(shown, colour)) <= 12
            best = max(best, (hits / len(sample), (at[0] + dx, at[1] + dy)))
    return best


# The starting office's figures: the money the game starts with, the applicants' button and the
# first applicant, and the list price of a computer.
START_MONEY = r"19\.000\$"
MONEY_SLOT = (900, 8, 1030, 33)
CLOCK_SLOT = (624, 10, 690, 31)
APPLICANTS_CAPTION = (1555, 4, 1670, 30)
FIRST_NAME_IN_LIST = (1582, 41, 1700, 58)
NAME_ON_DATASHEET = (788, 124, 1040, 146)
SPOT_SHEET_PRICE = (880, 281, 1000, 299)
FIRST_APPLICANT = "Kerem Korol"
LIST_AVATAR = (1550, 42)            # the first list entry's small avatar, top left
SHEET_AVATAR = (1063, 129)          # the datasheet's avatar
# The first computer spot: the bottom left corner of a pile of its boxes (whichever of the box
# pictures), and where a bought computer's desk stands.
SPOT_BOXES = ["assets/gfx/item_item_boxes%d_%s_1x1.png" % (kind, side) for kind in (1, 2)
              for side in ("up", "down", "left", "right")]
SPOT_BOXES_FOOT = (841, 512)
# The spot lets a desk face down or up (the game draws which): both pictures stand on its cells.
SPOT_DESKS = ["assets/gfx/item_desk_computer_%s_%s_2x1.png" % (state, view)
              for state in ("off", "on") for view in ("down", "up")]
SPOT_DESK_AT = (801, 359)
FLOOR = (990, 560, 1150, 608)       # bare floor, away from every route
# The first applicant's look: the resource file with the avatars and the sprites' base name.
FIRST_APPLICANT_LOOK = ("assets/gfx/man3/man3.xml", "unit_grpMan3")


def sized_settings(width, height):
    """The marked settings file with a window size."""
    return MARKED_SETTINGS.replace(b'screen_height value="0"', b'screen_height value="%d"' % height).replace(
        b'screen_width value="0"', b'screen_width value="%d"' % width)


def rest_mouse(game):
    """The pointer off the map's and the sheets' texts (its cursor would cover them)."""
    _, _, w, h = game.window_geometry()
    game.x("mousemove", "--window", game.window, str(w - 2), str(h - 2))


def leave(game):
    """Escape to the game-over screen, Escape again to end: status 0."""
    game.click(OFF_THE_MAP, button=3)
    office = game.grab()
    game.tap("Escape")
    wait_for_game_over(game, office)
    game.tap("Escape")
    game.expect_exit(0)


def similar(text, expected):
    import difflib
    return difflib.SequenceMatcher(None, text, expected).ratio()


def read_the_office(game, width, exact):
    """What a player reads in the new office at a window width: the money, the clock, the
    applicants button, the first applicant's name in the list and on the datasheet, and a
    computer's price on a free spot's sheet. The new game is the same on every run, so are its
    names. Half size leaves text about 6 px tall: a human reads it, Tesseract mistakes a letter
    or two, so there a reading close to the text counts (`exact` false: two thirds of it in
    order, as difflib measures: "Kerem Korel" for "Kerem Korol", "Appicenist)" for
    "Applicants(9)"; the money reads "19.0008")."""
    height = width * 9 // 16
    game.prepare_folder(settings=sized_settings(width, height))
    game.start()
    check(game.window_size() == (width, height), "window %r" % (game.window_size(),))
    start_new_game(game)

    def reads(what, box, expected, pattern=None, digits=False):
        if exact:
            return wait_for_text(game, what, box, pattern or re_escape(expected), digits)
        seen = [""]

        def close(picture):
            seen[0] = read_text(game, picture, box, digits)
            return similar(seen[0], expected) >= 0.65
        try:
            game.wait_for_picture(what, close)
        except Failure:
            raise Failure("%s: read %r, expected about %r" % (what, seen[0], expected))
        return seen[0]

    reads("the money", MONEY_SLOT, "19.000$", START_MONEY, digits=True)
    wait_for_text(game, "the clock", CLOCK_SLOT, r"([01]\d|2[0-3]):[0-5]\d", digits=True)
    reads("the applicants button", APPLICANTS_CAPTION, "Applicants(9)", r"Applicants ?\(9\)")
    open_applicants(game)
    rest_mouse(game)
    reads("the first applicant in the list", FIRST_NAME_IN_LIST, FIRST_APPLICANT)
    with game.expect_change("the applicant's datasheet", DATASHEET):
        game.click(FIRST_LIST_ENTRY)
    rest_mouse(game)
    reads("the name on the datasheet", NAME_ON_DATASHEET, FIRST_APPLICANT)
    with game.expect_change("the datasheet to close", DATASHEET):
        game.click(OFF_THE_MAP, button=3)
    choose_computer(game, COMPUTER_SPOTS[0])
    rest_mouse(game)
    reads("a computer's price", SPOT_SHEET_PRICE, "3.000 $", r"3\.000 ?\$")
    leave(game)


def re_escape(text):
    import re
    return re.escape(text)


def case_reads_the_office(game):
    read_the_office(game, 1920, exact=True)


def case_reads_the_office_in_a_small_window(game):
    read_the_office(game, 960, exact=False)


def case_avatars(game):
    """The first applicant's avatar shows in the list and, larger, on the datasheet."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    xml, base = FIRST_APPLICANT_LOOK
    small, large = sheet_sprite(xml, base + "_avatar_small"), sheet_sprite(xml, base + "_avatar")
    open_applicants(game)
    rest_mouse(game)
    shown = [0]

    def shows(avatar, at):
        def check_picture(picture):
            shown[0] = sprite_match(picture, avatar, at, reach=1)[0]
            return shown[0] >= 0.95
        return check_picture
    try:
        game.wait_for_picture("the avatar in the list", shows(small, LIST_AVATAR))
        game.click(FIRST_LIST_ENTRY)
        rest_mouse(game)
        game.wait_for_picture("the avatar on the datasheet", shows(large, SHEET_AVATAR))
    except Failure as failure:
        raise Failure("%s (%.0f %% of the avatar shown)" % (failure, 100 * shown[0]))
    leave(game)


def case_desk_and_boxes(game):
    """A computer bought on a free spot stands there in place of the spot's boxes; sold, the
    boxes are back."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    boxes = [(sprite(name), png_height(name)) for name in SPOT_BOXES]
    desks = [sprite(name) for name in SPOT_DESKS]

    shown = {}

    def shows_boxes(p):
        x, bottom = SPOT_BOXES_FOOT
        shown["boxes"] = max(sprite_match(p, pile, (x, bottom - height))[0] for pile, height in boxes)
        return shown["boxes"] >= 0.9

    def shows_desk(p):
        shown["desk"] = max(sprite_match(p, desk, SPOT_DESK_AT)[0] for desk in desks)
        return shown["desk"] >= 0.8

    def waits(what, predicate):
        try:
            game.wait_for_picture(what, predicate)
        except Failure as failure:
            raise Failure("%s (shown: %r)" % (failure, shown))
    waits("the boxes on the free spot", shows_boxes)
    spot = COMPUTER_SPOTS[0]
    buy_computer(game, spot)
    rest_mouse(game)
    waits("the desk on its spot", lambda p: shows_desk(p) and not shows_boxes(p))
    game.click(OFF_THE_MAP)
    sell_device(game, spot, "device sold: Computer#1")
    rest_mouse(game)
    waits("the boxes back on the spot", lambda p: shows_boxes(p) and not shows_desk(p))
    leave(game)


# A free computer spot's device list: its rows from the top, the list pictures they show (the
# whole downward picture of each switched-off desk, shrunk into the row's 30 x 30 square), and
# where the first row's square begins.
SPOT_DEVICES = ["computer", "soundpult", "lightbox"]
DEVICE_ROW_SQUARE = (812, 150)
DEVICE_ROW_HEIGHT = 34
# The two starting desks' monitors, above their desks' cells (on boxes' cells the old lookup
# took).
STARTING_DESK_SCREENS = [(640, 300), (385, 490)]


def shrunk_sprite(png, side):
    """A picture shrunk whole into a side x side square, centred, each pixel the average of the
    picture's pixels under it: {(x, y): (r, g, b)} of the mostly opaque ones."""
    image, pixels = read_png(png)
    width, height = image.size
    w = side if width >= height else width * side // height
    h = side if height >= width else height * side // width
    ox, oy = (side - w) // 2, (side - h) // 2
    out = {}
    for y in range(h):
        for x in range(w):
            cells = [pixels[sx, sy] for sy in range(y * height // h, (y + 1) * height // h)
                     for sx in range(x * width // w, (x + 1) * width // w)]
            alpha = sum(c[3] for c in cells)
            if alpha >= 0.9 * 255 * len(cells):
                out[(ox + x, oy + y)] = tuple(sum(c[i] * c[3] for c in cells) / alpha for i in range(3))
    return out


def picture_distance(picture, pixels, at, reach=2):
    """The least mean colour difference between a shrunk picture and the screen (1:1 with the
    designed picture) with the picture's top left at `at` moved by up to `reach` pixels."""
    best = None
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            total = 0
            for (x, y), colour in pixels.items():
                shown = picture.pixel(at[0] + dx + x, at[1] + dy + y)
                total += sum(abs(a - b) for a, b in zip(shown, colour)) / 3
            mean = total / len(pixels)
            best = mean if best is None else min(best, mean)
    return best


def case_device_list_pictures(game):
    """Each row of a free spot's device list shows its own device's picture, whole, in its own
    square: of the list pictures, that row's is the one the square shows."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    pictures = {name: shrunk_sprite("assets/gfx/item_desk_%s_off_down_2x1.png" % name, 30)
                for name in SPOT_DEVICES}
    with game.expect_line("select spot"), game.expect_change("the device list", DEVICE_LIST):
        game.click(COMPUTER_SPOTS[0])
    rest_mouse(game)
    seen = {}

    def rows_show_their_devices(picture):
        for row, name in enumerate(SPOT_DEVICES):
            at = (DEVICE_ROW_SQUARE[0], DEVICE_ROW_SQUARE[1] + row * DEVICE_ROW_HEIGHT)
            seen[name] = {other: round(picture_distance(picture, pixels, at))
                          for other, pixels in pictures.items()}
            if not (seen[name][name] <= 30 and min(seen[name].values()) == seen[name][name]):
                return False
        return True
    try:
        game.wait_for_picture("each row's own picture", rows_show_their_devices)
    except Failure as failure:
        raise Failure("%s (mean colour differences per row: %r)" % (failure, seen))
    leave(game)


def case_buy_caption(game):
    """The buy button names no device until one is chosen in the list open now, also after a
    device was chosen on another spot; then it names that one."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    for spot in COMPUTER_SPOTS[:2]:
        with game.expect_line("select spot"), game.expect_change("the device list", DEVICE_LIST):
            game.click(spot)
        rest_mouse(game)
        # The caption comes with the list: settled, the picture shows both.
        before = game.wait_for_picture("the device list's entries", lambda p: True, settled=True)
        caption = read_text(game, before, BUY_CAPTION)
        check(similar(caption, "buy Computer") < 0.5,
              "the buy button before a choice reads %r" % caption)
        game.click(FIRST_DEVICE_ENTRY)
        rest_mouse(game)
        wait_for_text(game, "the buy button's caption", BUY_CAPTION, "buy Computer")
        with game.expect_change("the device list to close", DEVICE_LIST):
            game.click(OFF_THE_MAP, button=3)
    leave(game)


def case_desk_screen_picks_the_desk(game):
    """Pointing at a starting desk's monitor, drawn over the cells of the boxes behind it,
    selects the desk: its sheet opens with the desk's sell button."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    for number, point in enumerate(STARTING_DESK_SCREENS):
        items, spots = game.count_lines("select item"), game.count_lines("select spot")
        game.click(point)
        wait_until("a selection at %r" % (point,),
                   lambda: game.count_lines("select item") + game.count_lines("select spot")
                   > items + spots)
        check(game.count_lines("select spot") == spots, "desk #%d: a spot selected" % (number + 1))
        rest_mouse(game)
        wait_for_text(game, "desk #%d's sell button" % (number + 1), BUY_CAPTION, "Sell Computer")
        with game.expect_change("the device's sheet to close", DEVICE_LIST):
            game.click(OFF_THE_MAP, button=3)
    leave(game)


def case_floor_without_seams(game):
    """The office's floor at 1280 x 720 is the 1920 x 1080 floor scaled: no seams between the
    tiles, nothing of a neighbouring picture bled in. The floor is read at full size first, then
    the program starts again in the smaller window."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    full = start_new_game(game)
    leave(game)
    game.write(SETTINGS, sized_settings(1280, 720))
    game.start()
    x0, y0, x1, y1 = FLOOR
    off = [0, 0]

    def scaled(p):
        (wx0, wy0, wx1, wy1), scale = window_box(p, FLOOR)
        off[0] = off[1] = 0
        for wy in range(wy0, wy1):
            for wx in range(wx0, wx1):
                # Where the window pixel's middle falls in the full picture, sampled bilinearly.
                fx, fy = (wx + 0.5) / scale - 0.5, (wy + 0.5) / scale - 0.5
                ix, iy = int(fx), int(fy)
                tx, ty = fx - ix, fy - iy
                a, b = full.pixel(ix, iy), full.pixel(ix + 1, iy)
                c, d = full.pixel(ix, iy + 1), full.pixel(ix + 1, iy + 1)
                want = [(a[k] * (1 - tx) + b[k] * tx) * (1 - ty) + (c[k] * (1 - tx) + d[k] * tx) * ty
                        for k in range(3)]
                off[0] += max(abs(w - s) for w, s in zip(want, p.pixel(wx, wy))) > 24
                off[1] += 1
        return off[0] <= off[1] // 200
    start = game.start_screen()
    game.click(START_GAME)
    try:
        game.wait_for_picture("the scaled floor", lambda p: p.differs_from(start) > 0.3 and scaled(p),
                              settled=True)
    except Failure:
        raise Failure("%d of %d floor pixels differ from the full-size floor" % tuple(off))
    leave(game)


# The Windows program's renderer switches: the log lines each start must show. The machine here
# (Wine) offers Direct3D 11 and 9 but, like every current system, no Direct3D 7.
WINDOWS_RENDERERS = {
    "-directx11": ["Manual Override of renderer: DirectX 11",
                   'SetGraphicsDriver "DirectX 11".', 'Initialized graphics with "DirectX 11".'],
    "-directx9": ["Manual Override of renderer: DirectX 9",
                  'SetGraphicsDriver "DirectX 9".', 'Initialized graphics with "DirectX 9".'],
    "-directx7": ["Manual Override of renderer: DirectX 7",
                  '"DirectX 7" not available or incompatible GPU.',
                  "Known renderers: DirectX 11 [OK], DirectX 9 [OK], DirectX 7 [--], OpenGL [OK]",
                  'Switching to "DirectX 11".', 'Initialized graphics with "DirectX 11".'],
    "-opengl": ["Manual Override of renderer: OpenGL",
                'SetGraphicsDriver "OpenGL".', 'Initialized graphics with "OpenGL".'],
}


def windows_renderer(game, switch):
    """The Windows program with a renderer switch: its window opens through the fallback, the
    start screen is drawn, Escape ends the program with 0 and the settings file is written where
    the forward-slash path names it (the save itself turns the slashes round)."""
    if game.build != "windows":
        raise Skip("only the Windows program knows the DirectX switches")
    game.prepare_folder()
    game.start(args=[switch])
    game.start_screen()
    log = game.log()
    for line in WINDOWS_RENDERERS[switch]:
        check(line in log, "log line missing: " + line + "\n" + log)
    game.tap("Escape")
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS))[3:7] == DEFAULT_SETTINGS[3:7],
          "settings file:\n" + game.read(SETTINGS).decode())
    check(not [n for n in os.listdir(game.dir) if "\\" in n], "a file named with a backslash")


def case_windows_directx11(game):
    windows_renderer(game, "-directx11")


def case_windows_directx9(game):
    windows_renderer(game, "-directx9")


def case_windows_directx7(game):
    windows_renderer(game, "-directx7")


def case_windows_opengl(game):
    windows_renderer(game, "-opengl")


def png_bytes(width, height, rows=None):
    """An 8-bit RGB PNG of that size, all black; with `rows` set, only the header and that many
    rows of pixel data (a file that claims the size but stops early)."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    packer = zlib.compressobj(1)
    row = b"\0" * (1 + 3 * width)
    data = b"".join(packer.compress(row) for _ in range(height if rows is None else rows))
    data += packer.flush()
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", data) + chunk(b"IEND", b""))


def vm_peak_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def case_hostile_resources(game):
    """Resource definitions as a hostile modder could write them: twelve sprites naming one
    picture of the largest allowed size and twelve naming a larger one, files including each other
    thirty times on three levels, a sprite pack of 100,000 sprites, eight fonts of 505 to 512 px
    and a person sheet of 1 x 1 pixels. The start screen still appears, every limit is logged
    with the file it refused, and the program stays under 768 MiB."""
    if game.build == "windows":
        raise Skip("reads /proc")
    game.prepare_folder()
    # assets/ as links, but for the replaced person sheet.
    os.remove(game.path("assets"))
    for root, dirs, files in os.walk(os.path.join(REPO, "assets")):
        rel = os.path.relpath(root, REPO)
        os.makedirs(game.path(rel), exist_ok=True)
        for name in files:
            if os.path.join(rel, name) != os.path.join("assets", "gfx", "man1", "man1.png"):
                os.symlink(os.path.join(root, name), game.path(os.path.join(rel, name)))
    game.write("assets/gfx/man1/man1.png", png_bytes(1, 1))
    game.write("mods/large.png", png_bytes(4096, 4096))
    game.write("mods/huge.png", png_bytes(8192, 8192, rows=1))
    entries = []
    for i in range(12):
        entries.append('<sprite name="mod_large%d" url="mods/large.png"/>' % i)
        entries.append('<sprite name="mod_huge%d" url="mods/huge.png"/>' % i)
    for i, size in enumerate(range(505, 513)):
        entries.append('<bitmapfont name="mod_font%d" url="assets/gfx/fonts/selawik/selawk.ttf" '
                       'size="%d"/>' % (i, size))
    entries.append('<spritepack name="mod_many" url="mods/large.png"><children>' +
                   "".join('<s name="m%d" w="8" h="8"/>' % i for i in range(100000)) +
                   "</children></spritepack>")
    entries.append('<file url="mods/a.xml"/>')
    game.write("mods/hostile.xml", ("<resources>%s</resources>" % "".join(entries)).encode())
    for name, child in (("a", "b"), ("b", "c"), ("c", "a")):
        game.write("mods/%s.xml" % name, ("<resources>%s</resources>" %
                                         ('<file url="mods/%s.xml"/>' % child * 30)).encode())
    gui = game.read("config/gui.xml").decode()
    game.write("config/gui.xml", gui.replace("</resources>", '<file url="mods/hostile.xml"/></resources>').encode())

    started = time.monotonic()
    game.start()
    game.start_screen()
    seconds = time.monotonic() - started
    peak = vm_peak_kib(game.process.pid)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    for line in ('TIMAGEFILECACHE: File "mods/huge.png" is 8192 x 8192 pixels: a picture may have '
                 'at most 16777216 pixels and 8192 per side. Not loaded.',
                 'file \'mods/b.xml\' was read earlier in this load. Skipped.',
                 'Sprite pack "mod_many" of "mods/large.png" has more than 4096 sprites',
                 'Font "assets/gfx/fonts/selawik/selawk.ttf" at 512 px: its glyphs take more than',
                 'lie outside its picture "assets/gfx/man1/man1.png" of 1 x 1 pixels.'):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    check(log.count('File "mods/huge.png" is 8192 x 8192') == 1, "the huge picture was read again")
    # The game's own fonts keep their glyphs whatever the large ones took.
    small = [line for line in log.splitlines()
             if " px: its glyphs" in line and " at 50" not in line and " at 51" not in line]
    check(not small, "a small font lost glyphs:\n" + "\n".join(small))
    # The sanitizers' shadow memory and quarantine come on top of what the program itself needs:
    # the figure means something for the optimised program only.
    if game.build != "asan":
        check(peak < 768 * 1024, "peak memory %d KiB" % peak)
    check(log.count("mods/b.xml' was read earlier") == 1, "repeated includes flood the log")
    print("start screen after %.1f s, peak memory %d MiB" % (seconds, peak // 1024))
# --- the Windows program as a Windows player meets it ---------------------------------------

def require_windows(game):
    if game.build != "windows":
        raise Skip("a case of the Windows program")


def visible_window_names(game):
    """The names of the mapped windows on the display (no window manager runs: no frames)."""
    ids = game.x_output("search", "--onlyvisible", "--name", ".*").split()
    names = (game.x_output("getwindowname", window) for window in ids)
    return sorted(name for name in names if name)  # the root window has none


def window_place(game):
    """The window's client area on the screen (Wine shows a window's frame only through a window
    manager, so the X window is the picture): x, y, width, height."""
    info = subprocess.run(["xwininfo", "-id", game.window], env=game.env, check=True,
                          capture_output=True, text=True, timeout=30).stdout
    values = dict(line.strip().split(": ", 1) for line in info.splitlines() if ": " in line)
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def read_whole_text(picture, scale=3):
    """What tesseract reads off a picture, enlarged (a message box's small type)."""
    enlarged = picture.image.resize((picture.width * scale, picture.height * scale),
                                    Image.Resampling.NEAREST)
    with tempfile.NamedTemporaryFile(suffix=".png") as image:
        enlarged.save(image.name)
        # One thread: tesseract's own threads crawl on a loaded machine.
        done = subprocess.run(["tesseract", image.name, "stdout"], capture_output=True, text=True,
                              timeout=120, env=dict(os.environ, OMP_THREAD_LIMIT="1"))
    return " ".join(done.stdout.split())


def case_windows_explorer_start(game):
    """Started as Explorer starts a program (through the shell's ShellExecute, in its own
    folder): the game's window is the only one, no console window beside it, and it plays."""
    require_windows(game)
    game.prepare_folder()
    program = game.path("vornix.exe")
    shutil.copy(game.program, program)
    game.start(["wine", "start", "/wait", "/unix", program])
    game.start_screen()
    names = visible_window_names(game)
    check(names == [TITLE], "windows on the screen: %r" % names)
    game.tap("Escape")
    game.expect_exit(0)


def case_windows_other_folder(game):
    """Started in a folder without its files (a shortcut's "Start in" elsewhere): a message box,
    with no other window, says why it stops, and closing it ends the program with status 1."""
    require_windows(game)
    game.env.pop("VORNIX_UNATTENDED", None)
    game.start(wait_for_window=False)

    def message_box():
        check(game.process.poll() is None, "the program ended without a message box:\n" + game.stderr())
        found = game.x_output("search", "--onlyvisible", "--name", "^Vornix$")
        return found.split()[0] if found else None
    game.window = wait_until("the message box", message_box, timeout=120)
    # The box alone: the game's window, open before the assets failed, is gone (it stood black
    # behind the box).
    check(visible_window_names(game) == ["Vornix"], "windows on the screen: %r"
          % visible_window_names(game))
    text = wait_until("the message box's text", lambda: read_whole_text(game.grab()), timeout=30)
    # Words the reader gets right in the box's small type (it has misread the path's "gfx");
    # the whole line is checked exactly on the error output below.
    for words in ("Vornix has to stop", "cursor.png", "holds no assets folder",
                  "Start Vornix in its own folder"):
        check(words in text, "message box reads: " + text)
    game.x("mousemove", "--window", game.window, "10", "10")
    game.tap("Return")
    game.expect_exit(1)
    check(game.stderr().splitlines()[-1] == "TAssets.Initialize: failed to load: assets/gfx/cursor.png",
          "stderr:\n" + game.stderr())


def windows_place(game, screen, settings_size):
    """The Windows program's window at `settings_size` (0 x 0: the designed 1920 x 1080) on a
    screen of `screen`: the native centring after the start keeps the place the opening chose,
    frame included on the screen, at the size asked for where it fits (see window_on_the_area)."""
    require_windows(game)
    game.screen = screen
    game.prepare_folder(settings=sized_settings(*settings_size))
    game.start()
    game.start_screen()
    window_on_the_area(game, settings_size if settings_size != (0, 0) else (DESIGNED_W, DESIGNED_H),
                       (0, 0) + screen)
    game.tap("Escape")
    game.expect_exit(0)


def case_windows_place_1920(game):
    """The designed size on a screen of its size: with Wine's frame it does not fit, the largest
    16:9 picture that does opens (the title bar on the screen, no row below its edge)."""
    windows_place(game, (1920, 1080), (0, 0))


def case_windows_place_1280(game):
    windows_place(game, (1280, 720), (1280, 720))


def case_windows_place_960(game):
    windows_place(game, (960, 540), (960, 540))


def case_windows_place_smaller(game):
    """A smaller window keeps its size and is centred, frame included."""
    windows_place(game, (1920, 1080), (960, 540))


def case_windows_place_larger(game):
    windows_place(game, (1280, 720), (0, 0))


def case_windows_without_media_foundation(game):
    """Without Media Foundation (an N edition of Windows: Wine told not to load MFPlat.dll) the
    program starts and plays; WASAPI is left out and the other engines are tried."""
    require_windows(game)
    game.env["WINEDLLOVERRIDES"] = "mfplat=d"
    game.prepare_folder()
    game.start()
    game.start_screen()
    log = game.log()
    check("WASAPI left out: Media Foundation (MFPlat.dll) is missing." in log, "log:\n" + log)
    game.tap("Escape")
    game.expect_exit(0)


# What every edition of Windows 10 and 11 has (N editions included: no Media Foundation there).
WINDOWS_SYSTEM_DLLS = {
    "advapi32.dll", "cfgmgr32.dll", "comdlg32.dll", "dsound.dll", "gdi32.dll", "imm32.dll",
    "kernel32.dll", "ksuser.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "setupapi.dll",
    "shell32.dll", "user32.dll", "version.dll", "winmm.dll", "ws2_32.dll", "bcrypt.dll",
}


def case_windows_imports(game):
    """vornix.exe imports only DLLs that every Windows 10 and 11 edition has, is a Windows (not a
    console) program and carries its manifest."""
    require_windows(game)
    objdump = shutil.which("x86_64-w64-mingw32-objdump")
    check(objdump is not None, "x86_64-w64-mingw32-objdump is missing (binutils-mingw-w64)")
    headers = subprocess.run([objdump, "-p", game.program], check=True, capture_output=True,
                             text=True, timeout=120).stdout
    imports = {line.split("DLL Name:", 1)[1].strip().lower()
               for line in headers.splitlines() if "DLL Name:" in line}
    check("kernel32.dll" in imports, "no import table read:\n" + headers[:2000])
    check(imports <= WINDOWS_SYSTEM_DLLS, "imports beyond every edition: %r"
          % sorted(imports - WINDOWS_SYSTEM_DLLS))
    subsystem = [line.split() for line in headers.splitlines() if line.startswith("Subsystem")]
    check(subsystem and subsystem[0][1] == "00000002", "subsystem %r" % subsystem)
    # The manifest resource is stored as it is: the XML document that ends with </assembly>.
    with open(game.program, "rb") as f:
        data = f.read()
    end = data.find(b"</assembly>")
    start = data.rfind(b"<?xml", 0, max(end, 0))
    check(0 <= start < end, "no manifest in the program")
    manifest = ElementTree.fromstring(data[start:end + len(b"</assembly>")])
    settings = {element.tag.split("}")[1]: element.text.strip() for element in manifest.iter()
                if element.tag.endswith(("}dpiAware", "}dpiAwareness"))}
    check(settings == {"dpiAware": "true/pm", "dpiAwareness": "PerMonitorV2, PerMonitor"},
          "DPI settings %r" % settings)
    systems = [element.get("Id") for element in manifest.iter() if element.tag.endswith("}supportedOS")]
    check(systems == ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"], "supported systems %r" % systems)


def link_assets_except(game, replaced):
    """assets/ as links to the repository's files, but for the relative paths in `replaced`."""
    os.remove(game.path("assets"))
    for root, dirs, files in os.walk(os.path.join(REPO, "assets")):
        rel = os.path.relpath(root, REPO)
        os.makedirs(game.path(rel), exist_ok=True)
        for name in files:
            if os.path.join(rel, name) not in replaced:
                os.symlink(os.path.join(root, name), game.path(os.path.join(rel, name)))


TEXT_LIMIT = 4 << 20  # bytes per text file (XML, language, settings)


def case_long_language_text(game):
    """A HUD button's text of 3 MB in the language file: the game plays on (its frames keep
    coming) and SIGTERM still ends it at once. A language file above the text-file limit is
    skipped with a log line naming it and the limit."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    english = os.path.join("assets", "locales", "lang_en.txt")
    link_assets_except(game, {english})
    text = open(os.path.join(REPO, english), "rb").read()
    game.write(english, text.replace(b"EMPLOYEES = employees", b"EMPLOYEES = " + b"e" * 3000000))
    game.write("assets/locales/lang_zz.txt", b"A = " + b"z" * TEXT_LIMIT)
    game.start()
    office = start_new_game(game)
    # The world clock runs: the HUD's time changes from frame to frame while the text is shown.
    game.tap("4")
    game.wait_for_picture("a later frame", lambda p: region_changed(office, p, (610, 0, 810, 40)) > 0.01)
    # The Windows program has no console for Ctrl-C to reach (the sigterm case starts it from
    # one): the window's close request asks it there.
    if game.build == "windows":
        game.request_close()
    else:
        game.send_signal(signal.SIGTERM)
    game.expect_exit(0, timeout=30)
    line = ('File "assets/locales/lang_zz.txt" is larger than the limit of %d bytes for text files; '
            'it is not read.' % TEXT_LIMIT)
    check(line in game.log(), "not logged: " + line)


def case_settings_out_of_range(game):
    """screen_width of 99999999999 does not fit 32 bits: it is reported, the default window opens,
    and the settings written at the end keep the user's text instead of a wrapped number."""
    game.prepare_folder(settings=MARKED_SETTINGS.replace(b'<screen_width value="0"/>',
                                                         b'<screen_width value="99999999999"/>'))
    game.start()
    game.start_screen()
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    line = 'Setting "screen_width" = "99999999999" does not fit a 32-bit number; the default 0 is used.'
    check(line in game.log(), "not logged: " + line)
    game.request_close()
    game.expect_exit(0)
    saved = game.read(SETTINGS)
    check(b'<screen_width value="99999999999"/>' in saved, "settings file:\n" + saved.decode())


def case_window_larger_than_display(game):
    """A window of 16384 x 16384 in the settings is cut to twice the display's size at most before
    anything is made for it, then fitted to the screen, each with a log line; the settings keep the
    user's numbers."""
    game.prepare_folder(settings=MARKED_SETTINGS.replace(b'"0"/>\n\t<screen_width value="0"',
                                                         b'"16384"/>\n\t<screen_width value="16384"'))
    check(b"16384" in game.read(SETTINGS), "the settings were not prepared")
    game.start()
    game.start_screen()
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    lines = [("Window size 16384 x 16384 is larger than twice the display's %d x %d; the window "
              "opens at %d x %d." % (game.screen + (2 * game.screen[0], 2 * game.screen[1]))),
             "A window of %d x %d does not fit the usable area of the display" % (
                 2 * game.screen[0], 2 * game.screen[1])]
    for line in lines:
        check(line in game.log(), "not logged: " + line)
    game.request_close()
    game.expect_exit(0)
    check(b'<screen_width value="16384"/>' in game.read(SETTINGS), "settings changed")


# --- a screen of any size -------------------------------------------------------------------

def case_settings_that_are_no_numbers(game):
    """Settings whose texts are not whole numbers ("1e3", "0x2D0", "720abc", "1.5") are each
    reported with the setting's name and text: the default window opens (not one pixel wide) and
    the settings written at the end keep the user's texts."""
    settings = MARKED_SETTINGS
    for key, text in (("screen_width", b"1e3"), ("screen_height", b"0x2D0"),
                      ("renderer", b"720abc"), ("fullscreen", b"1.5")):
        settings = settings.replace(b'<%s value="0"/>' % key.encode(), b'<%s value="%s"/>' % (key.encode(), text))
    game.prepare_folder(settings=settings)
    game.start()
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    game.start_screen()
    log = game.log()
    for key, text in (("screen_width", "1e3"), ("screen_height", "0x2D0"), ("renderer", "720abc"),
                      ("fullscreen", "1.5")):
        line = 'Setting "%s" = "%s" is not a whole number; the default 0 is used.' % (key, text)
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    game.request_close()
    game.expect_exit(0)
    saved = game.read(SETTINGS)
    for kept in (b'<screen_width value="1e3"/>', b'<screen_height value="0x2D0"/>',
                 b'<renderer value="720abc"/>', b'<fullscreen value="1.5"/>'):
        check(kept in saved, "settings file:\n" + saved.decode())


def case_full_screen_larger_than_display(game):
    """Full screen with a size of 16384 x 16384 in the settings: the window is made at twice the
    display's size at most, with the window's log line, and the program stays under 768 MiB; the
    start screen fills the display and the settings keep the user's numbers."""
    if game.build == "windows":
        raise Skip("reads /proc")
    settings = sized_settings(16384, 16384).replace(b'<fullscreen value="0"/>', b'<fullscreen value="1"/>')
    game.prepare_folder(settings=settings)
    game.start()
    game.start_screen()
    peak = vm_peak_kib(game.process.pid)
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    line = ("Window size 16384 x 16384 is larger than twice the display's 1920 x 1080; the window "
            "opens at 3840 x 2160.")
    check(line in game.log(), "not logged: " + line)
    if game.build != "asan":
        check(peak < 768 * 1024, "peak memory %d KiB" % peak)
    game.request_close()
    game.expect_exit(0)
    saved = game.read(SETTINGS)
    check(b'<screen_width value="16384"/>' in saved and b'<fullscreen value="1"/>' in saved,
          "settings file:\n" + saved.decode())
    print("peak memory %d MiB" % (peak // 1024))


def case_own_language_before_stray_files(game):
    """Two language files of 4 MiB that sort before the game's own (lang_a.txt, lang_b.txt) do
    not crowd it out: the HUD reads "Applicants(9)" and the money in dollars, not the text keys,
    and the stray file past the budget for all language files is skipped with a log line."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    link_assets_except(game, set())
    for name in ("a", "b"):
        game.write("assets/locales/lang_%s.txt" % name, b"A = " + b"z" * (TEXT_LIMIT - 4))
    game.start()
    start_new_game(game)
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, r"Applicants ?\(9\)")
    wait_for_text(game, "the money", MONEY_SLOT, START_MONEY, digits=True)
    line = ('Skipped language file "assets/locales/lang_b.txt": the language files together '
            'exceed the limit of %d bytes.' % (2 * TEXT_LIMIT))
    check(line in game.log(), "not logged: " + line + "\nlog:\n" + game.log())
    leave(game)


def window_placement(game):
    """The window's place as the program logged it at its last opening: the picture's x, y, width
    and height, the display's usable area (x, y, width, height) and the frame's left, top, right
    and bottom."""
    import re
    pattern = (r"Window at (-?\d+), (-?\d+), (\d+) x (\d+) on the usable area of the display "
               r"\((-?\d+), (-?\d+), (\d+) x (\d+)\) with its frame \((\d+), (\d+), (\d+), (\d+)\)\.")
    found = wait_until("the window's placement in the log", lambda: [
        m for m in (re.search(pattern, line) for line in game.lines("log")) if m])
    values = [int(v) for v in found[-1].groups()]
    return tuple(values[:4]), tuple(values[4:8]), tuple(values[8:])


def placements(game):
    """How often the program has placed its window so far."""
    return sum(1 for line in game.lines("log") if "| Window at " in line or ": Window at " in line)


def window_on_the_area(game, asked, area):
    """Checks that the window, frame included, lies wholly on the usable area `area` (x, y, width,
    height) of the screen, centred there when it opened first; that its picture has the size
    asked for where that fits, else the largest 16:9 size up to 1920 x 1080 that does; and that
    the X server shows the picture where the log says. Returns the picture's place."""
    place, logged_area, frame = window_placement(game)
    check(logged_area == area, "placed on the usable area %r, expected %r" % (logged_area, area))
    x, y, w, h = place
    left, top, right, bottom = frame
    ax, ay, aw, ah = area
    check(x - left >= ax and y - top >= ay and x + w + right <= ax + aw and y + h + bottom <= ay + ah,
          "window %r with its frame %r off the usable area %r" % (place, frame, area))
    room = (aw - left - right, ah - top - bottom)
    if asked[0] <= room[0] and asked[1] <= room[1]:
        check((w, h) == asked, "window %dx%d, asked %dx%d, which fits" % (w, h, *asked))
    else:
        steps = min(120, room[0] // 16, room[1] // 9)
        check((w, h) == (16 * steps, 9 * steps), "window %dx%d, the largest that fits %r is %dx%d"
              % (w, h, room, 16 * steps, 9 * steps))
    check(window_place(game) == place, "the X server shows the window at %r, the log says %r"
          % (window_place(game), place))
    return place


def set_work_area(game, area):
    """Makes the desktop's usable area smaller as a taskbar or a dock would (the window manager's
    _NET_WORKAREA on the root window, which SDL and Wine read). The connection that set it stays
    open for the case: Xvfb forgets the root's properties when its last client leaves."""
    from Xlib import Xatom, display
    game.start_display()
    connection = display.Display(game.env["DISPLAY"])
    connection.screen().root.change_property(connection.intern_atom("_NET_WORKAREA"),
                                             Xatom.CARDINAL, 32, list(area))
    connection.sync()
    game.work_area_connection = connection


def first_start_on_a_screen(game, screen, work_area=None):
    """A first start (no settings file) on a screen smaller than the designed picture: the window
    fits the usable area, frame included, at the largest 16:9 size, centred, with a log line; the
    HUD's money and applicants button are read off the screen; the settings written at the end
    keep the stored size (none)."""
    game.screen = screen
    game.prepare_folder()
    area = work_area or (0, 0) + screen
    if work_area:
        set_work_area(game, work_area)
    game.start()
    x, y, w, h = window_on_the_area(game, (DESIGNED_W, DESIGNED_H), area)
    _, _, frame = window_placement(game)
    check(abs((x - frame[0] - area[0]) - (area[0] + area[2] - (x + w + frame[2]))) <= 1 and
          abs((y - frame[1] - area[1]) - (area[1] + area[3] - (y + h + frame[3]))) <= 1,
          "window at %r not centred on %r" % ((x, y, w, h), area))
    line = "A window of 1920 x 1080 does not fit the usable area of the display"
    check(line in game.log(), "not logged: " + line)
    start_new_game(game)
    rest_mouse(game)
    # Below the designed size Tesseract leaves out the money's "$" or takes it for an 8, and in
    # Wine's smaller framed window it has taken the leading 1 for a 4.
    wait_for_text(game, "the money", MONEY_SLOT, r"[14]9\.000[$8]?", digits=True)
    # The box's edge may reach the bar beside the button there: read as "|" after the caption;
    # below the designed size a letter of the word may be misread ("Applicanes(9)").
    # In Wine's framed window, smaller still, the bracket has been read as a letter or a digit
    # ("Apolicarntst9)", "Applicants49)"): the count is what is read there.
    caption = r"Appli\w+ ?\(9\)( ?\|)?" if game.build != "windows" else r"Ap\w+ ?\(?9\)( ?\|)?"
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, caption)
    game.request_close()
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS,
          "settings file:\n" + game.read(SETTINGS).decode())


def case_first_start_on_1366x768(game):
    first_start_on_a_screen(game, (1366, 768))


def case_first_start_on_1280x720(game):
    first_start_on_a_screen(game, (1280, 720))


def case_first_start_above_a_taskbar(game):
    """A 1366 x 768 desktop whose lowest 40 rows a taskbar takes (both programs: Wine takes the
    usable area from the same property)."""
    first_start_on_a_screen(game, (1366, 768), (0, 0, 1366, 728))


def case_window_buttons_on_a_smaller_screen(game):
    """On a 1366 x 768 screen: the window dragged half off the screen, "Full Window" brings it
    back whole at the largest size that fits, "Small Window" makes it 960 x 540 about the same
    centre, still on the screen; the settings stay untouched."""
    game.screen = (1366, 768)
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    game.start_screen()
    area = (0, 0) + game.screen
    # Far enough that most of the window is off the screen, not so far that the button is.
    game.x("windowmove", game.window, "500", "250")
    wait_until("the dragged window", lambda: window_place(game)[:2] == (500, 250))
    for button, asked in ((FULL_WINDOW, (DESIGNED_W, DESIGNED_H)), (SMALL_WINDOW, (960, 540))):
        before = placements(game)
        game.click(button)
        wait_until("the window opened again", lambda: placements(game) > before)
        game.start_screen()
        window_on_the_area(game, asked, area)
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file changed")
    game.request_close()
    game.expect_exit(0)


def case_files_that_block(game):
    """Named pipes where the log file and the settings file's temporary copy lie, and a settings
    file above the text-file limit: nothing waits for the pipes (the log goes to log.app.2.txt),
    the large file is moved aside and the defaults are used, and the end writes the settings."""
    if game.build == "windows":
        raise Skip("named pipes of the file system are POSIX")
    game.prepare_folder(settings=MARKED_SETTINGS.replace(b"</data>", b" " * TEXT_LIMIT + b"</data>"))
    os.mkfifo(game.path("log.app.txt"))
    os.mkfifo(game.path(SETTINGS + ".tmp"))
    game.log_path = game.path("log.app.2.txt")
    game.start()
    game.start_screen()
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    log = game.read("log.app.2.txt").decode()
    for line in ('"log.app.txt" is no regular file; this copy logs to "log.app.2.txt".',
                 'File "config/settings.xml" is larger than the limit of %d bytes' % TEXT_LIMIT,
                 'the file is moved to "config/settings.xml.bad".'):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    game.request_close()
    game.expect_exit(0, timeout=30)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")
    check(os.path.getsize(game.path(SETTINGS + ".bad")) > TEXT_LIMIT, "the large file was not kept")


def add_resources(game, name, entries):
    """A resource file mods/<name> of the entries (XML texts), included from config/gui.xml."""
    game.write("mods/" + name, ("<resources>%s</resources>" % "".join(entries)).encode())
    gui = game.read("config/gui.xml").decode()
    game.write("config/gui.xml", gui.replace("</resources>", '<file url="mods/%s"/></resources>' % name).encode())


def case_files_that_never_end(game):
    """A picture, a font and a resource definition file that are links to /proc/self/pagemap: a
    regular file that states 0 bytes and gives gigabytes. Each read ends at its kind's limit with
    a log line naming the file, the start screen appears, and SIGTERM ends the program."""
    if game.build == "windows":
        raise Skip("reads /proc")
    game.prepare_folder(settings=MARKED_SETTINGS)
    os.makedirs(game.path("mods"))
    for name in ("endless.png", "endless.ttf", "endless.xml"):
        os.symlink("/proc/self/pagemap", game.path("mods/" + name))
    add_resources(game, "endless-defs.xml", [
        '<sprite name="mod_endless" url="mods/endless.png"/>',
        '<bitmapfont name="mod_endless" url="mods/endless.ttf" size="14"/>',
        '<file url="mods/endless.xml"/>'])
    game.start()
    game.start_screen()
    log = game.log()
    for line in ('File "mods/endless.png" has more than 268435456 bytes, the most a picture file '
                 'may have. Not loaded.',
                 'Font "mods/endless.ttf" could not be loaded, the drawing layer\'s font is used. '
                 'The file has more than 67108864 bytes, the most a font file may have.',
                 'File "mods/endless.xml" is larger than the limit of %d bytes for text files; it '
                 'is not read.' % TEXT_LIMIT):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    game.send_signal(signal.SIGTERM)
    game.expect_exit(0, timeout=30)


def case_jpeg_of_many_scans(game):
    """A sprite's picture is a progressive JPEG of 8 x 8 pixels that repeats its last scan 300
    times (the fuzz corpus's): it is refused from the count of scans with a log line, and the
    start screen appears."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    os.makedirs(game.path("mods"))
    shutil.copy(os.path.join(REPO, "fuzz", "corpus", "jpeg", "many-scans.jpg"), game.path("mods"))
    add_resources(game, "scans.xml", ['<sprite name="mod_scans" url="mods/many-scans.jpg"/>'])
    game.start()
    game.start_screen()
    line = ('File "mods/many-scans.jpg" has more than 100 scans, the most a JPEG picture may have. '
            'Not loaded.')
    check(line in game.log(), "not logged: " + line + "\nlog:\n" + game.log())
    game.request_close()
    game.expect_exit(0)


def case_font_cut_short(game):
    """The game's font file is cut to nothing while the game runs, and the HUD then shows a text
    whose glyphs the font had not rendered yet (the language file has "Łódź" in it): the font's
    bytes were read into memory when it was loaded, so the office is drawn and the game ends
    normally. A named pipe under a font's name in the resources is refused at once."""
    if game.build == "windows":
        raise Skip("named pipes of the file system are POSIX")
    font = os.path.join("assets", "gfx", "fonts", "selawik", "selawk.ttf")
    english = os.path.join("assets", "locales", "lang_en.txt")
    game.prepare_folder(settings=MARKED_SETTINGS)
    link_assets_except(game, {font, english})
    shutil.copy(os.path.join(REPO, font), game.path(font))
    text = open(os.path.join(REPO, english), "rb").read()
    # UTF-8 as its byte-order mark says (without one the file is Latin-1).
    game.write(english, b"\xef\xbb\xbf" + text.replace(b"EMPLOYEES = employees",
                                                        "EMPLOYEES = Łódź".encode()))
    os.makedirs(game.path("mods"))
    os.mkfifo(game.path("mods/pipe.ttf"))
    add_resources(game, "pipe.xml", ['<bitmapfont name="mod_pipe" url="mods/pipe.ttf" size="14"/>'])
    game.start()
    game.start_screen()
    os.truncate(game.path(font), 0)
    try:
        start_new_game(game)
    finally:
        check(game.process.poll() is None, "the program ended with status %s" % game.process.poll())
    line = ('Font "mods/pipe.ttf" could not be loaded, the drawing layer\'s font is used. The file '
            'is no regular file.')
    check(line in game.log(), "not logged: " + line)
    game.send_signal(signal.SIGTERM)
    game.expect_exit(0, timeout=30)


def case_many_font_definitions(game):
    """1,000 bitmap-font definitions of the game's own font in one resource file of about 80 KB
    share one loaded font: the start screen appears, no font loses glyphs to the glyph budget,
    and the program stays under 512 MiB."""
    if game.build == "windows":
        raise Skip("reads /proc")
    game.prepare_folder(settings=MARKED_SETTINGS)
    add_resources(game, "fonts.xml", [
        '<bitmapfont name="mod_font%d" url="assets/gfx/fonts/selawik/selawk.ttf" size="12"/>' % i
        for i in range(1000)])
    check(os.path.getsize(game.path("mods/fonts.xml")) > 75000, "the definitions were not written")
    game.start()
    game.start_screen()
    peak = vm_peak_kib(game.process.pid)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    check(" px: its glyphs take more than" not in log, "fonts lost glyphs:\n" + log)
    # As in hostile_resources: the sanitizers' own memory comes on top in the asan build.
    if game.build != "asan":
        check(peak < 512 * 1024, "peak memory %d KiB" % peak)
    print("peak memory %d MiB" % (peak // 1024))


def require_posix(game):
    if game.build == "windows":
        raise Skip("the process's descriptors, signals and limits here are POSIX")


def console_has(game, text):
    return text in game.stdout()


def case_file_size_limit(game):
    """Under a file size limit of 8 KiB (`ulimit -f 8`) the program plays on: F12 says the
    screenshot could not be saved and leaves no file, not even a part of one, and the close
    request ends the program normally."""
    require_posix(game)
    game.prepare_folder()
    game.start(["bash", "-c", 'ulimit -f 8 && exec "$0"', game.program])
    game.start_screen()
    with game.expect_line('Screenshot could not be saved as "screenshot_001.png" (the folder cannot '
                          'be written to, the disk is full or the file size limit is reached); no '
                          'file was left.', source="log"):
        game.tap("F12", 0.012)
    left = [name for name in os.listdir(game.dir) if name.startswith("screenshot")]
    check(not left, "files left: %r" % left)
    check(not console_has(game, "Screenshot saved"), "a screenshot was reported as saved")
    game.request_close()
    game.expect_exit(0)


def case_folder_removed_while_playing(game):
    """The working folder removed in the middle of a game: the log's lines go on to the console,
    the game plays on, and the close request ends it with status 0."""
    require_posix(game)
    folder = game.path("play")
    os.mkdir(folder)
    os.symlink(os.path.join(REPO, "assets"), os.path.join(folder, "assets"))
    shutil.copytree(os.path.join(REPO, "config"), os.path.join(folder, "config"),
                    ignore=shutil.ignore_patterns("settings.xml"))
    game.start(cwd=folder)
    start_new_game(game)
    shutil.rmtree(folder)
    open_applicants(game)
    game.request_close()
    game.expect_exit(0)
    check(console_has(game, 'The log file "log.app.txt" cannot be written (its folder is gone); '
                            'its lines go to the console only.'), "console:\n" + game.stdout())


def case_display_lost(game):
    """The X server ends in the middle of a game: the program ends with status 1 and one line
    that says why, without a crash or a sanitizer report."""
    require_posix(game)
    game.prepare_folder()
    game.start()
    start_new_game(game)
    game.xvfb.kill()
    game.xvfb.wait()
    game.expect_exit(1)
    check(game.stderr().splitlines() == ["The connection to the display was lost; Vornix ends."],
          "stderr:\n" + game.stderr())


def case_console_reader_gone(game):
    """`vornix | head -1`: once the console's reader is gone, the console lines are lost, the log
    says so once, and the program plays on and ends normally."""
    require_posix(game)
    game.prepare_folder()
    game.start(["bash", "-c", '"$0" | { head -1; : > head-ended; }; exit "${PIPESTATUS[0]}"',
                game.program])
    game.start_screen()
    wait_until("head's end", lambda: os.path.exists(game.path("head-ended")))
    # A line after head's end: the console fails for it, if not before.
    game.tap("F12", 0.012)
    game.wait_for_line('Screenshot saved as "screenshot_001.png"', source="log")
    check(game.count_lines("The console cannot be written to; its lines go to the log file only.",
                           source="log") == 1, "log:\n" + game.log())
    check(len(game.lines()) == 1, "console:\n" + game.stdout())
    game.request_close()
    game.expect_exit(0)


def case_closed_descriptors(game):
    """Started with standard input, output and error closed, the program plays as usual (its
    console lines go nowhere, not into a file or connection it opened) and ends normally."""
    require_posix(game)
    game.prepare_folder()
    game.start(["bash", "-c", 'exec "$0" <&- >&- 2>&-', game.program])
    start_new_game(game)
    game.request_close()
    game.expect_exit(0)
    check(game.stdout() == "", "console:\n" + game.stdout())
    check("App Log v1.0" in game.log(), "log:\n" + game.log())


def case_second_copy(game):
    """A second copy of the program started in the same folder logs to log.app.2.txt; the first
    copy's log file keeps every line, and both end normally."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    game.start_screen()
    first_log = game.read("log.app.txt")
    check(first_log.startswith(b"App Log v1.0\r\n"), "first log:\n" + first_log.decode())
    command = (["wine"] if game.build == "windows" else []) + [game.program]
    with open(game.path("stdout2.txt"), "wb") as out, open(game.path("stderr2.txt"), "wb") as err:
        second = subprocess.Popen(command, cwd=game.dir, env=game.env, stdout=out, stderr=err,
                                  start_new_session=True)
    try:
        line = '"log.app.txt" is in use by another copy of the program; this copy logs to "log.app.2.txt".'
        wait_until("the second copy's log line",
                   lambda: os.path.exists(game.path("log.app.2.txt")) and
                   line in game.read("log.app.2.txt").decode())
        check(game.read("log.app.txt").startswith(first_log), "the first copy's log was emptied")
        # Running (its close request handled) once the main loop is about to start.
        wait_until("the second copy's main loop",
                   lambda: "TEVENTMANAGER.INIT(): OK" in game.read("log.app.2.txt").decode())
        if game.build == "windows":
            # No console for Ctrl-C to reach: the second copy's window gets the close request.
            def second_window():
                found = game.x_output("search", "--onlyvisible", "--name", "^%s$" % TITLE).split()
                others = [window for window in found if window != str(game.window)]
                return others[0] if others else None
            first_window = game.window
            game.window = wait_until("the second copy's window", second_window)
            try:
                game.request_close()
            finally:
                game.window = first_window
        else:
            second.send_signal(signal.SIGTERM)
        check(second.wait(timeout=60) == 0, "the second copy's exit status")
    finally:
        if second.poll() is None:
            os.killpg(second.pid, signal.SIGKILL)
            second.wait()
    game.request_close()
    game.expect_exit(0)
    check(game.read("log.app.txt").startswith(first_log), "the first copy's log was emptied")


CASES = {name[len("case_"):]: value for name, value in globals().items() if name.startswith("case_")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--build", default="release", help="release, asan or windows")
    parser.add_argument("--case", required=True, choices=sorted(CASES))
    parser.add_argument("--keep", action="store_true", help="keep the working folder")
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        print("no program at " + args.program + " (build it first)")
        return SKIP
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(tool + " is missing: scripts/setup-deps installs it")
            return 1
    workdir = tempfile.mkdtemp(prefix="vornix-e2e-" + args.case + "-")
    game = Game(os.path.abspath(args.program), args.build, workdir)
    status = 0
    try:
        CASES[args.case](game)
        print("ok")
    except Skip as reason:
        print("skipped: %s" % reason)
        status = SKIP
    except Exception:
        traceback.print_exc()
        if game.process is not None:
            print("--- stdout\n" + game.stdout() + "--- stderr\n" + game.stderr() + "--- log\n" + game.log())
            # What the window showed when the case failed, beside the log.
            if game.process.poll() is None:
                try:
                    game.grab().save(game.path("failed.png"))
                    print("the window's last picture: failed.png")
                except Exception as error:
                    print("no picture of the window: %s" % error)
        status = 1
    finally:
        game.finish()
        if args.keep or status == 1:
            print("working folder kept: " + workdir)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
