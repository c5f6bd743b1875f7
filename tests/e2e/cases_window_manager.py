"""The window under a real window manager (openbox): framed, minimised and restored, moved by the
manager while the player's pointer stays where it is, and put in the manager's full screen; out
of sight, minimised or covered whole, it draws nothing while the world goes on."""

import re

from PIL import Image
from Xlib import X, protocol

from cases_frames import frame_counts, magenta_pixels
from harness import Skip, check, wait_until
from screen import DESIGNED_H, DESIGNED_W, Picture, sprite, sprite_match
from steps import (SMALL_WINDOW, START_GAME, faded_in_line, placements, require_posix, rest_mouse,
                   shown_faded_in_line, sized_settings, start_new_game, start_screen,
                   window_place, window_placement)

# The menus' pointer: the middle picture of the cursor sheet, drawn with its tip 16 designed
# pixels right of and below its top left corner.
ARROW = sprite("assets/gfx/cursor.png", (32, 0, 32, 32))
ARROW_TIP = 16


def arrow_at(point):
    """Whether a picture (1:1 with the designed one) shows the menus' pointer with its tip at the
    point, exactly: a pointer drawn a pixel away is not where the player's is."""
    def shows(picture):
        return sprite_match(picture, ARROW, (point[0] - ARROW_TIP, point[1] - ARROW_TIP))[0] >= 0.95
    return shows


def wait_for_arrow(game, what, point):
    game.wait_for_picture("the pointer drawn at %r %s" % (point, what), arrow_at(point))


def manager_moves(game, x, y):
    """Asks the window manager, as a pager would, to move the window so that its picture's top left
    lies at x, y of the screen (static gravity: the window's own corner, not its frame's, whatever
    gravity the program asked for)."""
    with game.x_connection() as d:
        root = d.screen().root
        window = d.create_resource_object("window", int(game.window))
        static_gravity, x_and_y_given, from_a_pager = 10, (1 << 8) | (1 << 9), 2 << 12
        event = protocol.event.ClientMessage(
            window=window, client_type=d.intern_atom("_NET_MOVERESIZE_WINDOW"),
            data=(32, [static_gravity | x_and_y_given | from_a_pager, x, y, 0, 0]))
        root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.sync()


def viewable(game):
    with game.x_connection() as d:
        window = d.create_resource_object("window", int(game.window))
        return window.get_attributes().map_state == X.IsViewable


def case_pointer_follows_the_window_manager(game):
    """Under openbox, with the pointer left where it is: the window minimised while the pointer
    moves, then restored under it, and the window moved down by the manager so that the pointer,
    over "Small Window" before, lies over "Start New Game". The drawn pointer is where the real
    one is after each, and a click without any motion starts the game, the window keeping its
    size."""
    # Room for the whole picture, its frame and the move.
    game.screen = (2000, 1400)
    game.start_window_manager()
    game.prepare_folder()
    game.start()
    start_screen(game)
    _, _, frame = window_placement(game)
    check(frame[1] > 0, "no title bar above the window: %r" % (frame,))
    check(game.window_size() == (DESIGNED_W, DESIGNED_H), "window %r" % (game.window_size(),))

    restored_at = (1400, 300)
    place = window_place(game)
    game.x("windowminimize", game.window)
    wait_until("the window minimised", lambda: not viewable(game))
    game.x("mousemove", str(place[0] + restored_at[0]), str(place[1] + restored_at[1]))
    game.x("windowactivate", game.window)
    # The manager shows the window shrinking and growing on the way, at other places.
    wait_until("the window restored", lambda: viewable(game) and window_place(game) == place)
    wait_for_arrow(game, "after the window came back", restored_at)

    game.x("mousemove", "--window", game.window, *map(str, SMALL_WINDOW))
    wait_for_arrow(game, "over Small Window", SMALL_WINDOW)
    drop = SMALL_WINDOW[1] - START_GAME[1]
    x, y, _, _ = window_place(game)
    manager_moves(game, x, y + drop)
    wait_until("the window moved", lambda: window_place(game)[:2] == (x, y + drop))
    over_start = (SMALL_WINDOW[0], START_GAME[1])
    wait_for_arrow(game, "after the window moved", over_start)

    opened = placements(game)
    with game.expect_line(shown_faded_in_line("game"), source="log"):
        game.x("click", "1")
    check(placements(game) == opened, "the click reopened the window (Small Window)")
    check(game.count_lines(faded_in_line("startscreen"), source="log") == 1,
          "the start screen came again")
    game.request_close()
    game.expect_exit(0)


