"""Wine's desktop on the X screen, for every Wine session of the tests: the desktop helper
(wine_desktop.c) starts alone before the session's first program, and the session is ready only
once the helper says the X screen's size as Wine's display mode and primary monitor.

Wine starts its desktop process for the first program that needs one. When that process fails
to start (on a busy machine a Wine process now and then dies as it starts), the program sets
Wine's display devices up without a display driver, as Wine's default 1024 x 768 monitor, and
the desktop started after it keeps them: Wine reads the screen anew only when the X server
reports a change of it.

Run as a program (`wine_screen.py HELPER SAID`), it starts the helper in the session WINEPREFIX
and DISPLAY name, writes what the helper says to SAID, waits as above and leaves the helper
running, holding the desktop until the session's server ends; it fails with what it saw."""

import os
import signal
import subprocess
import sys
import time

from Xlib import display


class NotOnScreen(Exception):
    """Wine's desktop did not take the X screen: what the helper said last, or that it said
    nothing."""


def ended(code):
    """A process's end as its exit status says: a number, or the signal that killed it."""
    if code < 0:
        return "killed by %s" % signal.Signals(-code).name
    return "exit status %d" % code


def screen_size(name):
    """The X screen's size, as the helper says sizes ("2000 x 1200")."""
    connection = display.Display(name)
    try:
        screen = connection.screen()
        return "%d x %d" % (screen.width_in_pixels, screen.height_in_pixels)
    finally:
        connection.close()


def renew_screen(name):
    """Has the X server report a change of its screen that leaves its size and place as they
    are: its only output made the primary one (Xvfb names none; Wine reads one monitor either
    way). Setting the size or the CRTC to what they are changes nothing that Wine sees."""
    connection = display.Display(name)
    try:
        root = connection.screen().root
        outputs = root.xrandr_get_screen_resources().outputs
        if len(outputs) != 1:
            raise NotOnScreen("the X server has %d outputs" % len(outputs))
        root.xrandr_set_output_primary(outputs[0])
        connection.sync()
    finally:
        connection.close()


def take_screen(helper, next_line, screen, renew, timeout, steps):
    """Waits until the running helper says `screen` as the mode and the monitor, having the X
    server renew its screen (`renew()`) when the helper says the screen's mode with another
    monitor. `next_line()` gives the helper's next line once it said one more ("" at its end),
    None while it has said no more; each wait ends after `timeout` seconds. What the helper said
    and when goes into `steps`; a failure raises NotOnScreen."""
    wanted = "mode %s, monitor %s" % (screen, screen)
    said = []
    name = os.path.basename(helper.args[-1])

    def size_said():
        if not said or said[-1] != "-":
            line = next_line()
            if line is None:
                return None
            said.append(line.strip() or "-")
        return said[-1]

    def last_said():
        if not said:
            return "it said nothing"
        return said[-1] if said[-1] != "-" else "it ended: " + ended(helper.wait())

    def wait(predicate):
        end = time.monotonic() + timeout
        while time.monotonic() <= end:
            if predicate():
                return
            time.sleep(0.1)
        raise NotOnScreen("last said: " + last_said() if said else last_said())

    began = time.monotonic()
    wait(size_said)
    steps.append("wine %s: %s after %.1f s" % (name, last_said(), time.monotonic() - began))
    if said[-1] == "-":
        raise NotOnScreen(last_said())
    if not said[-1].startswith("mode %s," % screen):
        # The helper's process has no driver for the X screen: nothing makes it read that.
        raise NotOnScreen(said[-1])
    if said[-1] != wanted:
        began = time.monotonic()
        renew()
        steps.append("X server: its output made the primary one, a change of the screen that "
                     "has Wine's desktop read it anew")
        wait(lambda: size_said() in (wanted, "-"))
        steps.append("wine %s: %s after %.1f s more" % (name, last_said(),
                                                         time.monotonic() - began))
        if said[-1] != wanted:
            raise NotOnScreen(last_said())


def hold_desktop(helper_program, said_path):
    """The program's work: the helper started for a session whose start then ends, with an input
    that never ends (it holds the pipe's other end itself) and its output in a file."""
    name = os.environ["DISPLAY"]
    screen = screen_size(name)
    reader, writer = os.pipe()
    with open(said_path, "wb") as said:
        helper = subprocess.Popen(["wine", helper_program], stdin=reader, stdout=said,
                                  pass_fds=(writer,), start_new_session=True)
    os.close(reader)
    os.close(writer)
    read = open(said_path, "rb")
    pending = b""

    def next_line():
        nonlocal pending
        pending += read.read()
        if b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            return line.decode(errors="replace")
        if helper.poll() is not None:
            pending += read.read()
            line, pending = pending, b""
            return line.decode(errors="replace") if line else ""
        return None

    steps = []
    try:
        take_screen(helper, next_line, screen, lambda: renew_screen(name), 120, steps)
    except NotOnScreen as failure:
        print("Wine's desktop did not take the X screen of %s: %s" % (screen, failure))
        print("\n".join(steps))
        return 1
    print("\n".join(steps))
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: wine_screen.py HELPER SAID")
    sys.exit(hold_desktop(sys.argv[1], sys.argv[2]))
