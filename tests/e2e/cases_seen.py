"""What the player reads and sees: the office's texts at full and half size, the avatars, a desk
in place of a spot's boxes, the device list's pictures, the buy button's caption, what a
click on a monitor picks, and the floor scaled without seams."""

import difflib
import re

from harness import SETTINGS, Failure, check, wait_until
from screen import (picture_distance, png_height, read_text, sheet_sprite, shrunk_sprite, sprite,
                    sprite_match, wait_for_text, window_box)
from steps import (APPLICANTS_CAPTION, BUY_CAPTION, CLOCK_SLOT, COMPUTER_SPOTS, DATASHEET,
                   DATE_SLOT,
                   DEVICE_LIST, FIRST_APPLICANT, FIRST_DEVICE_ENTRY, FIRST_LIST_ENTRY,
                   FIRST_NAME_IN_LIST, MARKED_SETTINGS, MONEY_SLOT, NAME_ON_DATASHEET, OFF_THE_MAP,
                   SPOT_SHEET_PRICE, START_GAME, START_MONEY, buy_computer, choose_computer, leave,
                   list_shown_line, open_applicants, rest_mouse, sell_device, shown_faded_in_line,
                   sized_settings, start_new_game, start_screen)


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


def similar(text, expected):
    return difflib.SequenceMatcher(None, text, expected).ratio()


def read_the_office(game, width, exact):
    """What a player reads in the new office at a window width: the money, the clock (at full
    size together with the date beside it), the applicants button, the first applicant's name in the list and on the datasheet, and a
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
            return wait_for_text(game, what, box, pattern or re.escape(expected), digits)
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
    if exact:
        clock_and_date_agree(game)
    else:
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


def clock_and_date_agree(game):
    """The HUD's clock and date, read off one picture once the clock has passed 00:48, tell the
    same world time: on the first world day of 1985 the day of the month moves on every 48
    world minutes of the clock. (At the very start of such a day the date may still name the
    day before.) The second speed (three times the first) brings the clock there sooner and
    still leaves most of the first day; the first speed is back after the check."""
    game.tap("2")
    seen = [("", "")]

    def reads(picture):
        seen[0] = (read_text(game, picture, CLOCK_SLOT, True),
                   read_text(game, picture, DATE_SLOT, True))
        return (re.fullmatch(r"([01]\d|2[0-3]):[0-5]\d", seen[0][0]) is not None
                and seen[0][0] > "00:48"
                and re.fullmatch(r"\d\d\.\d\d\.\d{4}", seen[0][1]) is not None)
    try:
        game.wait_for_picture("the clock past 00:48 and the date", reads)
    except Failure:
        raise Failure("the clock and the date: read %r" % (seen[0],))
    game.tap("1")
    clock, date = seen[0]
    minutes = int(clock[:2]) * 60 + int(clock[3:])
    day = minutes // 48 + 1
    check(date[2:] == ".01.1985" and (int(date[:2]) == day or (
        minutes % 48 == 0 and int(date[:2]) == day - 1)), "clock %s, date %s" % (clock, date))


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
        # The caption comes with the list, its entries a frame later, which the log says.
        with game.expect_line("select spot"), \
                game.expect_line(list_shown_line("devices"), source="log"):
            with game.expect_change("the device list", DEVICE_LIST):
                game.click(spot)
        rest_mouse(game)
        before = game.grab()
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
    start = start_screen(game)
    with game.expect_line(shown_faded_in_line("game"), source="log"):
        game.click(START_GAME)
    try:
        game.wait_for_picture("the scaled floor", lambda p: p.differs_from(start) > 0.3 and scaled(p))
    except Failure:
        raise Failure("%d of %d floor pixels differ from the full-size floor" % tuple(off))
    leave(game)
