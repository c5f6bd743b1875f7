"""The process's surroundings: a file size limit, too little memory, the working folder removed,
the display lost or stopped, the console's reader gone or stalled, the sound library held by what
the environment names, standard descriptors closed, requests to end by signal, a flood of another
client's window changes."""

import fcntl
import os
import shutil
import signal
import subprocess
import sys

from harness import (HANG, REPO, SETTINGS, Failure, Skip, check, ended, sanitizer_options,
                     wait_until)
from screen import png_size
from steps import (APPLICANTS_BUTTON, APPLICANTS_LIST, DEFAULT_SETTINGS, MARKED_SETTINGS,
                   add_resources, list_shown_line, png_bytes, require_posix, settings_lines,
                   start_new_game, start_screen)

CONSOLE_NOTE = "The console cannot be written to; its lines go to the log file only."
SHORT_OF_MEMORY = "Too little memory for the screenshot."
NOT_SAVED = ('Screenshot could not be saved as "screenshot_001.png" (the folder cannot be written '
             'to, the disk is full or the file size limit is reached); no file was left.')
F_SETPIPE_SZ = 1031
NOT_ANSWERING = ("Vornix was asked to end and does not answer (its display or a device does not "
                 "respond); it ends at once, without its normal end.")
SOUND_HELD = ("The sound output did not start within 5 seconds: the audio library waits on "
              "something (a file it reads that does not end, as one that ALSA_CONFIG_PATH, "
              "~/.asoundrc or PULSE_CLIENTCONFIG may name, or a sound server that does not "
              "answer); its trial start was ended, and the game plays without sound.")
# Runs the command in argv[2:] with its standard output one end of a socket pair or a pipe
# (argv[1]) that is full from the start, as when its reader stopped reading long ago. The other
# end stays open in the program, which never reads it: the reader is there and does not read.
FULL_CONSOLE = r"""
import fcntl, os, socket, sys
if sys.argv[1] == "socket":
    ends = socket.socketpair()
    ends[1].setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4096)
    reader, writer = (end.detach() for end in ends)
else:
    reader, writer = os.pipe()
    fcntl.fcntl(writer, 1031, 4096)
os.set_blocking(writer, False)
try:
    while True:
        os.write(writer, b"-" * 512)
except BlockingIOError:
    pass
os.set_blocking(writer, True)
os.dup2(writer, 1)
os.set_inheritable(reader, True)
os.execvp(sys.argv[2], sys.argv[2:])
"""

# Runs argv[2:] with the signals named in argv[1] blocked: the mask survives exec.
BLOCKED_BY_THE_STARTER = r"""
import os, signal, sys
signal.pthread_sigmask(signal.SIG_BLOCK, [signal.Signals[name] for name in sys.argv[1].split(",")])
os.execv(sys.argv[2], sys.argv[2:])
"""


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
    with game.expect_line(NOT_SAVED, source="log"):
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
    # Played on: the applicants list opens, and the log's line for its entries comes on the
    # console (the log file is gone with its folder).
    shown = list_shown_line("applicants")
    with game.expect_change("the applicants list", APPLICANTS_LIST):
        game.click(APPLICANTS_BUTTON)
    wait_until("%r on the console" % shown, lambda: any(line.endswith(shown) for line in game.lines()))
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


def case_window_destroyed_from_outside(game):
    """Another X client destroys the game's window (a window manager's forced close, `xdotool
    windowclose`): the program ends as on a close request, with the log's line, the settings
    written and status 0, without a crash."""
    require_posix(game)
    game.prepare_folder()
    game.start()
    start_new_game(game)
    game.x("windowclose", game.window)
    game.expect_exit(0)
    line = "The window was destroyed by another program; Vornix ends as on a close request."
    check(game.count_lines(line, source="log") == 1, "log:\n" + game.log())
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def case_sound_configuration_that_blocks(game):
    """ALSA_CONFIG_PATH naming a named pipe, which the sound library would wait on for ever: the
    start screen comes, the log says why the ALSA engine was not opened, and the close request
    ends the program normally."""
    require_posix(game)
    game.prepare_folder()
    os.mkfifo(game.path("asound.pipe"))
    game.env["ALSA_CONFIG_PATH"] = game.path("asound.pipe")
    game.start()
    start_screen(game)
    line = ('ALSA_CONFIG_PATH names "%s", which is no regular file: the ALSA engine is not opened.'
            % game.path("asound.pipe"))
    check(game.count_lines(line, source="log") >= 1, "log:\n" + game.log())
    game.request_close()
    game.expect_exit(0)


