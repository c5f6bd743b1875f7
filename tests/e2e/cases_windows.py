"""The Windows program as a Windows player meets it, under Wine: the renderer switches, a start
from Explorer or from another folder, the window's place on screens of several sizes, a system
without Media Foundation, and what the program file imports."""

import os
import shutil
import subprocess
from xml.etree import ElementTree

from harness import SETTINGS, TITLE, Failure, Skip, check, wait_until
from screen import DESIGNED_H, DESIGNED_W, read_whole_text, region_changed
from steps import (APPLICANTS_BUTTON, APPLICANTS_LIST, DEFAULT_SETTINGS, leave, list_shown_line,
                   require_windows, settings_lines, sized_settings, start_new_game, start_screen,
                   window_on_the_area)


# The Windows program's renderer switches: the log lines each start must show. The machine here
# (Wine) offers Direct3D 11 and 9 but, like every current system, no Direct3D 7.
WINDOWS_RENDERERS = {
    "-directx11": ["Manual Override of renderer: DirectX 11",
                   'SetGraphicsDriver "DirectX 11".', 'Initialized graphics with "DirectX 11".'],
    "-directx9": ["Manual Override of renderer: DirectX 9",
                  'SetGraphicsDriver "DirectX 9".', 'Initialized graphics with "DirectX 9".'],
    "-directx7": ["Manual Override of renderer: DirectX 7",
                  '"DirectX 7" not available or incompatible GPU.',
                  "Known renderers: DirectX 11 [OK], DirectX 9 [OK], DirectX 7 [--], OpenGL [OK]",
                  'Switching to "DirectX 11".', 'Initialized graphics with "DirectX 11".'],
    "-opengl": ["Manual Override of renderer: OpenGL",
                'SetGraphicsDriver "OpenGL".', 'Initialized graphics with "OpenGL".'],
}


def windows_renderer(game, switch):
    """The Windows program with a renderer switch: its window opens through the fallback, the
    start screen is drawn, Escape ends the program with 0 and the settings file is written where
    the forward-slash path names it (the save itself turns the slashes round)."""
    if game.build != "windows":
        raise Skip("only the Windows program knows the DirectX switches")
    game.prepare_folder()
    game.start(args=[switch])
    start_screen(game)
    log = game.log()
    for line in WINDOWS_RENDERERS[switch]:
        check(line in log, "log line missing: " + line + "\n" + log)
    game.tap("Escape")
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS))[3:7] == DEFAULT_SETTINGS[3:7],
          "settings file:\n" + game.read(SETTINGS).decode())
    check(not [n for n in os.listdir(game.dir) if "\\" in n], "a file named with a backslash")


def case_windows_directx11(game):
    windows_renderer(game, "-directx11")


def case_windows_directx9(game):
    windows_renderer(game, "-directx9")


def case_windows_directx7(game):
    windows_renderer(game, "-directx7")


def case_windows_opengl(game):
    windows_renderer(game, "-opengl")


def direct3d_office(game, switch):
    """The office through a Direct3D renderer, which draws only frames that changed and only
    where they changed: the staff walk, the applicants list opens over the picture and the game
    ends as usual. The list is on the screen when the log says it is shown: one picture taken
    right after the line shows it (the device handed the frame on long after, with Direct3D 9)."""
    if game.build != "windows":
        raise Skip("only the Windows program has Direct3D")
    game.prepare_folder()
    game.start(args=[switch])
    office = start_new_game(game)
    game.wait_for_picture("staff walking", lambda p: p.differs_from(office) > 0)
    before = game.grab()
    with game.expect_line(list_shown_line("applicants"), source="log"):
        game.click(APPLICANTS_BUTTON)
    check(region_changed(before, game.grab(), APPLICANTS_LIST) >= 0.3,
          "the applicants list logged as shown is not on the screen")
    leave(game)


def case_windows_directx11_office(game):
    direct3d_office(game, "-directx11")


def case_windows_directx9_office(game):
    direct3d_office(game, "-directx9")


def visible_window_names(game):
    """The names of the mapped windows on the display (no window manager runs: no frames)."""
    ids = game.x_output("search", "--onlyvisible", "--name", ".*").split()
    names = (game.x_output("getwindowname", window) for window in ids)
    return sorted(name for name in names if name)  # the root window has none


def case_windows_explorer_start(game):
    """Started as Explorer starts a program (through the shell's ShellExecute, in its own
    folder): the game's window is the only one, no console window beside it, and it plays."""
    require_windows(game)
    game.prepare_folder()
    program = game.path("vornix.exe")
    shutil.copy(game.program, program)
    game.start(["wine", "start", "/wait", "/unix", program])
    start_screen(game)
    names = visible_window_names(game)
    check(names == [TITLE], "windows on the screen: %r" % names)
    game.tap("Escape")
    game.expect_exit(0)


