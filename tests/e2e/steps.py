"""The steps and places that the cases share: the start screen, the settings files, the in-game
screen's designed coordinates and the steps a player takes there, the window's place, and what
the working folder holds."""

import os
import re
import struct
import zlib

from harness import REPO, SETTINGS, Skip, check, wait_until


# --- the start screen and the way out -------------------------------------------------------------

# Start screen buttons, designed coordinates of their centres.
START_GAME = (960, 525)
SMALL_WINDOW = (855, 630)
FULL_WINDOW = (1065, 630)


def faded_in_line(screen):
    """The log line that says a screen's fade-in is over: from then on it takes input."""
    return 'Screen "%s" faded in.' % screen


def shown_faded_in_line(screen):
    """The log line that says the first frame after a screen's fade-in was shown: the window
    shows the screen as a player sees it, the fade over."""
    return 'Screen "%s" shown faded in.' % screen


def list_shown_line(name):
    """The log line that says the first frame that draws a list's entries since it opened was
    shown: the window shows the list as a player sees it, entries and all."""
    return 'List "%s" shown with its entries.' % name


def start_screen(game):
    """Waits for the start screen, faded in, and returns its picture."""
    # The button's face beside its caption: the caption's glyphs may cover the centre.
    def faded_in(p):
        face = [(START_GAME[0] + dx, START_GAME[1]) for dx in (-90, 0, 90)]
        return p.colours() > 80 and max(min(p.designed(point)) for point in face) > 150
    # Clicks reach a screen once its fade-in is over, which the log says.
    game.wait_for_line(faded_in_line("startscreen"), source="log")
    return game.wait_for_picture("the start screen", faded_in)


def start_new_game(game):
    """Start New Game; returns the office's picture once the fade-in is over."""
    start = start_screen(game)
    with game.expect_line(shown_faded_in_line("game"), source="log"):
        game.click(START_GAME)
    return game.wait_for_picture("the office", lambda p: p.differs_from(start) > 0.3)


def wait_for_game_over(game, office):
    """The game-over screen once its fade-in is over: it takes keys, and shows no fade."""
    game.wait_for_line(shown_faded_in_line("gameover"), source="log")
    game.wait_for_picture("the game-over screen", lambda p: p.brightness() < 0.7 * office.brightness())


def leave(game):
    """Escape to the game-over screen, Escape again to end: status 0."""
    game.click(OFF_THE_MAP, button=3)
    office = game.grab()
    game.tap("Escape")
    wait_for_game_over(game, office)
    game.tap("Escape")
    game.expect_exit(0)


# --- settings files -------------------------------------------------------------------------------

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


def expect_settings_kept_aside(game, settings, lines):
    """A settings file refused at the start: `lines` and the note that it is kept aside are
    logged, a normal end writes the defaults, and the player's file lies whole beside them."""
    log = game.log()
    for line in tuple(lines) + ('the file is kept as "config/settings.xml.bad".',):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    game.request_close()
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")
    check(game.read(SETTINGS + ".bad") == settings, "the refused file was not kept")


def sized_settings(width, height):
    """The marked settings file with a window size."""
    return MARKED_SETTINGS.replace(b'screen_height value="0"', b'screen_height value="%d"' % height).replace(
        b'screen_width value="0"', b'screen_width value="%d"' % width)


# --- the in-game screen ---------------------------------------------------------------------------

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
    """The applicants list, opened from its button; its picture once it shows its entries."""
    with game.expect_line(list_shown_line("applicants"), source="log"):
        with game.expect_change("the applicants list", APPLICANTS_LIST):
            game.click(APPLICANTS_BUTTON)
    return game.grab()


def choose_computer(game, spot):
    """A free spot selected and the computer chosen in its device list: the buy button offers it.

    Each click waits for what it does before the next one: the program reads a click's place
    when it handles it, and a list that is not there yet takes no click."""
    # The list's entries come in after it, which the log says.
    with game.expect_line("select spot"), game.expect_line(list_shown_line("devices"), source="log"):
        with game.expect_change("the device list", DEVICE_LIST):
            game.click(spot)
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


def money_text(value):
    """The HUD's money as it reads: thousands split by a point, the sign of the currency after."""
    return "{:,}$".format(value).replace(",", ".")


# The starting office's figures: the money the game starts with, the applicants' button and the
# first applicant, and the list price of a computer.
START_MONEY = r"19\.000\$"
MONEY_SLOT = (900, 8, 1030, 33)
CLOCK_SLOT = (624, 10, 690, 31)
DATE_SLOT = (694, 10, 796, 31)
APPLICANTS_CAPTION = (1555, 4, 1670, 30)
FIRST_NAME_IN_LIST = (1582, 41, 1700, 58)
NAME_ON_DATASHEET = (788, 124, 1040, 146)
SPOT_SHEET_PRICE = (880, 281, 1000, 299)
FIRST_APPLICANT = "Kerem Korol"


def rest_mouse(game):
    """The pointer off the map's and the sheets' texts (its cursor would cover them)."""
    _, _, w, h = game.window_geometry()
    game.x("mousemove", "--window", game.window, str(w - 2), str(h - 2))


# --- the window's place ---------------------------------------------------------------------------

def window_placement(game):
    """The window's place as the program logged it at its last opening: the picture's x, y, width
    and height, the display's usable area (x, y, width, height) and the frame's left, top, right
    and bottom."""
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


def window_place(game):
    """The window's client area on the screen (Wine shows a window's frame only through a window
    manager, so the X window is the picture): x, y, width, height."""
    with game.x_connection() as d:
        window = d.create_resource_object("window", int(game.window))
        geometry = window.get_geometry()
        border = geometry.border_width
        corner = d.screen().root.translate_coords(window, -border, -border)
    return corner.x, corner.y, geometry.width, geometry.height


# --- the working folder and the system ------------------------------------------------------------

TEXT_LIMIT = 4 << 20  # bytes per text file (XML, language, settings)


def link_assets_except(game, replaced):
    """assets/ as links to the repository's files, but for the relative paths in `replaced`."""
    os.remove(game.path("assets"))
    for root, dirs, files in os.walk(os.path.join(REPO, "assets")):
        rel = os.path.relpath(root, REPO)
        os.makedirs(game.path(rel), exist_ok=True)
        for name in files:
            if os.path.join(rel, name) not in replaced:
                os.symlink(os.path.join(root, name), game.path(os.path.join(rel, name)))


def add_resources(game, name, entries):
    """A resource file mods/<name> of the entries (XML texts), included from config/gui.xml."""
    game.write("mods/" + name, ("<resources>%s</resources>" % "".join(entries)).encode())
    gui = game.read("config/gui.xml").decode()
    game.write("config/gui.xml", gui.replace("</resources>", '<file url="mods/%s"/></resources>' % name).encode())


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


def require_posix(game):
    if game.build == "windows":
        raise Skip("the process's descriptors, signals and limits here are POSIX")


def require_windows(game):
    if game.build != "windows":
        raise Skip("a case of the Windows program")