def case_no_thread_allowed(game):
    """With no thread allowed (a limit of processes of 1, as a container's pid limit can set), the
    start ends with status 1 and one line that says why, instead of waiting for ever inside the
    graphics driver. The limit counts a user's processes and does not bind root: the program runs
    as the user nobody."""
    require_posix(game)
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        raise Skip("needs root and setpriv to start the program as another user")
    game.prepare_folder()
    os.chmod(game.dir, 0o777)
    # LeakSanitizer's check at the end stops the program's threads from a thread of its own,
    # which this limit refuses: the check cannot run here.
    game.env["ASAN_OPTIONS"] = ":".join(filter(None, [game.env.get("ASAN_OPTIONS"), "detect_leaks=0"]))
    game.start(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "bash", "-c",
                'ulimit -u 1 && exec "$0"', game.program], wait_for_window=False)
    game.expect_exit(1)
    line = ("Vornix cannot make the threads it needs (Resource temporarily unavailable): the limit "
            "of processes (ulimit -u) or the container's is reached.")
    check(game.stderr().splitlines() == [line], "stderr:\n" + game.stderr())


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
    check(game.count_lines(CONSOLE_NOTE, source="log") == 1, "log:\n" + game.log())
    check(len(game.lines()) == 1, "console:\n" + game.stdout())
    game.request_close()
    game.expect_exit(0)


# Runs the command in argv[1:] with its standard output one end of a socket pair whose other end
# is closed: a journal or log collector that has gone.
GONE_SOCKET = r"""
import os, socket, sys
reader, writer = socket.socketpair()
os.dup2(writer.detach(), 1)
reader.close()
os.execvp(sys.argv[1], sys.argv[1:])
"""


def case_console_socket_reader_gone(game):
    """Standard output a socket (a session's journal) whose reader is gone: the program cannot make
    a socket not wait, so its lines would go through the console's thread; they are reported lost
    instead of being queued to be lost unseen, the log says so once, and the program plays on and
    ends normally."""
    require_posix(game)
    game.prepare_folder()
    game.start([sys.executable, "-c", GONE_SOCKET, game.program])
    start_screen(game)
    with game.expect_line('Screenshot saved as "screenshot_001.png"', source="log"):
        game.tap("F12", 0.012)
    check(game.count_lines(CONSOLE_NOTE, source="log") == 1, "log:\n" + game.log())
    game.request_close()
    game.expect_exit(0)


def case_closed_descriptors(game):
    """Started with standard input, output and error closed, the program plays as usual (its
    console lines go nowhere, not into a file or connection it opened) and ends normally."""
    require_posix(game)
    game.prepare_folder()
    game.sanitizer_output_to_files()
    game.start(["bash", "-c", 'exec "$0" <&- >&- 2>&-', game.program])
    start_new_game(game)
    game.request_close()
    game.expect_exit(0)
    check(game.stdout() == "", "console:\n" + game.stdout())
    check("App Log v1.0" in game.log(), "log:\n" + game.log())