def case_windows_other_folder(game):
    """Started in a folder without its files (a shortcut's "Start in" elsewhere): a message box,
    with no other window, says why it stops, and closing it ends the program with status 1."""
    require_windows(game)
    game.env.pop("VORNIX_UNATTENDED", None)
    game.start(wait_for_window=False)

    def message_box():
        check(game.process.poll() is None, "the program ended without a message box:\n" + game.stderr())
        found = game.x_output("search", "--onlyvisible", "--name", "^Vornix$")
        return found.split()[0] if found else None
    game.window = wait_until("the message box", message_box, timeout=120)
    # The box alone: the game's window, open before the assets failed, is gone (it stood black
    # behind the box).
    check(visible_window_names(game) == ["Vornix"], "windows on the screen: %r"
          % visible_window_names(game))
    text = wait_until("the message box's text", lambda: read_whole_text(game.grab()), timeout=30)
    # Words the reader gets right in the box's small type (it has misread the path's "gfx", and
    # "folder" where the random working folder's name put it at a line's end); the whole line is
    # checked exactly on the error output below.
    for words in ("Vornix has to stop", "cursor.png", "holds no assets folder",
                  "Start Vornix in its own"):
        check(words in text, "message box reads: " + text)
    game.x("mousemove", "--window", game.window, "10", "10")
    game.tap("Return")
    game.expect_exit(1)
    # The path as Windows spells it, with its own separator.
    check(game.stderr().splitlines()[-1] == "TAssets.Initialize: failed to load: assets\\gfx\\cursor.png",
          "stderr:\n" + game.stderr())


def windows_place(game, screen, settings_size):
    """The Windows program's window at `settings_size` (0 x 0: the designed 1920 x 1080) on a
    screen of `screen`: the native centring after the start keeps the place the opening chose,
    frame included on the screen, at the size asked for where it fits (see window_on_the_area)."""
    require_windows(game)
    game.screen = screen
    game.prepare_folder(settings=sized_settings(*settings_size))
    game.start()
    start_screen(game)
    window_on_the_area(game, settings_size if settings_size != (0, 0) else (DESIGNED_W, DESIGNED_H),
                       (0, 0) + screen)
    game.tap("Escape")
    game.expect_exit(0)


def case_windows_place_1920(game):
    """The designed size on a screen of its size: with Wine's frame it does not fit, the largest
    16:9 picture that does opens (the title bar on the screen, no row below its edge)."""
    windows_place(game, (1920, 1080), (0, 0))


def case_windows_place_1280(game):
    windows_place(game, (1280, 720), (1280, 720))


def case_windows_place_960(game):
    windows_place(game, (960, 540), (960, 540))


def case_windows_place_smaller(game):
    """A smaller window keeps its size and is centred, frame included."""
    windows_place(game, (1920, 1080), (960, 540))


def case_windows_place_larger(game):
    windows_place(game, (1280, 720), (0, 0))


def case_windows_without_media_foundation(game):
    """Without Media Foundation (an N edition of Windows: Wine told not to load MFPlat.dll) the
    program starts and plays; WASAPI is left out and the other engines are tried."""
    require_windows(game)
    game.env["WINEDLLOVERRIDES"] = "mfplat=d"
    game.prepare_folder()
    game.start()
    start_screen(game)
    log = game.log()
    check("WASAPI left out: Media Foundation (MFPlat.dll) is missing." in log, "log:\n" + log)
    game.tap("Escape")
    game.expect_exit(0)


# What every edition of Windows 10 and 11 has (N editions included: no Media Foundation there).
WINDOWS_SYSTEM_DLLS = {
    "advapi32.dll", "cfgmgr32.dll", "comdlg32.dll", "dsound.dll", "gdi32.dll", "imm32.dll",
    "kernel32.dll", "ksuser.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "setupapi.dll",
    "shell32.dll", "user32.dll", "version.dll", "winmm.dll", "ws2_32.dll", "bcrypt.dll",
}


