"""Starting and ending: a first start, the window buttons, each way out of the program, the
screenshot key, a start without a display, the run command and a second copy in the same folder."""

import os
import re
import shutil
import signal
import subprocess

from PIL import Image

from harness import HANG, REPO, SETTINGS, TITLE, Failure, Skip, check, wait_until
from screen import Picture, png_size
from steps import (DEFAULT_SETTINGS, FULL_WINDOW, MARKED_SETTINGS, SMALL_WINDOW, faded_in_line,
                   require_posix, settings_lines, start_new_game, start_screen, wait_for_game_over)


def case_first_run(game):
    """No config folder at all: the window opens at 1920 x 1080, a brief Escape ends the program
    and the settings file appears with the four settings at 0."""
    game.prepare_folder(with_config=False)
    game.start()
    check(game.title() == TITLE, "title " + game.title())
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    start_screen(game)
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
    start_screen(game)
    game.click(SMALL_WINDOW)
    wait_until("the small window", lambda: game.window_size() == (960, 540))
    start_screen(game)
    game.click(FULL_WINDOW)
    wait_until("the full window", lambda: game.window_size() == (1920, 1080))
    start_screen(game)
    check(game.read(SETTINGS) == MARKED_SETTINGS, "settings file changed")
    game.request_close()
    game.expect_exit(0)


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
    """F12 writes the next free screenshot number, a whole 1920 x 1080 picture of the start
    screen as the window shows it."""
    game.prepare_folder()
    for number in (1, 2, 3):
        game.write("screenshot_%03d.png" % number, b"")
    game.start()
    start_screen(game)
    # The logo's animation is the start screen's last motion: after its end the window shows
    # what it showed at the key.
    game.wait_for_line("The logo's animation is over.", source="log")
    game.tap("F12", 0.012)
    game.wait_for_line('Screenshot saved as "screenshot_004.png"', source="log")
    check(png_size(game.path("screenshot_004.png")) == (1920, 1080), "screenshot size")
    shown = game.grab()
    with Image.open(game.path("screenshot_004.png")) as image:
        taken = Picture(image.resize((shown.width, shown.height)))
    check(taken.differs_from(shown) < 0.02, "the screenshot is not the picture shown")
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
        start_screen(game)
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


def case_second_copy(game):
    """A second copy of the program started in the same folder logs to log.app.2.txt; the first
    copy's log file keeps every line, and both end normally."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_screen(game)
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
        # The loop has asked for requests to end once the start screen has faded in. Before the
        # loop's first pass, a request left unanswered for a second ends the start with status 1.
        wait_until("the second copy's start screen",
                   lambda: faded_in_line("startscreen") in game.read("log.app.2.txt").decode())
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
        status = second.wait(timeout=60)
        check(status == 0, "the second copy ended with status %d; its stderr:\n%s"
              % (status, game.read("stderr2.txt").decode(errors="replace")))
    finally:
        if second.poll() is None:
            os.killpg(second.pid, signal.SIGKILL)
            second.wait()
    game.request_close()
    game.expect_exit(0)
    check(game.read("log.app.txt").startswith(first_log), "the first copy's log was emptied")


def two_copies_at_once(game, link):
    """Two copies of the program started at the same moment in a fresh folder with no log yet
    (or with a symbolic link under log.app.txt to a file of the player's): one logs to log.app.txt,
    the other to log.app.2.txt and says so, and each file holds that copy's lines, whole, and no
    other copy's. The link is replaced, never written through."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    if link:
        require_posix(game)
        game.write("notes.txt", b"the player's notes\n")
        os.symlink("notes.txt", game.path("log.app.txt"))
    game.start(wait_for_window=False)
    command = (["wine"] if game.build == "windows" else []) + [game.program]
    with open(game.path("stdout2.txt"), "wb") as out, open(game.path("stderr2.txt"), "wb") as err:
        second = subprocess.Popen(command, cwd=game.dir, env=game.env, stdout=out, stderr=err,
                                  start_new_session=True)
    logs = ("log.app.txt", "log.app.2.txt")
    # A copy takes the time once for its log line and once for its console line: lines are
    # compared after their time column.
    untimed = len("[00:00:00] ")

    def log_lines(name):
        """A log file's title, its entries and what follows the last line end; None while there
        is no regular file of that name."""
        path = game.path(name)
        if os.path.islink(path) or not os.path.isfile(path):
            return None
        lines = game.read(name).decode("latin-1").split("\r\n")
        return lines[0], [line[untimed:] for line in lines[1:-1]], lines[-1]

    def started(name):
        read = log_lines(name)
        return read and any(line.endswith(faded_in_line("startscreen")) for line in read[1])

    def both_windows():
        found = game.x_output("search", "--onlyvisible", "--name", "^%s$" % TITLE).split()
        return found if len(found) == 2 else None
    try:
        wait_until("both copies' start screens", lambda: all(started(name) for name in logs))
        for window in wait_until("both windows", both_windows):
            game.window = window
            game.request_close()
        status = second.wait(timeout=HANG)
        check(status == 0, "the second copy ended with status %d; its stderr:\n%s"
              % (status, game.read("stderr2.txt").decode(errors="replace")))
    finally:
        if second.poll() is None:
            os.killpg(second.pid, signal.SIGKILL)
            second.wait()
    game.expect_exit(0)
    second_console = game.read("stdout2.txt").decode(errors="replace").replace("\r\n", "\n")
    consoles = [[line[untimed:] for line in lines]
                for lines in (game.lines(), second_console.split("\n"))]
    moved = ('"log.app.txt" is in use by another copy of the program; this copy logs to '
             '"log.app.2.txt".')
    moving = [copy for copy, lines in enumerate(consoles)
              if any(line.endswith(moved) for line in lines)]
    check(len(moving) == 1, "copies that said they log to log.app.2.txt: %r" % moving)
    for name, copy in ((logs[0], 1 - moving[0]), (logs[1], moving[0])):
        title, entries, end = log_lines(name)
        strays = [line for line in entries if line not in consoles[copy]]
        starts = sum(line.endswith(faded_in_line("startscreen")) for line in entries)
        check(title == "App Log v1.0" and end == "" and not strays and starts == 1,
              "%s: lines of no one copy %r\n%s" % (name, strays, game.read(name).decode("latin-1")))
    check(not os.path.exists(game.path("log.app.3.txt")), "a third log")
    if link:
        check(game.read("notes.txt") == b"the player's notes\n",
              "notes.txt: %r" % game.read("notes.txt"))


def case_two_copies_at_once(game):
    two_copies_at_once(game, link=False)


def case_two_copies_at_once_over_a_link(game):
    two_copies_at_once(game, link=True)