def case_console_reader_stalls(game):
    """Standard output a pipe whose reader stays but stops reading (a pager, a paused terminal, a
    stuck log collector), here one of a single page that is full from the start: console lines
    are dropped with the log's note, the game plays on (F12 saves its screenshot) and SIGTERM
    ends it normally, with the settings written."""
    require_posix(game)
    game.prepare_folder()
    os.mkfifo(game.path("console"))
    reader = os.open(game.path("console"), os.O_RDONLY | os.O_NONBLOCK)
    try:
        size = fcntl.fcntl(reader, F_SETPIPE_SZ, 4096)
        with open(game.path("console"), "wb") as writer:
            writer.write(b"-" * size)
        game.start(["bash", "-c", 'exec "$0" > console', game.program])
        start_screen(game)
        game.wait_for_line(CONSOLE_NOTE, source="log")
        with game.expect_line('Screenshot saved as "screenshot_001.png"', source="log"):
            game.tap("F12", 0.012)
        game.send_signal(signal.SIGTERM)
        game.expect_exit(0)
    finally:
        os.close(reader)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def console_that_waits(game, kind, command):
    """The program plays on beside a console that holds every write (full, its reader not
    reading) and that it cannot make not to wait: a screenshot after each of many F12 presses
    (each writes console lines), and SIGTERM ends it normally, with the settings written."""
    game.start([sys.executable, "-c", FULL_CONSOLE, kind] + command)
    start_new_game(game)
    for number in range(1, 31):
        with game.expect_line('Screenshot saved as "screenshot_%03d.png"' % number, source="log"):
            game.tap("F12", 0.012)
    game.send_signal(signal.SIGTERM)
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def case_console_socket_stalls(game):
    """Standard output a socket (as a session's journal connects a program) whose reader stops
    reading: the program cannot make a socket not wait, so its console lines go through a
    thread and a queue that drops what it cannot hold; the game never waits for the console."""
    require_posix(game)
    game.prepare_folder()
    console_that_waits(game, "socket", [game.program])


def case_console_pipe_of_another_user_stalls(game):
    """Standard output a pipe that another user made (root's, the program running as nobody),
    whose reader stops reading: /proc refuses to open it again without waiting, so its lines go
    through the console's thread, as a socket's do."""
    require_posix(game)
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        raise Skip("needs root and setpriv to start the program as another user")
    game.prepare_folder()
    for folder, names, files in os.walk(game.dir):
        for name in [folder] + [os.path.join(folder, name) for name in files]:
            if not os.path.islink(name):
                os.chmod(name, 0o777)
    console_that_waits(game, "pipe", ["setpriv", "--reuid=nobody", "--regid=nogroup",
                                      "--clear-groups", game.program])


def case_display_stopped_then_sigterm(game):
    """The X server stops in the middle of a game (SIGSTOP, as a frozen display or a dead link to
    it), then SIGTERM: the program cannot go on with its frame nor its end, and ends within seconds
    with status 1 and the line that says why, while the server stays stopped."""
    require_posix(game)
    game.prepare_folder()
    game.start()
    display_stopped_then_sigterm(game)


def case_backstop_signal_blocked_by_the_starter(game):
    """As display_stopped_then_sigterm, with the signal of the end's backstop (SIGALRM) blocked by
    whatever started the program (a signal mask survives exec): the program still ends within
    seconds with status 1 and its line."""
    require_posix(game)
    game.prepare_folder()
    game.start(blocked_by_the_starter(game, "SIGALRM"))
    display_stopped_then_sigterm(game)


def case_end_signals_blocked_by_the_starter(game):
    """Started with SIGTERM, SIGINT, SIGHUP and SIGALRM blocked (a launcher's thread that blocks
    signals hands its mask on through exec): SIGTERM still ends the program with its normal end,
    the settings written and status 0."""
    require_posix(game)
    game.prepare_folder()
    game.start(blocked_by_the_starter(game, "SIGTERM,SIGINT,SIGHUP,SIGALRM"))
    start_screen(game)
    game.send_signal(signal.SIGTERM)
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def blocked_by_the_starter(game, names):
    """The command that starts the program with the signals `names` (comma-separated) blocked."""
    return [sys.executable, "-c", BLOCKED_BY_THE_STARTER, names, game.program]