def case_windows_imports(game):
    """vornix.exe imports only DLLs that every Windows 10 and 11 edition has, is a Windows (not a
    console) program and carries its manifest."""
    require_windows(game)
    objdump = shutil.which("x86_64-w64-mingw32-objdump")
    check(objdump is not None, "x86_64-w64-mingw32-objdump is missing (binutils-mingw-w64)")
    headers = subprocess.run([objdump, "-p", game.program], check=True, capture_output=True,
                             text=True, timeout=120).stdout
    imports = {line.split("DLL Name:", 1)[1].strip().lower()
               for line in headers.splitlines() if "DLL Name:" in line}
    check("kernel32.dll" in imports, "no import table read:\n" + headers[:2000])
    check(imports <= WINDOWS_SYSTEM_DLLS, "imports beyond every edition: %r"
          % sorted(imports - WINDOWS_SYSTEM_DLLS))
    subsystem = [line.split() for line in headers.splitlines() if line.startswith("Subsystem")]
    check(subsystem and subsystem[0][1] == "00000002", "subsystem %r" % subsystem)
    # The manifest resource is stored as it is: the XML document that ends with </assembly>.
    with open(game.program, "rb") as f:
        data = f.read()
    end = data.find(b"</assembly>")
    start = data.rfind(b"<?xml", 0, max(end, 0))
    check(0 <= start < end, "no manifest in the program")
    manifest = ElementTree.fromstring(data[start:end + len(b"</assembly>")])
    settings = {element.tag.split("}")[1]: element.text.strip() for element in manifest.iter()
                if element.tag.endswith(("}dpiAware", "}dpiAwareness"))}
    check(settings == {"dpiAware": "true/pm", "dpiAwareness": "PerMonitorV2, PerMonitor"},
          "DPI settings %r" % settings)
    systems = [element.get("Id") for element in manifest.iter() if element.tag.endswith("}supportedOS")]
    check(systems == ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"], "supported systems %r" % systems)


def case_windows_desktop_without_its_driver(game):
    """A session whose first program found no desktop process (its start failed, as it now and
    then does on a busy machine) set Wine's display devices up without a display driver: Wine's
    default 1024 x 768 monitor, which the desktop started next keeps. The session has it read the
    X screen anew before the program starts, whose window then opens at the designed size on
    the 2000 x 1200 screen. A first helper without Explorer stands in for the failed start."""
    require_windows(game)
    game.prepare_folder()
    game.wine_first.append((["wine", game.wine_desktop_helper()],
                            {"WINEDLLOVERRIDES": "explorer.exe=d"}))
    game.start()
    steps = "\n".join(game.wine_steps)
    check("wine_desktop.exe: mode 2000 x 1200, monitor 1024 x 768 after" in steps
          and "wine_desktop.exe: mode 2000 x 1200, monitor 2000 x 1200 after" in steps,
          "the session's steps:\n" + steps)
    start_screen(game)
    check(game.window_size() == (DESIGNED_W, DESIGNED_H), "window of %d x %d" % game.window_size())
    game.tap("Escape")
    game.expect_exit(0)


def start_failure(game, started):
    """What the failure of game.start() says; the case fails with `started` if it got a window."""
    try:
        game.start()
    except Failure as failure:
        return str(failure)
    raise Failure(started)


def case_windows_desktop_without_any_driver_explained(game):
    """A session in which no desktop process starts at all (Wine told not to load Explorer) has
    no driver for the X screen, which no change of the screen mends: the case fails at once,
    with what the helper said and the session's steps, and the program never starts."""
    require_windows(game)
    game.env["WINEDLLOVERRIDES"] = "explorer.exe=d"
    game.prepare_folder()
    said = start_failure(game, "the program started without a desktop process")
    check(said.startswith("Wine's desktop did not take the X screen of 2000 x 1200: "
                          "mode 1024 x 768, monitor 1024 x 768\n"), said)
    check("the session's steps:" in said and "X server:" not in said, said)
    check(game.process is None, "the program was started")


def case_windows_early_end_explained(game):
    """A program that Wine's loader fails before it runs (a DLL it imports missing) ends the
    case with what names the cause: how the wine process ended, that the program never logged,
    the case's Wine prefix and whether its server ran, and the loader's own lines, also kept in
    wine.txt in the working folder."""
    require_windows(game)
    game.env["WINEDLLOVERRIDES"] = "winmm=d"
    game.prepare_folder()
    said = start_failure(game, "the program opened its window without winmm.dll")
    check(said.startswith("the program ended early: exit status "), said)
    # Wine's loader said why: no start once more.
    check(game.restarts == 0, "started once more")
    evidence = game.evidence()
    for line in ("how the program ended: exit status ",
                 "its log: none (it never reached its first log line)",
                 "Wine prefix: " + game.wine_prefix,
                 "its Wine server: running, pid ",
                 "wine wine_desktop.exe: mode "):
        check(line in evidence, "not said: %s\n%s" % (line, evidence))
    loader = [line for line in evidence.splitlines() if ":err:module:" in line and "winmm.dll" in line.lower()]
    check(loader, "no loader line on winmm.dll:\n" + evidence)
    check(game.read("wine.txt").decode() in evidence, "wine.txt differs:\n" + game.read("wine.txt").decode())


def case_windows_unexplained_end_started_once_more(game):
    """A start that Wine ends with an error status before the program says anything (no log line,
    no line of its own, no error of Wine's) is started once more, once in a case: the restart is
    listed for the test command, and any further such end fails the case. A console command that ends with
    status 1 stands in for it."""
    require_windows(game)
    game.prepare_folder()
    listed = game.path("restarts.txt")
    game.env["VORNIX_E2E_RESTARTS"] = listed
    try:
        game.start(command=["wine", "cmd", "/c", "exit 1"])
    except Failure as failure:
        check(str(failure) == "the program ended early: exit status 1", str(failure))
    else:
        raise Failure("a window opened")
    check(game.restarts == 1, "started %d times more" % game.restarts)
    # One such end a case: a later start of the same case that ends so fails at once.
    try:
        game.start(command=["wine", "cmd", "/c", "exit 1"])
    except Failure:
        pass
    check(game.restarts == 1, "a later start was started %d times more" % (game.restarts - 1))
    with open(listed) as f:
        lines = f.read().splitlines()
    check(len(lines) == 1 and "windows_unexplained_end_started_once_more" in lines[0]
          and "exit status 1" in lines[0], "listed: %r" % lines)
    check("its log: none" in game.read("wine-restart.txt").decode(), "no report of the first start")