OUT_OF_SIGHT = "The window is out of sight: no frame is drawn until it shows again."
SHOWN_AGAIN = "The window shows again: frames are drawn."
# A working employee's console line, stamped with the world's time.
PRODUCTION = re.compile(r"(\d\d:\d\d \d\d\.\d\d\.\d+):  create production skill type")


def drawn(counts):
    """Frames drawn at all: whole, in part or compared and left as they were."""
    return sum(counts["whole"].values()) + counts["in part"] + counts["unchanged"]


def world_times(game):
    """The world times of the production lines printed so far."""
    return [found.group(1) for found in map(PRODUCTION.match, game.lines()) if found]


def out_of_sight_and_back(game, what, hide, show):
    """The office out of sight by `hide` and back by `show` (see the case after it)."""
    before = game.grab()
    with game.expect_line(OUT_OF_SIGHT, source="log"):
        hide()
    hidden = frame_counts(game)
    seen = set(world_times(game))
    wait_until("the world's time going on while " + what,
               lambda: len(set(world_times(game)) - seen) >= 2)
    later = frame_counts(game)
    check(drawn(later) == drawn(hidden), "frames drawn while %s: %r, then %r"
          % (what, hidden, later))
    with game.expect_line(SHOWN_AGAIN, source="log"):
        show()
    game.wait_for_picture(
        "the whole office again after it was " + what,
        lambda p: magenta_pixels(p) == 0 and p.differs_from(before) < 0.1)
    again = frame_counts(game)
    check(sum(again["whole"].values()) > sum(later["whole"].values()),
          "no whole frame after the window was %s: %r, then %r" % (what, later, again))


def case_an_office_out_of_sight_draws_nothing_while_the_world_goes_on(game):
    """The office under openbox at the fourth speed, minimised and then covered whole by another
    window: out of sight (the log says so), it draws no frame at all (the counts that SIGUSR1 prints
    stay) while the world's time goes on (the staff's production lines keep coming, stamped with
    later world times). Back in sight, it draws a whole frame (the first one, for the exposure or
    for the HUD's new texts, whichever the program saw first) and the window shows the whole office
    again, as before but for the walking staff and the HUD's texts."""
    require_posix(game)
    # Room for the whole picture and its frame.
    game.screen = (2000, 1400)
    game.start_window_manager()
    game.prepare_folder()
    game.start()
    start_new_game(game)
    rest_mouse(game)
    game.tap("4")
    # The cover's own connection: the server destroys a client's windows as it leaves.
    with game.x_connection() as d:
        screen = d.screen()
        cover = screen.root.create_window(0, 0, *game.screen, 0, screen.root_depth, X.InputOutput,
                                          X.CopyFromParent, background_pixel=0xFF00FF,
                                          override_redirect=True)

        def mapped(on):
            (cover.map if on else cover.unmap)()
            d.sync()

        out_of_sight_and_back(game, "minimised",
                              lambda: game.x("windowminimize", game.window),
                              lambda: game.x("windowactivate", game.window))
        out_of_sight_and_back(game, "covered", lambda: mapped(True), lambda: mapped(False))
    game.request_close()
    game.expect_exit(0)


