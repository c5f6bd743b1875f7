"""Screens of any size: windows larger than the display, first starts on small screens and above
a taskbar, the window buttons on a small screen, a window sized by another program."""

import random
import re
import time

from Xlib import X

from harness import SETTINGS, Skip, check, ended, wait_until
from screen import DESIGNED_H, DESIGNED_W, png_size, wait_for_text
from steps import (APPLICANTS_CAPTION, DEFAULT_SETTINGS, FIRST_APPLICANT, FIRST_NAME_IN_LIST,
                   FULL_WINDOW, MARKED_SETTINGS, MONEY_SLOT, SMALL_WINDOW, faded_in_line,
                   open_applicants, placements, rest_mouse, settings_lines, sized_settings,
                   start_new_game, start_screen, vm_peak_kib, window_on_the_area, window_place,
                   window_placement)


def case_window_larger_than_display(game):
    """A window of 16384 x 16384 in the settings is cut to twice the display's size at most before
    anything is made for it, then fitted to the screen, each with a log line; the settings keep the
    user's numbers."""
    game.prepare_folder(settings=MARKED_SETTINGS.replace(b'"0"/>\n\t<screen_width value="0"',
                                                         b'"16384"/>\n\t<screen_width value="16384"'))
    check(b"16384" in game.read(SETTINGS), "the settings were not prepared")
    game.start()
    start_screen(game)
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


def case_window_smaller_than_smallest(game):
    """A window of 1 x 1 in the settings opens at the smallest window of 320 x 180, with a log
    line; the settings keep the user's numbers."""
    game.prepare_folder(settings=sized_settings(1, 1))
    game.start()
    # The start screen's picture is a smudge at that size: its log line says it is up.
    game.wait_for_line(faded_in_line("startscreen"), source="log")
    check(game.window_size() == (320, 180), "window %r" % (game.window_size(),))
    line = ("Window size 1 x 1 is smaller than the smallest window of 320 x 180; the window opens "
            "at 320 x 180.")
    check(line in game.log(), "not logged: " + line)
    game.request_close()
    game.expect_exit(0)
    saved = game.read(SETTINGS)
    check(b'<screen_width value="1"/>' in saved and b'<screen_height value="1"/>' in saved,
          "settings file:\n" + saved.decode())


def case_full_screen_larger_than_display(game):
    """Full screen with a size of 16384 x 16384 in the settings: the window is made at twice the
    display's size at most, with the window's log line, and the program stays under 768 MiB; the
    start screen fills the display and the settings keep the user's numbers."""
    if game.build == "windows":
        raise Skip("reads /proc")
    settings = sized_settings(16384, 16384).replace(b'<fullscreen value="0"/>', b'<fullscreen value="1"/>')
    game.prepare_folder(settings=settings)
    game.start()
    start_screen(game)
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


def set_work_area(game, area):
    """Makes the desktop's usable area smaller as a taskbar or a dock would (the window manager's
    _NET_WORKAREA on the root window, which SDL and Wine read)."""
    from Xlib import Xatom
    game.start_display()
    with game.x_connection() as connection:
        connection.screen().root.change_property(connection.intern_atom("_NET_WORKAREA"),
                                                 Xatom.CARDINAL, 32, list(area))
        connection.sync()


def case_display_between_clients(game):
    """A case's X server takes a client that comes right as another leaves, and keeps what the
    one before left on the desktop: one that started over as its last client left dropped the
    client that came in that moment (a step of a case, on a busy machine) and forgot the usable
    area a case had set."""
    from Xlib import Xatom
    area = (0, 0, 1366, 728)
    set_work_area(game, area)
    for _ in range(20):
        check(game.x_output("getdisplaygeometry"), "a client coming as another left was refused")
    with game.x_connection() as connection:
        kept = connection.screen().root.get_full_property(
            connection.intern_atom("_NET_WORKAREA"), Xatom.CARDINAL)
    check(kept is not None and list(kept.value) == list(area),
          "the usable area was forgotten: %r" % (kept and list(kept.value),))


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