def display_stopped_then_sigterm(game):
    """In a game, the X server stopped, then SIGTERM: the backstop ends the program with status 1
    and its one line."""
    start_new_game(game)
    game.xvfb.send_signal(signal.SIGSTOP)
    try:
        game.send_signal(signal.SIGTERM)
        game.expect_exit(1)
    finally:
        game.xvfb.send_signal(signal.SIGCONT)
    check(game.stderr().splitlines() == [NOT_ANSWERING], "stderr:\n" + game.stderr())


def case_sound_start_held(game):
    """The sound library waits for ever on what the environment names, beyond any list of names
    the program could check: ~/.asoundrc a named pipe, ALSA_CONFIG_PATH a ~/ path to one,
    PULSE_CLIENTCONFIG one. Each time the start screen comes, the log says that and why the game
    plays without sound, and the close request ends the program normally (the held thread does
    not hold the end)."""
    require_posix(game)
    game.prepare_folder()
    held = game.path("held.pipe")
    os.mkfifo(held)
    game.env["HOME"] = game.dir
    for what, names, asoundrc in ((".asoundrc", {}, True),
                                  ("ALSA_CONFIG_PATH", {"ALSA_CONFIG_PATH": "~/held.pipe"}, False),
                                  ("PULSE_CLIENTCONFIG", {"PULSE_CLIENTCONFIG": held}, False)):
        if asoundrc:
            os.symlink(held, game.path(".asoundrc"))
        game.env.update(names)
        game.start()
        start_screen(game)
        check(game.count_lines(SOUND_HELD, source="log") == 1, "%s:\nlog:\n%s" % (what, game.log()))
        game.request_close()
        game.expect_exit(0)
        for name in names:
            del game.env[name]
        if asoundrc:
            os.remove(game.path(".asoundrc"))


def case_sound_configuration_without_end(game):
    """~/.asoundrc a sparse file of 8 GiB: libasound reads its zeros without end and grows by about
    30 MB a second. The sound start that reads it is a trial in a process of its own, killed at
    the start's limit: the start screen comes with the log's line, and thirty screenshots later
    the game is still far below the gigabytes a reader left running would have taken by then,
    reads the file nowhere and has no process left under it."""
    require_posix(game)
    game.prepare_folder()
    game.env["HOME"] = game.dir
    if game.build == "asan":
        # The reader's buffer doubles as it grows, and on a fast core it asks for one block past
        # the test preset's cap (300 MB) before the start's limit: the sanitizer's runtime then
        # ends the trial as a failed start, not a held one, and the verdict would follow the
        # machine's speed. The cap goes past all that the file could ask for, so that the start's
        # limit is what ends the reader, as in the player's program.
        game.env["ASAN_OPTIONS"] = sanitizer_options(game.env.get("ASAN_OPTIONS"),
                                                     "max_allocation_size_mb=16384")
    with open(game.path(".asoundrc"), "wb") as f:
        f.truncate(8 << 30)
    game.start()
    start_screen(game)
    check(game.count_lines(SOUND_HELD, source="log") == 1, "log:\n" + game.log())
    for n in range(1, 31):
        with game.expect_line('Screenshot saved as "screenshot_%03d.png"' % n, source="log"):
            game.tap("F12", 0.012)
    pid = game.process.pid
    # The sanitizer build itself takes about 700 MB here; a reader left running, 2 GB more.
    resident = status_kib(pid, "VmRSS")
    check(resident < 1 << 20, "resident: %d KiB" % resident)
    asoundrc = os.path.realpath(game.path(".asoundrc"))
    fds = "/proc/%d/fd" % pid
    readers = [fd for fd in os.listdir(fds) if os.path.realpath(os.path.join(fds, fd)) == asoundrc]
    check(readers == [], "~/.asoundrc is still read through descriptors %r" % readers)
    children = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            children += f.read().split()
    check(children == [], "processes left: %r" % children)
    game.request_close()
    game.expect_exit(0)