def manager_full_screen(game, on):
    """Asks the window manager, as a key binding or a pager does, to put the window in its full
    screen or to let it go."""
    with game.x_connection() as d:
        window = d.create_resource_object("window", int(game.window))
        add_or_remove, from_a_pager = (1 if on else 0), 2
        event = protocol.event.ClientMessage(
            window=window, client_type=d.intern_atom("_NET_WM_STATE"),
            data=(32, [add_or_remove, d.intern_atom("_NET_WM_STATE_FULLSCREEN"), 0, from_a_pager, 0]))
        d.screen().root.send_event(event, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        d.sync()


def screen_picture(game):
    """The whole screen as the X server shows it."""
    with game.x_connection() as d:
        root = d.screen().root
        geometry = root.get_geometry()
        image = root.get_image(0, 0, geometry.width, geometry.height, X.ZPixmap, 0xffffffff)
    return Picture(Image.frombytes("RGB", (geometry.width, geometry.height), image.data, "raw", "BGRX"))


def uncovered(screen, picture, box):
    """Share of the screen's pixels (every 4th) in the box (x0, y0, x1, y1) that are not as the
    window's picture, stretched over the whole screen, shows them."""
    stretched = Picture(picture.image.resize((screen.width, screen.height), Image.BILINEAR))
    x0, y0, x1, y1 = box
    points = [(x, y) for y in range(y0, y1, 4) for x in range(x0, x1, 4)]
    off = sum(1 for x, y in points
              if max(abs(a - b) for a, b in zip(screen.pixel(x, y), stretched.pixel(x, y))) > 24)
    return off / len(points)


def case_window_manager_full_screen(game):
    """A 1280 x 720 window put in openbox's full screen (as its key or a pager asks for it) covers
    the whole 1920 x 1080 screen with the start screen stretched over it, the strips right of and
    below the window's own size too, without the game opening its window anew; a click on "Start
    New Game" starts the game; let go, the window is back at its place and size, which the
    manager may not change. The Windows program under Wine learns of the manager's full screen
    only as a move to the screen's corner, and goes into full screen itself."""
    manager_full_screen_case(game)


def case_window_manager_full_screen_direct3d9(game):
    """The same through Direct3D 9, whose device SDL resets for the window's new size, its
    textures made anew: the start screen ends up stretched over the whole screen. (How soon is
    the unit tests' to check: under a window manager Wine also asks for the picture anew once the
    manager has sized the window.)"""
    if game.build != "windows":
        raise Skip("only the Windows program has Direct3D")
    manager_full_screen_case(game, ["-directx9"])


def manager_full_screen_case(game, args=()):
    game.screen = (1920, 1080)
    game.start_window_manager()
    game.prepare_folder(settings=sized_settings(1280, 720))
    game.start(args=args)
    start_screen(game)
    game.wait_for_line("The logo's animation is over.", source="log")
    place = window_place(game)
    check(place[2:] == (1280, 720), "window %r" % (place,))
    windowed = game.grab()
    opened = placements(game)

    manager_full_screen(game, True)
    wait_until("the window over the whole screen", lambda: window_place(game) == (0, 0, 1920, 1080))
    whole = (0, 0, 1920, 1080)
    right, below = (1280, 0, 1920, 1080), (0, 720, 1920, 1080)
    screen = wait_until("the start screen over the whole screen", lambda: (
        lambda shown: shown if uncovered(shown, windowed, whole) < 0.02 else None)(screen_picture(game)))
    for strip in (right, below):
        check(uncovered(screen, windowed, strip) < 0.02, "the screen's strip %r is uncovered" % (strip,))
    check(placements(game) == opened, "the window was opened anew")

    with game.expect_line(shown_faded_in_line("game"), source="log"):
        game.click(START_GAME)
    game.wait_for_picture("the office", lambda p: p.differs_from(screen) > 0.3)

    if game.build == "windows":
        # Let go under Wine, the window came back at its place in 8 of 9 busy runs; in one it did
        # not within two minutes (Wine, which asks the manager for full screen itself for a window
        # that covers its monitor, against the program's leaving it): not a rule checked here yet.
        game.request_close()
        game.expect_exit(0)
        return
    manager_full_screen(game, False)
    wait_until("the window back at its place", lambda: window_place(game) == place)

    def pinned():
        with game.x_connection() as d:
            hints = d.create_resource_object("window", int(game.window)).get_wm_normal_hints()
        return (hints.min_width, hints.min_height, hints.max_width, hints.max_height) == (1280, 720) * 2
    wait_until("the window's size pinned again", pinned)
    game.request_close()
    game.expect_exit(0)
