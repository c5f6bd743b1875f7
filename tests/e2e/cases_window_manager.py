"""The window under a real window manager (openbox): framed, minimised and restored, moved by the
manager while the player's pointer stays where it is."""

from Xlib import X, protocol

from harness import check, wait_until
from screen import DESIGNED_H, DESIGNED_W, sprite, sprite_match
from steps import (SMALL_WINDOW, START_GAME, faded_in_line, placements, shown_faded_in_line,
                   start_screen, window_place, window_placement)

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
