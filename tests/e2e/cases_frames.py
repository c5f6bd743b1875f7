"""How frames reach the window: only what changed is drawn again, the window shows every frame
whole whatever its back buffer keeps across a swap, and the program counts why it drew frames
whole (SIGUSR1 prints the counts)."""

import re
import signal

from harness import check, wait_until
from steps import (open_applicants, require_posix, rest_mouse, start_new_game, start_screen,
                   window_place)

FRAMES = re.compile(r"Frames: (\d+) whole \((.*)\), (\d+) in part, (\d+) unchanged")
REASONS = ["new texture", "exposure", "size", "blend over the picture", "too many changed parts",
           "other calls", "other"]
# What a driver's spoilt back buffer holds in the test seam (VORNIX_GL_BUFFER_AGE).
SPOILT = (255, 0, 255)


def counts_lines(game):
    return [line for line in game.lines() if FRAMES.fullmatch(line)]


def frame_counts(game):
    """Asks the program for its frame counts; returns them once it printed them: whole redraws
    by reason, frames drawn in part and frames not drawn."""
    count = len(counts_lines(game))
    game.send_signal(signal.SIGUSR1)
    wait_until("the frame counts", lambda: len(counts_lines(game)) > count)
    found = FRAMES.fullmatch(counts_lines(game)[-1])
    reasons = dict(part.rsplit(" ", 1) for part in found.group(2).split(", "))
    check(list(reasons) == REASONS, "reasons: %r" % list(reasons))
    return {"whole": {name: int(value) for name, value in reasons.items()},
            "in part": int(found.group(3)), "unchanged": int(found.group(4))}


def spoilt_pixels(picture):
    return sum(1 for y in range(picture.height) for x in range(picture.width)
               if picture.pixel(x, y) == SPOILT)


def check_not_spoilt(picture, what):
    spoilt = spoilt_pixels(picture)
    check(spoilt == 0, "%s: %d pixels of the spoilt back buffer show" % (what, spoilt))


def case_idle_screens_draw_nothing_whole(game):
    """The start screen at rest draws no frame at all, and the office with its staff walking draws
    them in part: a blend over the picture, too many changed parts, an exposure or a new size
    would draw frames whole, and the counts that SIGUSR1 prints would say so."""
    require_posix(game)
    game.prepare_folder()
    game.start()
    start_screen(game)
    # The fade-in and the logo's animation are the start screen's only motion; each says its end
    # in the log as it draws its last frame, and a count printed after that includes that frame.
    game.wait_for_line("The logo's animation is over.", source="log")
    # The poll that follows the flip printing a count takes the input sent before it (the
    # pointer moved onto the window as it opened), and the next frame draws it.
    frame_counts(game)
    resting = frame_counts(game)
    # Each count is printed at a flip: the frames between the two include at least that one.
    rested = frame_counts(game)
    check(rested["whole"] == resting["whole"] and rested["in part"] == resting["in part"]
          and rested["unchanged"] > resting["unchanged"], "%r, then %r" % (resting, rested))

    office = start_new_game(game)
    before = frame_counts(game)
    game.wait_for_picture("staff walking", lambda p: p.differs_from(office) > 0)
    after = frame_counts(game)
    check(after["in part"] > before["in part"], "%r, then %r" % (before, after))
    for reason in ("exposure", "size", "blend over the picture", "too many changed parts"):
        check(after["whole"][reason] == before["whole"][reason], "%r, then %r" % (before, after))
    game.request_close()
    game.expect_exit(0)


def spoilt_back_buffer(game, part_copies):
    """A driver that leaves nothing of the frame shown in the back buffer (the test seam answers
    the buffer-age query with 2 and spoils the back buffer before each copy), with or without
    copies of parts of it onto the window: the office with its staff walking and the applicants
    list opened show the whole of every frame."""
    require_posix(game)
    game.env["VORNIX_GL_BUFFER_AGE"] = "2"
    game.env["VORNIX_GL_SUB_BUFFER"] = "1" if part_copies else "0"
    game.prepare_folder()
    game.start()
    check_not_spoilt(start_screen(game), "the start screen")
    office = start_new_game(game)
    before = frame_counts(game)
    check_not_spoilt(office, "the office")
    walked = game.wait_for_picture("staff walking", lambda p: p.differs_from(office) > 0)
    check_not_spoilt(walked, "the office, later")
    open_applicants(game)
    check_not_spoilt(game.grab(), "the applicants list")
    after = frame_counts(game)
    check(after["in part"] > before["in part"], "no frame was drawn in part: %r" % after)
    game.request_close()
    game.expect_exit(0)


def case_a_back_buffer_that_keeps_nothing_shows_no_stale_pixel(game):
    """Changed parts go onto the window without a swap (GLX_MESA_copy_sub_buffer, as under Xvfb)."""
    spoilt_back_buffer(game, True)


def case_a_back_buffer_that_keeps_nothing_gets_the_whole_frame(game):
    """Without such copies every changed frame is copied whole into the back buffer."""
    spoilt_back_buffer(game, False)


def magenta_pixels(picture):
    """Pixels of the colour of what lies over the window or beneath it in the case below."""
    colours = picture.image.getcolors(maxcolors=picture.width * picture.height)
    return sum(count for count, colour in colours if colour == SPOILT)


def case_a_fitted_window_shows_no_stale_pixel(game):
    """A first start on a 1280 x 720 screen: the window is made at the designed size and fitted to
    the screen, as most players get it, and its frames still go straight into its back buffer
    (the console says so) as a window opened at its size does. Covered by another window, then
    moved half off the screen and back, it shows its whole picture again: nothing stays of the
    window over it or of the one beneath it (both magenta). So on the start screen at rest, which
    draws nothing unless the window system asks for its picture, and in the office at the fourth
    speed and the first, where the staff walk."""
    require_posix(game)
    from Xlib import X, display
    game.screen = (1280, 720)
    game.prepare_folder()
    game.start_display()
    connection = display.Display(game.env["DISPLAY"])
    root = connection.screen().root

    def magenta_window(x, y, width, height):
        window = root.create_window(x, y, width, height, 0, connection.screen().root_depth,
                                    X.InputOutput, X.CopyFromParent, background_pixel=0xFF00FF,
                                    override_redirect=True)
        window.map()
        # Shown once the server answered; the window beneath keeps nothing of the part covered
        # (the server keeps no copy of it).
        connection.sync()
        return window

    def covered_and_moved(what):
        magenta_window(300, 200, 500, 300).destroy()
        connection.sync()
        game.wait_for_picture(what + ", uncovered", lambda p: magenta_pixels(p) == 0)
        for place in ((-640, -360), (0, 0)):
            game.x("windowmove", game.window, str(place[0]), str(place[1]))
            wait_until("the window moved", lambda: window_place(game)[:2] == place)
        game.wait_for_picture(what + ", back on the screen", lambda p: magenta_pixels(p) == 0)

    try:
        magenta_window(0, 0, *game.screen)
        game.start()
        game.wait_for_line("Frames are drawn straight into the window's back buffer of 1280 x 720.")
        start_screen(game)
        game.wait_for_line("The logo's animation is over.", source="log")
        covered_and_moved("the start screen")
        start_new_game(game)
        for speed in ("4", "1"):
            rest_mouse(game)
            game.tap(speed)
            covered_and_moved("the office at speed " + speed)
    finally:
        connection.close()
    game.request_close()
    game.expect_exit(0)
