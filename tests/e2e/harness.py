"""The program under its own X server: the server, the program's start and end (the Windows
program under Wine), its working folder and files, its console and log lines, and X input that
needs no picture (key taps, the close request, signals).

Every wait here and in the other modules fails with what it waited for after a timeout that only
guards against a hang (HANG); a case that cannot run somewhere raises Skip.
"""

import contextlib
import os
import re
import select
import shutil
import signal
import subprocess
import time

from Xlib import X, display, protocol

from wine_screen import NotOnScreen, ended, renew_screen, screen_size, take_screen

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TITLE = "Vornix v0.11"
SETTINGS = "config/settings.xml"
SKIP = 77  # ctest's skip status for these tests
# A line of Wine's own debug output, "<thread>:<class>:<channel>:<function> <text>".
WINE_DIAGNOSTIC = re.compile(r"[0-9a-f]+:(err|warn|fixme|trace):")
# What the cases' +loaddll channel says as the loader goes: how far a start got.
WINE_TRACE = re.compile(r"[0-9a-f]+:trace:")
SANITIZER_MARKS = ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:")


def default_end_signals():
    """The program keeps ignoring a request to end that its starter ignores (under `nohup`, a
    shell's background job); the cases send them as a terminal or a session would, whatever the
    run of the suite was started under."""
    for number in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM):
        signal.signal(number, signal.SIG_DFL)


class Skip(Exception):
    pass


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# Waits end with a failure after this long: only a hang may take that long, also on a slow
# machine running a sanitizer build beside other tests.
HANG = 120


