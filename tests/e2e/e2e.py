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
"""

import argparse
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


def wait_until(what, predicate, timeout=20.0, step=0.1):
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
        # Ready once a client gets in: the program must not find a display that refuses it.
        wait_until("the X server", lambda: self.x_output("getdisplaygeometry"), timeout=30)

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
            self.window = wait_until("the window", self.find_window, timeout=120)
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
        self.x("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.2)
        self.x("click", str(button))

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

    def expect_exit(self, status=0, timeout=60):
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

    def wait_for_picture(self, what, predicate, timeout=30, settled=False):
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
    line = 'Screenshot saved as "screenshot_004.png"'
    wait_until("the screenshot's log line", lambda: line in game.log())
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
        code = game.process.wait(timeout=60)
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
        game.expect_exit(0, timeout=120)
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
FIRST_LIST_ENTRY = (1635, 60)       # first entry of the applicants list
DATASHEET = (960, 200)              # inside the person datasheet
HIRE_OR_DISMISS = (958, 414)
SHIFT_BUTTON = [(830 + 85 * i, 374) for i in range(4)]
FIRST_DEVICE_ENTRY = (960, 165)     # the computer in a spot's device list
BUY_OR_SELL = (960, 364)
COMPUTER_SPOTS = [(880, 449), (800, 409), (600, 309), (440, 429), (680, 669), (1179, 419),
                  (760, 549), (680, 589), (960, 689), (1240, 509)]
OFF_THE_MAP = (1800, 1000)


def region_changed(before, after, box):
    """Share of pixels (every 4th) inside a designed box (x0, y0, x1, y1) that changed clearly."""
    x0, y0, x1, y1 = box
    points = [(x, y) for y in range(y0, y1, 4) for x in range(x0, x1, 4)]
    changed = sum(1 for point in points
                  if max(abs(a - b) for a, b in zip(before.designed(point), after.designed(point))) > 24)
    return changed / len(points)


def case_play_loop(game):
    """The play loop with real clicks: the employees block opens, an applicant's datasheet opens
    from the list and the hire, shift and dismiss buttons are pressed; a spot sells a computer
    and a bought one is sold again; buying on every computer spot takes the money below zero and
    ends on the game-over screen, whose Escape ends the program at once (no settings written).
    Tab switches the debug overlay on the way."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    game.start_screen()
    game.click(START_GAME)
    time.sleep(1.5)

    game.click(EMPLOYEES_BUTTON)
    wait_until("the employees block", lambda: "open" in game.stdout().split("\n"))
    game.click(OFF_THE_MAP, button=3)

    game.click(APPLICANTS_BUTTON)
    time.sleep(0.3)
    before = game.grab()
    game.click(FIRST_LIST_ENTRY)
    wait_until("the applicant's datasheet",
               lambda: region_changed(before, game.grab(), (800, 120, 1120, 420)) > 0.3)
    game.click(HIRE_OR_DISMISS)
    time.sleep(0.3)
    for point in SHIFT_BUTTON:
        game.click(point)
    game.click(HIRE_OR_DISMISS)
    game.tap("Tab")
    game.click(OFF_THE_MAP, button=3)
    game.click(OFF_THE_MAP, button=3)
    game.tap("Tab")

    def selected(line, count):
        wait_until("%s #%d" % (line, count),
                   lambda: game.stdout().split("\n").count(line) >= count, timeout=10)

    spots = 0
    items = 0
    for number, spot in enumerate(COMPUTER_SPOTS):
        game.click(spot)
        try:
            selected("select spot", spots + 1)
        except Failure:
            # Money below zero: the game-over screen selects nothing any more.
            check(number >= 6, "a spot was not selected with money left")
            break
        spots += 1
        game.click(FIRST_DEVICE_ENTRY)
        time.sleep(0.2)
        game.click(BUY_OR_SELL)
        time.sleep(0.3)
        if number == 0:
            # The computer just bought stands on the spot: select it and sell it, then buy again.
            game.click(OFF_THE_MAP)
            game.click(spot)
            items += 1
            selected("select item", items)
            game.click(BUY_OR_SELL)
            wait_until("the sale", lambda: "device sold: Computer#1" in game.stdout())
            game.click(OFF_THE_MAP)
            game.click(spot)
            spots += 1
            selected("select spot", spots)
            game.click(FIRST_DEVICE_ENTRY)
            time.sleep(0.2)
            game.click(BUY_OR_SELL)
            time.sleep(0.3)
    check(spots < len(COMPUTER_SPOTS) + 1, "the money never fell below zero")
    # On the game-over screen one Escape ends the program without writing the settings; on the
    # in-game screen it would only fade to the game-over screen.
    game.tap("Escape", 0.012)
    game.expect_exit(0)
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file written: not the game-over path")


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
    game.send_signal(signal.SIGINT if game.build == "windows" else signal.SIGTERM)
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
    """A window of 16384 x 16384 in the settings opens at twice the display's size at most, with a
    log line; the settings keep the user's numbers."""
    game.prepare_folder(settings=MARKED_SETTINGS.replace(b'"0"/>\n\t<screen_width value="0"',
                                                         b'"16384"/>\n\t<screen_width value="16384"'))
    check(b"16384" in game.read(SETTINGS), "the settings were not prepared")
    game.start()
    game.start_screen()
    check(game.window_size() == (3840, 2160), "window %r" % (game.window_size(),))
    line = ("Window size 16384 x 16384 is larger than twice the display's 1920 x 1080; the window "
            "opens at 3840 x 2160.")
    check(line in game.log(), "not logged: " + line)
    game.request_close()
    game.expect_exit(0)
    check(b'<screen_width value="16384"/>' in game.read(SETTINGS), "settings changed")


def case_files_that_block(game):
    """Named pipes where the log file and the settings file's temporary copy lie, and a settings
    file above the text-file limit: nothing waits for the pipes (the log goes to log.app.2.txt),
    the large file is moved aside and the defaults are used, and the end writes the settings."""
    if game.build == "windows":
        raise Skip("named pipes of the file system are POSIX")
    game.prepare_folder(settings=MARKED_SETTINGS.replace(b"</data>", b" " * TEXT_LIMIT + b"</data>"))
    os.mkfifo(game.path("log.app.txt"))
    os.mkfifo(game.path(SETTINGS + ".tmp"))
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
        second.send_signal(signal.SIGINT if game.build == "windows" else signal.SIGTERM)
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
