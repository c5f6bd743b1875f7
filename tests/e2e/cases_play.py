"""The play loop as a player plays it: hiring, shifts, dismissing, buying and selling, the debug
overlay, the game-over screen; and the world going on after the desks are sold."""

import re

from harness import SETTINGS, check, wait_until
from screen import read_text, wait_for_text
from steps import (APPLICANTS_CAPTION, APPLICANTS_LIST, BUY_OR_SELL, CLOCK_SLOT, COMPUTER_SPOTS, DATASHEET,
                   DATASHEET_FACTS, DATASHEET_WAGE, DATASHEET_WORKING, EMPLOYEES_BUTTON,
                   EMPLOYEES_LIST, FIRST_APPLICANT, FIRST_EMPLOYEE_ENTRY, FIRST_LIST_ENTRY,
                   HIRE_OR_DISMISS, MARKED_SETTINGS, MONEY_SLOT, NAME_ON_DATASHEET, OFF_THE_MAP,
                   SHIFT_BUTTON, THIRD_EMPLOYEE_NAME, WORKER_OVERLAY, buy_computer, leave,
                   list_shown_line, money_text, open_applicants, rest_mouse, sell_device,
                   start_new_game, wait_for_game_over)


def shift_chosen(picture, shift):
    """The shift's button is green: the face left of its caption."""
    r, g, b = picture.designed((SHIFT_BUTTON[shift][0] - 32, SHIFT_BUTTON[shift][1]))
    return g > r + 30 and g > b + 30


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
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    office = start_new_game(game)
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, r"Applicants ?\(9\)")
    wait_for_text(game, "the money", MONEY_SLOT, re.escape(money_text(19000)), digits=True)

    # The first starting employee works from the new game's first hour at the first desk.
    # The list's picture, for the change when it closes, is the one that shows its entries,
    # which come a frame after the list: the log says when.
    with game.expect_line(list_shown_line("employees"), source="log"):
        with game.expect_change("the employees list", EMPLOYEES_LIST):
            game.click(EMPLOYEES_BUTTON)
    employees = game.grab()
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
    wait_for_text(game, "the applicant's name", NAME_ON_DATASHEET, re.escape(FIRST_APPLICANT))
    with game.expect_change("the hired person's facts", DATASHEET_FACTS, share=0.05):
        game.click(HIRE_OR_DISMISS)
    rest_mouse(game)
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, r"Applicants ?\(8\)")
    # The hired person joins the employees list after the two starting ones.
    with game.expect_line("open"):
        game.click(EMPLOYEES_BUTTON)
    rest_mouse(game)
    wait_for_text(game, "the hired person in the employees list", THIRD_EMPLOYEE_NAME,
                  re.escape(FIRST_APPLICANT))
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
    wait_for_text(game, "the money after the dismissal", MONEY_SLOT, re.escape(money_text(money)),
                  digits=True)
    with game.expect_change("the datasheet to close", DATASHEET):
        game.click(OFF_THE_MAP, button=3)
    with game.expect_change("the applicants list to close", APPLICANTS_LIST):
        game.click(OFF_THE_MAP, button=3)

    # The computer just bought stands on the first spot: select it and sell it, then buy again.
    buy_computer(game, COMPUTER_SPOTS[0])
    rest_mouse(game)
    wait_for_text(game, "the money after the purchase", MONEY_SLOT,
                  re.escape(money_text(money - 3000)), digits=True)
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
# desk (the in-game screen looks one row lower).
STARTING_COMPUTERS = [(640, 370), (400, 530)]
CLOCK = r"([01]\d|2[0-3]):[0-5]\d"


def world_minutes_pass(game, minutes):
    """Waits until the HUD clock, read off the screen, shows `minutes` world minutes later than it
    did at the call. (Counting the clock's changes instead made the verdict hang on how often a
    busy machine could take a picture.) A reading half a day or more ahead is a misread, not
    time gone by."""

    def clock_minutes(text):
        return int(text[:2]) * 60 + int(text[3:])

    start = clock_minutes(wait_for_text(game, "the clock", CLOCK_SLOT, CLOCK, digits=True))

    def later(picture):
        text = read_text(game, picture, CLOCK_SLOT, True)
        return (re.fullmatch(CLOCK, text) is not None
                and minutes <= (clock_minutes(text) - start) % (24 * 60) < 12 * 60)
    game.wait_for_picture("%d world minutes on the clock" % minutes, later)


def case_sold_desks_make_no_points(game):
    """Both starting computers sold while their workers sit at them: once the second is sold, no
    "create production" line follows in the next world hour (there is no desk left to work at),
    which passes at the second speed (three times the first)."""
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
    game.tap("2")
    world_minutes_pass(game, 60)
    after_sale = game.stdout().rsplit("device sold: Computer#1", 1)[1]
    check("create production" not in after_sale, "points made after the sale:\n" + after_sale)
    game.request_close()
    game.expect_exit(0)