def wait_until(what, predicate, timeout=HANG, step=0.1):
    """Polls until predicate() gives something true; returns it, else fails with `what`."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out waiting for " + what)
        time.sleep(step)


class Game:
    """One run of the program under its own X server, in its own working folder."""

    def __init__(self, program, build, workdir):
        self.program, self.build, self.dir = program, build, workdir
        self.xvfb = self.process = None
        self.window = None
        self.env = dict(os.environ)
        # Wine gives a window a frame even without a window manager, and a window opens only as
        # large as fits the screen with its frame: the Windows program's screen has room for the
        # designed picture and that frame.
        self.screen = (2000, 1200) if build == "windows" else (1920, 1080)
        # Where the program writes its log: the folder it runs in, the usual name unless a case
        # made the program take another.
        self.log_path = os.path.join(workdir, "log.app.txt")
        self.wine_steps = []
        self.wine_prefix = None
        self.wine_session = False
        self.wine_desktop = None
        # Commands, with what they add to the environment, that the Wine session runs before its
        # desktop's helper: a case sets its session up with them.
        self.wine_first = []
        self.window_manager = None
        self.restarts = 0
        if build == "asan":
            self.env["ASAN_OPTIONS"] = sanitizer_options(self.env.get("ASAN_OPTIONS"))
        if build == "windows":
            self.make_wine_prefix()

    # --- set-up ---------------------------------------------------------------------------

    def prepare_folder(self, with_config=True, settings=None):
        """assets/ linked, config/ copied from the repository (or none), an optional settings file."""
        os.symlink(os.path.join(REPO, "assets"), os.path.join(self.dir, "assets"))
        if with_config:
            shutil.copytree(os.path.join(REPO, "config"), os.path.join(self.dir, "config"),
                            ignore=shutil.ignore_patterns("settings.xml"))
        if settings is not None:
            self.write(SETTINGS, settings)

    def start_display(self):
        read_end, write_end = os.pipe()
        # -noreset: by default Xvfb starts over each time its last client leaves, and drops a
        # client that connects in that moment (the program, its window manager, a step of the
        # case right after the readiness check below), which a busy machine makes likely; it
        # would also forget what a case set on the desktop. A desktop's server never does that.
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.screen,
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            number = f.readline().strip()
        check(number, "Xvfb did not start")
        self.env["DISPLAY"] = ":" + number
        self.env["LIBGL_ALWAYS_SOFTWARE"] = "1"
        if self.build in ("asan", "windows"):
            # The program ends with its main thread alone: LeakSanitizer's tracer, which stops
            # every thread at exit, crashed now and then on Mesa's render and cache threads, and
            # so did Wine's process at the Direct3D 9 program's exit (one end in eight).
            self.env.setdefault("LP_NUM_THREADS", "0")
            self.env.setdefault("MESA_SHADER_CACHE_DISABLE", "true")
        # Ready once a client gets in: the program must not find a display that refuses it.
        wait_until("the X server", lambda: self.x_output("getdisplaygeometry"))

    def start_window_manager(self):
        """Debian's openbox on the case's display, framing windows before the program opens its
        own: a title bar above the window, moves that go through the manager. With the system's
        own settings, whatever the user running the suite keeps in their home; it ends with the
        display."""
        if shutil.which("openbox") is None:
            raise Skip("openbox is missing: scripts/setup-deps installs it")
        if self.xvfb is None:
            self.start_display()
        env = dict(self.env, XDG_CONFIG_HOME=self.path("wm-config"),
                   XDG_CACHE_HOME=self.path("wm-cache"))
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def managing():
            code = self.window_manager.poll()
            check(code is None, "openbox ended: " + ("" if code is None else ended(code)))
            with self.x_connection() as d:
                supporting = d.intern_atom("_NET_SUPPORTING_WM_CHECK")
                return d.screen().root.get_full_property(supporting, X.AnyPropertyType) is not None
        wait_until("the window manager", managing)

    def start(self, command=None, cwd=None, wait_for_window=True, args=()):
        """Starts the program with `args` (or `command`, in `cwd`) in the working folder; waits for
        its window. The Windows program runs under Wine."""
        if self.xvfb is None:
            self.start_display()
        if command is None:
            command = (["wine"] if self.build == "windows" else []) + [self.program, *args]
        if self.build == "windows" and "DISPLAY" in self.env and not self.wine_session:
            self.start_wine_session()
        self.log_path = os.path.join(cwd or self.dir, os.path.basename(self.log_path))
        self.launch(command, cwd)
        if wait_for_window:
            try:
                self.window = wait_until("the window", self.find_window)
            except Failure:
                if not self.never_ran():
                    raise
                self.start_once_more(command, cwd)
                self.window = wait_until("the window", self.find_window)
            # Keyboard focus follows the pointer while no window manager runs.
            self.x("mousemove", "--window", self.window, "10", "10")

    def launch(self, command, cwd):
        self.out = open(os.path.join(self.dir, "stdout.txt"), "wb")
        self.err = open(os.path.join(self.dir, "stderr.txt"), "wb")
        self.process = subprocess.Popen(command, cwd=cwd or self.dir, env=self.env,
                                        stdout=self.out, stderr=self.err, start_new_session=True,
                                        preexec_fn=default_end_signals)

    def never_ran(self):
        """Wine's own failure, with nothing of the program's: the wine process ended with an
        error status before the program's first log line, and neither the program nor Wine said
        a word (Wine's loader, when it fails a program, names what failed: no such end is
        Wine's alone). Seen now and then on a busy machine; only a case's first such end counts."""
        code = self.process.poll()
        if self.build != "windows" or self.restarts or code in (None, 0):
            return False
        if os.path.isfile(self.log_path):
            return False
        said = (self.stdout() + self.stderr_as_written()).splitlines()
        return all(WINE_TRACE.match(line) for line in said)

    def start_once_more(self, command, cwd):
        """Starts the program again after an end that never_ran() names: said on the case's
        output, and listed where VORNIX_E2E_RESTARTS says (the test command counts them)."""
        self.restarts += 1
        self.write("wine-restart.txt", self.evidence().encode())
        note = ("%s: Wine ended the program with %s before it ran (no log line, no line of its own "
                "nor of Wine's errors; wine-restart.txt): started once more"
                % (os.path.basename(self.dir), ended(self.process.poll())))
        print(note)
        restarts = self.env.get("VORNIX_E2E_RESTARTS")
        if restarts:
            with open(restarts, "a") as f:
                f.write(note + "\n")
        self.launch(command, cwd)

    def find_window(self):
        code = self.process.poll()
        check(code is None, "the program ended early: " + ("" if code is None else ended(code)))
        found = self.x_output("search", "--onlyvisible", "--name", "^" + TITLE + "$")
        return found.split()[0] if found else None

    # --- X -----------------------------------------------------------------------------------

    def x(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def x_output(self, *args):
        done = subprocess.run(["xdotool", *args], env=self.env, timeout=30,
                              capture_output=True, text=True)
        return done.stdout.strip() if done.returncode == 0 else ""

    def title(self):
        return self.x_output("getwindowname", self.window)

    def window_geometry(self):
        values = dict(line.split("=", 1)
                      for line in self.x_output("getwindowgeometry", "--shell", self.window).split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def window_size(self):
        return self.window_geometry()[2:]

    @contextlib.contextmanager
    def x_connection(self):
        """A connection of our own to the X server, closed after use."""
        connection = display.Display(self.env["DISPLAY"])
        try:
            yield connection
        finally:
            connection.close()

    def tap(self, key, seconds=0.05):
        """Key down, `seconds` later key up, in one client so the length holds."""
        self.x("keydown", key, "sleep", str(seconds), "keyup", key)

    def request_close(self):
        """The window manager's close request (WM_DELETE_WINDOW), as a title-bar button sends it."""
        with self.x_connection() as d:
            window = d.create_resource_object("window", int(self.window))
            protocols = d.intern_atom("WM_PROTOCOLS")
            delete = d.intern_atom("WM_DELETE_WINDOW")
            event = protocol.event.ClientMessage(window=window, client_type=protocols,
                                                 data=(32, [delete, X.CurrentTime, 0, 0, 0]))
            window.send_event(event, event_mask=X.NoEventMask)
            # A round trip, not a flush: a connection that closes while the server is still busy
            # (drawing a large window in software) can be dropped with its unread request, and
            # the close request would never reach the program.
            d.sync()

    def send_signal(self, number):
        self.process.send_signal(number)

    # --- what the program leaves -----------------------------------------------------------

    def path(self, name):
        return os.path.join(self.dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        os.makedirs(os.path.dirname(self.path(name)) or ".", exist_ok=True)
        with open(self.path(name), "wb") as f:
            f.write(data)

    def log(self):
        # Only a regular file: a case may put a pipe under the usual name, and reading one waits.
        if not os.path.isfile(self.log_path):
            return ""
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def stderr(self):
        """What the program wrote to stderr, less Wine's own diagnostics (the channels the cases'
        WINEDEBUG turns on), which say why Wine failed the program, not what the program said."""
        return "".join(line for line in self.stderr_as_written().splitlines(True)
                       if not WINE_DIAGNOSTIC.match(line))

    def stderr_as_written(self):
        if self.process is None:
            return ""
        self.err.flush()
        with open(self.path("stderr.txt"), errors="replace") as f:
            return f.read()

    def stdout(self):
        self.out.flush()
        with open(self.path("stdout.txt"), errors="replace") as f:
            return f.read()

    def lines(self, source="console"):
        """The whole lines the program has written so far to the console (stdout), to stderr or
        to its log ("log": the text after each entry's time and kind column, as written)."""
        if source == "console":
            text = self.stdout()
        elif source == "stderr":
            text = self.stderr()
        elif source == "log":
            text = self.log()
        else:
            raise ValueError(source)
        # A line still being written has no end yet: it is not there.
        return text.replace("\r\n", "\n").split("\n")[:-1]

    def count_lines(self, line, source="console"):
        """How often `line` came, as a whole line; in the log, as the end of an entry's line."""
        if source == "log":
            return sum(1 for text in self.lines(source) if text.endswith(line))
        return self.lines(source).count(line)

    def wait_for_line(self, line, count=1, source="console", timeout=HANG):
        """Waits until `line` has come `count` times (console, stderr or log; see count_lines)."""
        return wait_until("%r #%d on the %s" % (line, count, source),
                          lambda: self.count_lines(line, source) >= count, timeout=timeout)

    @contextlib.contextmanager
    def expect_line(self, line, source="console", timeout=HANG):
        """Around a step: waits after it for one more `line` than there was before it."""
        before = self.count_lines(line, source)
        yield
        self.wait_for_line(line, before + 1, source, timeout)

    def expect_exit(self, status=0, timeout=HANG):
        """Waits for the end; checks the status and that no sanitizer report was printed."""
        try:
            code = self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the program did not end")
        said = self.stderr() + self.sanitizer_output()
        report = [line for line in said.splitlines()
                  if any(mark in line for mark in SANITIZER_MARKS)]
        check(not report, "sanitizer report:\n" + said)
        check(code == status, "%s, expected %d\nstderr:\n%s" % (ended(code), status, said))

    def sanitizer_output_to_files(self):
        """For a program whose stderr leads nowhere: the sanitizers write what they say (a
        finding, LeakSanitizer's tracer crashing at exit) to files in the working folder instead,
        which expect_exit checks and a failure shows beside stderr."""
        if self.build != "asan":
            return
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            self.env[name] = ":".join(filter(None, [self.env.get(name),
                                                    "log_path=" + self.path("sanitizer")]))

    def sanitizer_output(self):
        """What the sanitizers wrote to files (sanitizer_output_to_files), one file per process."""
        said = ""
        for name in sorted(os.listdir(self.dir)):
            if name.startswith("sanitizer."):
                with open(self.path(name), errors="replace") as f:
                    said += "--- %s\n%s" % (name, f.read())
        return said

    # --- evidence -------------------------------------------------------------------------------

    def evidence(self):
        """What names the cause of a program that ended early or did not end as expected: how it
        ended, whether it reached its first log line, its stderr as written and, for the Windows
        program, the Wine side (kept in wine.txt in the working folder too, beside stderr.txt)."""
        code = self.process.poll() if self.process is not None else None
        lines = ["how the program ended: " + ("still running" if code is None else ended(code)),
                 "its log: " + ("%d lines" % len(self.lines("log")) if os.path.isfile(self.log_path)
                                else "none (it never reached its first log line)")]
        if self.build == "windows":
            wine = self.wine_evidence()
            self.write("wine.txt", wine.encode())
            lines.append(wine + "(also in wine.txt)")
        lines.append("stderr as written:\n" + self.stderr_as_written() + self.sanitizer_output())
        return "\n".join(lines)

    def wine_evidence(self):
        prefix = self.wine_prefix
        server = wine_server(prefix)
        text = ["Wine prefix: " + prefix,
                "its Wine server: " + ("running, pid %d" % server if server else "not running"),
                "Wine's own lines in stderr.txt (WINEDEBUG=%s):" % self.env.get("WINEDEBUG", "")]
        text += ["  " + line for line in self.stderr_as_written().splitlines() if wine_line(line)]
        text.append("the session's steps:")
        text += ["  " + step for step in self.wine_steps]
        text.append("what the session's steps, the server and Wine's services said (wine-session.txt):")
        if os.path.isfile(self.path("wine-session.txt")):
            text += ["  " + line for line in self.read("wine-session.txt").decode(errors="replace").splitlines()]
        return "\n".join(text) + "\n"

    # --- the end ------------------------------------------------------------------------------

    def make_wine_prefix(self):
        """The case's own Wine prefix, in its working folder: a linked copy of the one WINEPREFIX
        names (the tree's, made once and never run in), with the registry files copied, since Wine
        rewrites those in place. No case meets another's server or processes, whatever ran
        before it or runs beside it."""
        template = self.env.get("WINEPREFIX", os.path.expanduser("~/.wine"))
        check(os.path.isfile(os.path.join(template, "system.reg")),
              "no Wine prefix at %s (scripts/build-windows makes it)" % template)
        prefix = self.path("wine")
        shutil.copytree(template, prefix, symlinks=True, copy_function=link_or_copy)
        for name in os.listdir(template):
            if name.endswith(".reg"):
                os.remove(os.path.join(prefix, name))
                shutil.copy2(os.path.join(template, name), prefix)
        self.wine_prefix = self.env["WINEPREFIX"] = prefix

    def start_wine_session(self):
        """The case's Wine session on its display, with its desktop up before the program starts
        and held until end_wine. Wine starts its desktop process for the first program that needs
        one; started beside the program's own first windows, that process now and then failed to
        take the display's mode ("Failed to initialize registry display settings") and the
        program was told of a 1024 x 768 screen, and earlier one of its threads got no display
        driver. wine_desktop.exe makes the desktop alone, says the display's size as Windows
        programs see it, which must be the X screen's, and keeps the desktop in use; the program
        then joins a running session, as it mostly does on a player's machine. A desktop that
        holds Wine's default monitor instead is made to read the screen anew, and the program
        starts once the helper says the X screen's size."""
        self.wine_session = True
        code = self.wine_step(["wineserver", "-p"])
        if code != 0:
            raise Failure("Wine's session did not start: wineserver -p gave %s\n%s"
                          % (ended(code), self.wine_evidence()))
        for command, env in self.wine_first:
            self.wine_step(command, env)
        helper = self.wine_desktop_helper()
        with open(self.path("wine-session.txt"), "ab") as output:
            output.write(("$ wine %s\n" % helper).encode())
            output.flush()
            # Unbuffered: a second line read into a buffer with the first would wait there
            # unseen by select().
            self.wine_desktop = subprocess.Popen(["wine", helper], env=self.env, bufsize=0,
                                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                                 stderr=output)

        def next_line():
            if not select.select([self.wine_desktop.stdout], [], [], 0)[0]:
                return None
            return self.wine_desktop.stdout.readline().decode(errors="replace")
        screen = screen_size(self.env["DISPLAY"])
        try:
            take_screen(self.wine_desktop, next_line, screen,
                        lambda: renew_screen(self.env["DISPLAY"]), HANG, self.wine_steps)
        except NotOnScreen as failure:
            raise Failure("Wine's desktop did not take the X screen of %s: %s\n%s"
                          % (screen, failure, self.wine_evidence())) from None

    def wine_desktop_helper(self):
        """The Windows program that holds a case's desktop (wine_desktop.c)."""
        return self.env.get("VORNIX_E2E_WINE_DESKTOP") or os.path.join(
            os.path.dirname(os.path.dirname(self.program)), "tests", "e2e", "wine_desktop.exe")

    def wine_step(self, command, env=None):
        """Runs a step of the Wine session; how it ended goes into the evidence, what it said into
        wine-session.txt. A file, not a pipe: the server and Wine's services, started by such a
        step, keep its output open for the whole session, so their own lines land there too."""
        began = time.monotonic()
        with open(self.path("wine-session.txt"), "ab") as output:
            output.write(("$ %s\n" % " ".join(command)).encode())
            output.flush()
            code = subprocess.run(command, env=dict(self.env, **(env or {})), timeout=HANG,
                                  stdin=subprocess.DEVNULL,
                                  stdout=output, stderr=output).returncode
        self.wine_steps.append("%s: %s after %.1f s" % (" ".join(command), ended(code),
                                                       time.monotonic() - began))
        return code

    def end_wine(self):
        """Ends the case's Wine session whole, before its X server goes: the server with the
        processes it serves, then every process still started in the prefix (one being started as
        the server went would start a server of its own, and could open its windows on a later
        case's X server of the same display number); then the server's folder."""
        prefix = self.wine_prefix
        server = wine_server(prefix)
        # The server's folder, named after the prefix's device and inode, would stay behind, and
        # so would the temporary folder around it that this Wine makes for each new prefix (named
        # in the prefix's file "wineserver").
        folder = os.readlink("/proc/%d/cwd" % server) if server else None
        self.wine_step(["wineserver", "-k"])
        wait_until("the end of the Wine prefix's processes",
                   lambda: not kill_all(prefix_processes(prefix)))
        if self.wine_desktop is not None:
            self.wine_desktop.stdin.close()
            self.wine_desktop.wait()
        self.wine_step(["wineserver", "-w"])
        if folder:
            shutil.rmtree(folder, ignore_errors=True)
            try:
                with open(os.path.join(prefix, "wineserver")) as f:
                    own = f.read().strip()
                # Only the prefix's own: a Wine that keeps every server in one folder has no
                # such file.
                if own and os.path.basename(os.path.dirname(folder)) == own:
                    os.rmdir(os.path.dirname(folder))
            except OSError:
                pass

    def finish(self):
        if self.process is not None and self.process.poll() is None:
            try:
                os.killpg(self.process.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            self.process.wait()
        if self.wine_prefix is not None:
            self.end_wine()
        if self.window_manager is not None and self.window_manager.poll() is None:
            self.window_manager.kill()
            self.window_manager.wait()
        if self.xvfb is not None and self.xvfb.poll() is None:
            self.xvfb.kill()
            self.xvfb.wait()


def sanitizer_options(options, *more):
    """ASAN_OPTIONS for a sanitizer program: `options` (those the caller has, as the test preset
    gives them) and `more`, with the runtime's interceptor of __tls_get_addr off unless they say
    otherwise. GCC's runtime up to version 13 takes a thread's dynamic TLS block that begins at one
    offset in its page for one with an old glibc's header, and reads the words before it as a
    place and a length; LeakSanitizer's tracer then faults as it scans the threads at exit ("Tracer
    caught signal"): in 9 of 20 runs of one case with a bare environment, and in none of 20 with
    the interceptor off. Where memory lies decides it, so a second run can crash as the first."""
    options = ":".join(filter(None, [options, *more]))
    if "intercept_tls_get_addr=" not in options:
        options = ":".join(filter(None, [options, "intercept_tls_get_addr=0"]))
    return options


def wine_line(line):
    """One of Wine's own lines: a debug channel's, or the loader's and server's, which they print
    whatever WINEDEBUG says ("wine: ...", "wineserver: ...")."""
    return bool(WINE_DIAGNOSTIC.match(line)) or line.startswith(("wine:", "wineserver:"))


def link_or_copy(source, target):
    """A hard link where both lie on one file system, else a copy."""
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def wine_server(prefix):
    """The pid of the Wine server that serves `prefix`, or None."""
    servers = [pid for pid in prefix_processes(prefix) if process_name(pid).startswith("wineserver")]
    return servers[0] if servers else None


def process_name(pid):
    """The process's name ("wineserver64": Debian's wineserver runs the one of its width)."""
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


def prefix_processes(prefix):
    """The running processes whose environment names `prefix` as their Wine prefix."""
    mark = b"\0WINEPREFIX=" + prefix.encode() + b"\0"
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if mark in b"\0" + f.read():
                    found.append(int(pid))
        except OSError:
            continue
    return found


def kill_all(pids):
    """SIGKILL to each of `pids` still there; gives back those it reached."""
    reached = []
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
            reached.append(pid)
        except ProcessLookupError:
            pass
    return reached
