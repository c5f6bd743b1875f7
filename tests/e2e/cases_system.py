"""The process's surroundings: a file size limit, the working folder removed, the display lost,
the console's reader gone, standard descriptors closed."""

import os
import shutil

from harness import REPO, check, wait_until
from steps import open_applicants, require_posix, start_new_game, start_screen


def console_has(game, text):
    return text in game.stdout()


def case_file_size_limit(game):
    """Under a file size limit of 8 KiB (`ulimit -f 8`) the program plays on: F12 says the
    screenshot could not be saved and leaves no file, not even a part of one, and the close
    request ends the program normally."""
    require_posix(game)
    game.prepare_folder()
    game.start(["bash", "-c", 'ulimit -f 8 && exec "$0"', game.program])
    start_screen(game)
    with game.expect_line('Screenshot could not be saved as "screenshot_001.png" (the folder cannot '
                          'be written to, the disk is full or the file size limit is reached); no '
                          'file was left.', source="log"):
        game.tap("F12", 0.012)
    left = [name for name in os.listdir(game.dir) if name.startswith("screenshot")]
    check(not left, "files left: %r" % left)
    check(not console_has(game, "Screenshot saved"), "a screenshot was reported as saved")
    game.request_close()
    game.expect_exit(0)


def case_folder_removed_while_playing(game):
    """The working folder removed in the middle of a game: the log's lines go on to the console,
    the game plays on, and the close request ends it with status 0."""
    require_posix(game)
    folder = game.path("play")
    os.mkdir(folder)
    os.symlink(os.path.join(REPO, "assets"), os.path.join(folder, "assets"))
    shutil.copytree(os.path.join(REPO, "config"), os.path.join(folder, "config"),
                    ignore=shutil.ignore_patterns("settings.xml"))
    game.start(cwd=folder)
    start_new_game(game)
    shutil.rmtree(folder)
    open_applicants(game)
    game.request_close()
    game.expect_exit(0)
    check(console_has(game, 'The log file "log.app.txt" cannot be written (its folder is gone); '
                            'its lines go to the console only.'), "console:\n" + game.stdout())


def case_display_lost(game):
    """The X server ends in the middle of a game: the program ends with status 1 and one line
    that says why, without a crash or a sanitizer report."""
    require_posix(game)
    game.prepare_folder()
    game.start()
    start_new_game(game)
    game.xvfb.kill()
    game.xvfb.wait()
    game.expect_exit(1)
    check(game.stderr().splitlines() == ["The connection to the display was lost; Vornix ends."],
          "stderr:\n" + game.stderr())


def case_console_reader_gone(game):
    """`vornix | head -1`: once the console's reader is gone, the console lines are lost, the log
    says so once, and the program plays on and ends normally."""
    require_posix(game)
    game.prepare_folder()
    game.start(["bash", "-c", '"$0" | { head -1; : > head-ended; }; exit "${PIPESTATUS[0]}"',
                game.program])
    start_screen(game)
    wait_until("head's end", lambda: os.path.exists(game.path("head-ended")))
    # A line after head's end: the console fails for it, if not before.
    game.tap("F12", 0.012)
    game.wait_for_line('Screenshot saved as "screenshot_001.png"', source="log")
    check(game.count_lines("The console cannot be written to; its lines go to the log file only.",
                           source="log") == 1, "log:\n" + game.log())
    check(len(game.lines()) == 1, "console:\n" + game.stdout())
    game.request_close()
    game.expect_exit(0)


def case_closed_descriptors(game):
    """Started with standard input, output and error closed, the program plays as usual (its
    console lines go nowhere, not into a file or connection it opened) and ends normally."""
    require_posix(game)
    game.prepare_folder()
    game.start(["bash", "-c", 'exec "$0" <&- >&- 2>&-', game.program])
    start_new_game(game)
    game.request_close()
    game.expect_exit(0)
    check(game.stdout() == "", "console:\n" + game.stdout())
    check("App Log v1.0" in game.log(), "log:\n" + game.log())