def case_window_exactly_the_usable_area(game):
    """A window asked for at exactly the usable area's size (a 1366 x 768 screen above a taskbar
    40 pixels high, no frame without a window manager) fits: it opens at that size, and the log
    has no line that it does not fit."""
    if game.build == "windows":
        raise Skip("Wine's frame takes room of the area: the boundary lies elsewhere there")
    game.screen = (1366, 768)
    area = (0, 0, 1366, 728)
    game.prepare_folder(settings=sized_settings(1366, 728))
    set_work_area(game, area)
    game.start()
    start_screen(game)
    window_on_the_area(game, (1366, 728), area)
    check("does not fit" not in game.log(), "logged: a window that does not fit")
    game.request_close()
    game.expect_exit(0)


def case_window_buttons_on_a_smaller_screen(game):
    """On a 1366 x 768 screen: the window dragged half off the screen, "Full Window" brings it
    back whole at the largest size that fits, "Small Window" makes it 960 x 540 about the same
    centre, still on the screen; the settings stay untouched."""
    game.screen = (1366, 768)
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_screen(game)
    area = (0, 0) + game.screen
    # Far enough that most of the window is off the screen, not so far that the button is.
    game.x("windowmove", game.window, "500", "250")
    wait_until("the dragged window", lambda: window_place(game)[:2] == (500, 250))
    for button, asked in ((FULL_WINDOW, (DESIGNED_W, DESIGNED_H)), (SMALL_WINDOW, (960, 540))):
        before = placements(game)
        game.click(button)
        wait_until("the window opened again", lambda: placements(game) > before)
        start_screen(game)
        window_on_the_area(game, asked, area)
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file changed")
    game.request_close()
    game.expect_exit(0)


def case_window_sized_from_outside(game):
    """Another program (a tiling window manager) sizes the window to 1280 x 720: the picture
    fills it, and clicks land on the buttons where the window shows them: Start New Game, then
    the applicants button, whose list names the first applicant."""
    if game.build == "windows":
        raise Skip("not tried under Wine: whether it takes a size another client sets is unknown")
    game.prepare_folder()
    game.start()
    start_screen(game)
    check(game.window_size() == (DESIGNED_W, DESIGNED_H), "window %r" % (game.window_size(),))
    game.x("windowsize", game.window, "1280", "720")
    wait_until("the window sized from outside", lambda: game.window_size() == (1280, 720))
    start_new_game(game)
    open_applicants(game)
    rest_mouse(game)
    wait_for_text(game, "the first applicant in the list", FIRST_NAME_IN_LIST,
                  re.escape(FIRST_APPLICANT))
    game.request_close()
    game.expect_exit(0)


def case_screenshots_while_sized_from_outside(game):
    """Another program sizes the window 400 times, to sizes from 1 x 1 to 4000 x 3000 up to 20 ms
    apart, with F12 before every 25th: the program lives, and each of the 16 screenshots is a
    whole PNG of the picture's size."""
    if game.build == "windows":
        raise Skip("not tried under Wine: whether it takes a size another client sets is unknown")
    game.prepare_folder()
    game.start()
    start_screen(game)
    saved = 'Screenshot saved as "screenshot_%03d.png"'

    def lives():
        code = game.process.poll()
        check(code is None, "the program ended: " + ("" if code is None else ended(code)))

    def taken(number):
        lives()
        return game.count_lines(saved % number, source="log") > 0

    pick = random.Random(400)
    shots = 0
    with game.x_connection() as connection:
        window = connection.create_resource_object("window", int(game.window))
        # The keys reach the window however small it gets: no pointer over it to follow.
        window.set_input_focus(X.RevertToParent, X.CurrentTime)
        for number in range(400):
            # F12 before every 25th size, the first of them too: the window's first new size
            # comes while the program takes the key, before it has heard of any.
            if number % 25 == 0:
                # One key a frame: the key before was taken.
                if shots:
                    wait_until("screenshot %d" % shots, lambda: taken(shots))
                game.tap("F12", 0.012)
                shots += 1
            lives()
            window.configure(width=pick.randint(1, 4000), height=pick.randint(1, 3000))
            connection.sync()
            # The pace of the sizes, as a window manager's drag gives them; nothing waits on it.
            time.sleep(pick.uniform(0, 0.02))
    wait_until("screenshot %d" % shots, lambda: taken(shots))
    for number in range(1, shots + 1):
        check(png_size(game.path("screenshot_%03d.png" % number)) == (DESIGNED_W, DESIGNED_H),
              "screenshot %d size" % number)
    game.request_close()
    game.expect_exit(0)