def status_kib(pid, field):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def case_hangup_ends_normally(game):
    """SIGHUP (the terminal closed, the session ended) is a request to end like SIGTERM: the
    normal end, with the settings written and status 0."""
    require_posix(game)
    game.prepare_folder()
    game.start()
    start_screen(game)
    game.send_signal(signal.SIGHUP)
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


# How often the flood's window is mapped and unmapped over the game: far more changes than the
# event queue held when each took a place in it.
COVER_CHANGES = 8000


def test_tree_file(variable, kind, target, what):
    """The file of the test tree that ctest names in `variable` (its target `target`): the case
    skips where nothing names it, and fails where the named file is missing."""
    path = os.environ.get(variable)
    if not path:
        raise Skip("%s names no %s (ctest sets it to the test tree's %s)" % (variable, kind, target))
    if not os.path.isfile(path):
        raise Failure("no %s at %s (build the test tree)" % (what, path))
    return path


def cover_flood(game):
    """Another client maps and unmaps a window over the whole screen COVER_CHANGES times, as fast
    as the X server takes it (tests/e2e/cover_flood.c); it ends once the server has carried out
    every change, and the game's window has been told each by then."""
    helper = test_tree_file("VORNIX_E2E_COVER_FLOOD", "program", "e2e_cover_flood",
                            "flood program")
    done = subprocess.run([helper, str(COVER_CHANGES)], env=game.env, timeout=HANG)
    check(done.returncode == 0, "the flood's client: %s" % ended(done.returncode))


