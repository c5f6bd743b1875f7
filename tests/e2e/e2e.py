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


class Picture:
    """A screen grab as the X server dumps it: 32 bits per pixel, one byte per colour."""

    def __init__(self, width, height, data, start, bytes_per_line, offsets):
        self.width, self.height = width, height
        self.data, self.start, self.bytes_per_line, self.offsets = data, start, bytes_per_line, offsets

    def pixel(self, x, y):
        i = self.start + y * self.bytes_per_line + x * 4
        return tuple(self.data[i + o] for o in self.offsets)

    def designed(self, point):
        """The pixel at a point of the designed picture, which fills the window letterboxed."""
        scale = min(self.width / DESIGNED_W, self.height / DESIGNED_H)
        x = int((self.width - DESIGNED_W * scale) / 2 + point[0] * scale)
        y = int((self.height - DESIGNED_H * scale) / 2 + point[1] * scale)
        return self.pixel(x, y)

    def samples(self, step=8):
        for y in range(0, self.height, step):
            for x in range(0, self.width, step):
                yield self.pixel(x, y)

    def brightness(self):
        values = [sum(p) / 3 for p in self.samples()]
        return sum(values) / len(values)

    def colours(self):
        return len(set(self.samples()))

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


def read_xwd(data):
    """The picture of an `xwd` dump of a 24-bit true-colour screen (32 bits per pixel)."""
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    check(bits_per_pixel == 32, "unexpected xwd format")
    offsets = []
    for mask in fields[14:17]:
        shift = (mask & -mask).bit_length() - 1
        offsets.append(shift // 8 if byte_order == 0 else 3 - shift // 8)
    return Picture(width, height, data, header_size + fields[19] * 12, bytes_per_line, offsets)


def png_size(path):
    """Width and height of a complete 8-bit RGB PNG; fails for anything else."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", path + " is no PNG")
    pos, width, height, idat = 8, 0, 0, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            check((depth, colour) == (8, 2), path + " is not 8-bit RGB")
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    check(len(zlib.decompress(idat)) == height * (1 + 3 * width), path + " is incomplete")
    return width, height


class Game:
    """One run of the program under its own X server, in its own working folder."""

    def __init__(self, program, build, workdir):
        self.program, self.build, self.dir = program, build, workdir
        self.xvfb = self.process = None
        self.window = None
        self.env = dict(os.environ)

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
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1920x1080x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        self.env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        if self.build == "asan":
            # The program ends with its main thread alone: LeakSanitizer's tracer, which stops
            # every thread at exit, crashed now and then on Mesa's render and cache threads.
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

    def grab(self):
        """The window's picture as the X server shows it."""
        dump = subprocess.run(["xwd", "-silent", "-id", self.window], env=self.env, check=True,
                              capture_output=True, timeout=30).stdout
        return read_xwd(dump)

    def tap(self, key, seconds=0.05):
        """Key down, `seconds` later key up, in one client so the length holds."""
        self.x("keydown", key, "sleep", str(seconds), "keyup", key)

    def click(self, designed, button=1):
        """A click (left unless told) at a point of the designed 1920 x 1080 picture, mapped into
        the window."""
        _, _, w, h = self.window_geometry()
        scale = min(w / DESIGNED_W, h / DESIGNED_H)
        x = int((w - DESIGNED_W * scale) / 2 + designed[0] * scale)
        y = int((h - DESIGNED_H * scale) / 2 + designed[1] * scale)
        # One client for both, so the press lands where the pointer went: the program reads the
        # position of a click from the press itself.
        self.x("mousemove", "--window", self.window, str(x), str(y), "click", str(button))

    def request_close(self):
        """The window manager's close request (WM_DELETE_WINDOW), as a title-bar button sends it."""
        from Xlib import X, display, protocol
        d = display.Display(self.env["DISPLAY"])
        try:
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
        finally:
            d.close()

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
        return self.read("log.app.txt").decode() if os.path.exists(self.path("log.app.txt")) else ""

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
            except subprocess.CalledProcessError:  # the window is being made again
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


def start_new_game(game):
    """Start New Game; returns the office's picture once the fade-in is over."""
    start = game.start_screen()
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
    """SIGTERM counts as the close request. Windows has no SIGTERM; its console's Ctrl-C is the
    request there (Wine hands SIGINT to the program as that console event)."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    game.send_signal(signal.SIGINT if game.build == "windows" else signal.SIGTERM)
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
    # libasound speak on the way; those lines are Wine's, not the program's.)
    lines = game.stderr().splitlines()
    if game.build == "windows":
        lines = [line for line in lines if not line.startswith("ALSA lib")]
    check(lines == ["Failed to initialize graphics! No render engine available."],
          "stderr:\n" + game.stderr())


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
# 19,000), given by a point whose map cell lies one row above the spot's cell.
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
COMPUTER_SPOTS = [(880, 449), (800, 409), (600, 309), (440, 429), (680, 669), (1179, 419),
                  (760, 549), (680, 589), (960, 689), (1240, 509)]
OFF_THE_MAP = (1800, 1000)
# A purchase blocks the cells the device stands on: the map says so once, in the same update.
BOUGHT = "map: walkability changed"


def shift_chosen(picture, shift):
    """The shift's button is green: the face left of its caption."""
    r, g, b = picture.designed((SHIFT_BUTTON[shift][0] - 32, SHIFT_BUTTON[shift][1]))
    return g > r + 30 and g > b + 30


def case_play_loop(game):
    """The play loop with real clicks: the employees block opens, an applicant's datasheet opens
    from the list, the applicant is hired, given each shift the datasheet offers and dismissed;
    a spot sells a computer and a bought one is sold again; buying on every computer spot takes
    the money below zero and ends on the game-over screen, whose Escape ends the program at once
    (no settings written). Tab switches the debug overlay on the way.

    Each click waits for what it does before the next one: the program reads a click's place
    when it handles it, updates later, so a pointer already gone elsewhere would take it along."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    office = start_new_game(game)

    with game.expect_line("open"):
        game.click(EMPLOYEES_BUTTON)
    employees = game.wait_for_picture("the employees list", lambda p: True, settled=True)
    game.click(OFF_THE_MAP, button=3)
    game.wait_for_change("the employees list to close", employees, EMPLOYEES_LIST)

    with game.expect_change("the applicants list", APPLICANTS_LIST):
        game.click(APPLICANTS_BUTTON)
    applicants = game.wait_for_picture("the applicants list", lambda p: True, settled=True)
    game.click(FIRST_LIST_ENTRY)
    game.wait_for_change("the applicant's datasheet", applicants, DATASHEET)
    with game.expect_change("the hired person's facts", DATASHEET_FACTS, share=0.05):
        game.click(HIRE_OR_DISMISS)
    # This person works no night shift (the third button is disabled): nothing to see there.
    for shift in (0, 1, 3):
        game.click(SHIFT_BUTTON[shift])
        game.wait_for_picture("shift %d chosen" % (shift + 1), lambda p: shift_chosen(p, shift))
    with game.expect_change("the dismissed person's facts", DATASHEET_FACTS, share=0.05):
        game.click(HIRE_OR_DISMISS)
    game.tap("Tab")
    with game.expect_change("the datasheet to close", DATASHEET):
        game.click(OFF_THE_MAP, button=3)
    with game.expect_change("the applicants list to close", APPLICANTS_LIST):
        game.click(OFF_THE_MAP, button=3)
    game.tap("Tab")

    def buy_computer(spot):
        with game.expect_line("select spot"):
            with game.expect_change("the device list", DEVICE_LIST):
                game.click(spot)
        # The list's entries come in after it: settled, it shows them.
        game.wait_for_picture("the device list's entries", lambda p: True, settled=True)
        with game.expect_change("the buy button's caption", BUY_CAPTION, share=0.05):
            game.click(FIRST_DEVICE_ENTRY)
        with game.expect_line(BOUGHT):
            game.click(BUY_OR_SELL)

    # The computer just bought stands on the first spot: select it and sell it, then buy again.
    buy_computer(COMPUTER_SPOTS[0])
    with game.expect_line("select item"):
        game.click(COMPUTER_SPOTS[0])
    with game.expect_line("device sold: Computer#1"):
        game.click(BUY_OR_SELL)
    # 19,000 less seven computers (one sold back for less than 2,000) is below zero: the seventh
    # ends the game. Each spot before it is still selected, so the game was not over yet.
    for spot in COMPUTER_SPOTS[:6]:
        buy_computer(spot)
    wait_for_game_over(game, office)
    check(game.count_lines("select spot") == 7, "spots selected:\n" + game.stdout())
    # On the game-over screen one Escape ends the program without writing the settings; on the
    # in-game screen it would only fade to the game-over screen.
    game.tap("Escape", 0.012)
    game.expect_exit(0)
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file written: not the game-over path")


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
    check(peak < 768 * 1024, "peak memory %d KiB" % peak)
    check(log.count("mods/b.xml' was read earlier") == 1, "repeated includes flood the log")
    print("start screen after %.1f s, peak memory %d MiB" % (seconds, peak // 1024))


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
    for tool in ("Xvfb", "xdotool", "xwd"):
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