def case_cover_flood_then_end_requests(game):
    """Another client maps and unmaps a window over the whole game thousands of times, as fast as
    the X server takes it: the program still takes what it is asked right after. F12 saves its
    screenshot; after a second flood SIGTERM ends the program normally, with the settings written
    and status 0 (not by the backstop, which ends a program that does not answer)."""
    require_posix(game)
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_new_game(game)
    cover_flood(game)
    game.tap("F12", 0.012)
    game.wait_for_line('Screenshot saved as "screenshot_001.png"', source="log")
    cover_flood(game)
    game.send_signal(signal.SIGTERM)
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def case_end_requested_while_loading(game):
    """SIGTERM in the middle of a long load (font definitions between two includes) stops the
    load: the program takes its normal end (the settings written, status 0) without loading the
    rest or showing the start screen. The program stops itself as its load comes to the first
    include (the test seam VORNIX_TEST_STOP_AT), and the request comes while it is stopped: it is
    there as the load goes on, however fast the machine."""
    require_posix(game)
    game.prepare_folder()
    # A missing include before the fonts and one after them: each leaves a line in the log.
    add_resources(game, "fonts.xml", ['<file url="mods/before.xml"/>'] + [
        '<bitmapfont name="mod_font%d" url="assets/gfx/fonts/selawik/selawk%s.ttf" size="%d"/>'
        % (i, "b" if i % 2 else "", 8 + i // 2) for i in range(20)] + ['<file url="mods/after.xml"/>'])
    game.env["VORNIX_TEST_STOP_AT"] = "mods/before.xml"
    game.start(wait_for_window=False)
    wait_until("the program to stop before mods/before.xml", lambda: stopped(game))
    game.send_signal(signal.SIGTERM)
    game.send_signal(signal.SIGCONT)
    game.expect_exit(0)
    log = game.log()
    check("file 'mods/before.xml' not found or invalid." in log, "the load did not go on:\n" + log)
    check("Asked to end while loading; the loading stops here." in log, "log:\n" + log)
    check("mods/after.xml" not in log and "First frame" not in log, "the load went on:\n" + log)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def stopped(game):
    """Whether the program is stopped by a signal; fails once it ended."""
    code = game.process.poll()
    check(code is None, "the program ended: " + ("" if code is None else ended(code)))
    with open("/proc/%d/stat" % game.process.pid) as f:
        # The state follows the name, which is in parentheses and may hold anything.
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def short_of_memory(game, limit, armed_while=None):
    """The command that starts the program on a machine whose heap refuses every request of
    `limit` bytes or more, as a full machine does (tests/e2e/alloc_limit.c, preloaded): from the
    start, or only while a file lies at `armed_while`. The same requests fail on every run, unlike
    under an address-space limit, whose first victim depends on thread stacks and the graphics
    driver's mappings. The optimised program only: the sanitizer program's allocator is the
    sanitizer's own (and a throwing new dies there with a report instead of throwing), and the
    Windows program has no such library."""
    if game.build != "release":
        raise Skip("a preloaded allocation limit binds only the optimised Linux program")
    library = test_tree_file("VORNIX_E2E_ALLOC_LIMIT_LIBRARY", "library", "e2e_alloc_limit",
                             "allocation limit library")
    command = ["env", "LD_PRELOAD=" + library, "VORNIX_ALLOC_LIMIT=%d" % limit]
    if armed_while is not None:
        command.append("VORNIX_ALLOC_LIMIT_WHILE=" + armed_while)
    return command + [game.program]


def case_screenshot_short_of_memory(game):
    """F12 in the office while the heap refuses every request of 7 MiB or more, armed for that
    press only: the 1920 x 1080 picture takes 8 MB as grabbed, while what the game asks for as it
    plays stays below 5.1 MB (the largest: the graphics driver's copy of the game's largest picture,
    made when it is first drawn, which may be any frame). The log says there was too little memory
    and that the screenshot could not be saved, no file is left, and the game goes on: once memory
    is there again F12 saves the picture, and the close request ends the program with status 0."""
    armed = "short-of-memory"
    game.prepare_folder()
    game.start(short_of_memory(game, 7 << 20, game.path(armed)))
    start_new_game(game)
    game.write(armed, b"")
    game.tap("F12", 0.012)
    # A shortage that ends the program ends the wait too.
    wait_until("the screenshot's failure in the log",
               lambda: game.count_lines(NOT_SAVED, source="log") or game.process.poll() is not None)
    os.remove(game.path(armed))
    code = game.process.poll()
    if code is not None:
        raise Failure("the program ended: %s\nstderr:\n%s" % (ended(code), game.stderr()))
    lines = game.lines("log")
    short = [i for i, line in enumerate(lines) if line.endswith(SHORT_OF_MEMORY)]
    failed = [i for i, line in enumerate(lines) if line.endswith(NOT_SAVED)]
    check(len(short) == 1 and len(failed) == 1 and short[0] < failed[0],
          "the shortage is not said once before the failure:\n" + game.log())
    left = [name for name in os.listdir(game.dir) if name.startswith("screenshot")]
    check(not left, "files left: %r" % left)
    check(game.count_lines('Screenshot saved as "screenshot_001.png"', source="log") == 0,
          "a screenshot was reported as saved")
    # The game went on: the next F12 takes the same name and saves the whole picture.
    with game.expect_line('Screenshot saved as "screenshot_001.png"', source="log"):
        game.tap("F12", 0.012)
    check(png_size(game.path("screenshot_001.png")) == (1920, 1080), "screenshot size")
    game.request_close()
    game.expect_exit(0)
    check(game.stderr() == "", "stderr:\n" + game.stderr())


def case_out_of_memory_at_start(game):
    """The heap refuses every request of 32 MiB or more from the start, and a mod's sprite names a
    picture of 4096 x 4096 pixels (within the picture limits: 64 MiB once decoded). Nothing the
    start asks for before it comes near that size (the largest, the graphics driver's frame for
    the 1920 x 1080 window, takes 8 MB), so the first request refused is the decoder's, through
    operator new: the std::bad_alloc reaches the start's own catch, and the program ends with
    status 1 and the one line that says why, not the exception's bare text."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.write("mods/large.png", png_bytes(4096, 4096))
    add_resources(game, "large.xml", ['<sprite name="mod_large" url="mods/large.png"/>'])
    game.start(short_of_memory(game, 32 << 20), wait_for_window=False)
    game.expect_exit(1)
    check(game.stderr().splitlines() == ["Vornix ran out of memory and has to stop."],
          "stderr:\n" + game.stderr())
