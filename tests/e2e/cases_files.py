"""Files as a modder, a careless user or a broken disk leaves them: hostile resource definitions,
long and stray language files, settings that are no numbers or out of range, files that block,
never end or were cut short."""

import os
import shutil
import signal
import subprocess
import time

from harness import REPO, SETTINGS, Skip, check, wait_until
from screen import region_changed, wait_for_text
from steps import (APPLICANTS_CAPTION, DEFAULT_SETTINGS, MARKED_SETTINGS, MONEY_SLOT, START_MONEY,
                   TEXT_LIMIT, add_resources, faded_in_line, leave, link_assets_except, png_bytes,
                   require_posix, settings_lines, shown_faded_in_line, start_new_game,
                   start_screen, vm_peak_kib)


def case_hostile_resources(game):
    """Resource definitions as a hostile modder could write them: twelve sprites naming one
    picture of the largest allowed size and twelve naming a larger one, files including each other
    thirty times on three levels, a sprite pack of 100,000 sprites, eight fonts of 505 to 512 px
    and a person sheet of 1 x 1 pixels. The start screen still appears, every limit is logged
    with the file it refused, and the program stays under 768 MiB."""
    if game.build == "windows":
        raise Skip("reads /proc")
    game.prepare_folder()
    # assets/ as links, but for the replaced person sheet.
    os.remove(game.path("assets"))
    for root, dirs, files in os.walk(os.path.join(REPO, "assets")):
        rel = os.path.relpath(root, REPO)
        os.makedirs(game.path(rel), exist_ok=True)
        for name in files:
            if os.path.join(rel, name) != os.path.join("assets", "gfx", "man1", "man1.png"):
                os.symlink(os.path.join(root, name), game.path(os.path.join(rel, name)))
    game.write("assets/gfx/man1/man1.png", png_bytes(1, 1))
    game.write("mods/large.png", png_bytes(4096, 4096))
    game.write("mods/huge.png", png_bytes(8192, 8192, rows=1))
    entries = []
    for i in range(12):
        entries.append('<sprite name="mod_large%d" url="mods/large.png"/>' % i)
        entries.append('<sprite name="mod_huge%d" url="mods/huge.png"/>' % i)
    for i, size in enumerate(range(505, 513)):
        entries.append('<bitmapfont name="mod_font%d" url="assets/gfx/fonts/selawik/selawk.ttf" '
                       'size="%d"/>' % (i, size))
    entries.append('<spritepack name="mod_many" url="mods/large.png"><children>' +
                   "".join('<s name="m%d" w="8" h="8"/>' % i for i in range(100000)) +
                   "</children></spritepack>")
    entries.append('<file url="mods/a.xml"/>')
    game.write("mods/hostile.xml", ("<resources>%s</resources>" % "".join(entries)).encode())
    for name, child in (("a", "b"), ("b", "c"), ("c", "a")):
        game.write("mods/%s.xml" % name, ("<resources>%s</resources>" %
                                         ('<file url="mods/%s.xml"/>' % child * 30)).encode())
    gui = game.read("config/gui.xml").decode()
    game.write("config/gui.xml", gui.replace("</resources>", '<file url="mods/hostile.xml"/></resources>').encode())

    started = time.monotonic()
    game.start()
    # The mod's 2.7 MB of sprite definitions and its picture drawn (pixels and texture) take most
    # of the file budget, and the game's own pictures that no longer fit (the buttons' among them)
    # get the placeholder: the screen is known by its line, not by its picture.
    game.wait_for_line(shown_faded_in_line("startscreen"), source="log")
    seconds = time.monotonic() - started
    peak = vm_peak_kib(game.process.pid)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    for line in ('TIMAGEFILECACHE: File "mods/huge.png" is 8192 x 8192 pixels: a picture may have '
                 'at most 16777216 pixels and 8192 per side. Not loaded.',
                 'file \'mods/b.xml\' was read earlier in this load. Skipped.',
                 'Sprite pack "mod_many" of "mods/large.png" has more than 4096 sprites',
                 'Font "assets/gfx/fonts/selawik/selawk.ttf" at 512 px: its glyphs take more than',
                 'lie outside its picture "assets/gfx/man1/man1.png" of 1 x 1 pixels.'):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    check(log.count('File "mods/huge.png" is 8192 x 8192') == 1, "the huge picture was read again")
    # The game's own fonts keep their glyphs whatever the large ones took.
    small = [line for line in log.splitlines()
             if " px: its glyphs" in line and " at 50" not in line and " at 51" not in line]
    check(not small, "a small font lost glyphs:\n" + "\n".join(small))
    # The sanitizers' shadow memory and quarantine come on top of what the program itself needs:
    # the figure means something for the optimised program only.
    if game.build != "asan":
        check(peak < 768 * 1024, "peak memory %d KiB" % peak)
    check(log.count("mods/b.xml' was read earlier") == 1, "repeated includes flood the log")
    print("start screen after %.1f s, peak memory %d MiB" % (seconds, peak // 1024))


def case_long_language_text(game):
    """A HUD button's text of 3 MB in the language file: the game plays on (its frames keep
    coming) and SIGTERM still ends it at once. A language file above the text-file limit is
    skipped with a log line naming it and the limit."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    english = os.path.join("assets", "locales", "lang_en.txt")
    link_assets_except(game, {english})
    text = open(os.path.join(REPO, english), "rb").read()
    game.write(english, text.replace(b"EMPLOYEES = employees", b"EMPLOYEES = " + b"e" * 3000000))
    game.write("assets/locales/lang_zz.txt", b"A = " + b"z" * TEXT_LIMIT)
    game.start()
    office = start_new_game(game)
    # The world clock runs: the HUD's time changes from frame to frame while the text is shown.
    game.tap("4")
    game.wait_for_picture("a later frame", lambda p: region_changed(office, p, (610, 0, 810, 40)) > 0.01)
    # The Windows program has no console for Ctrl-C to reach (the sigterm case starts it from
    # one): the window's close request asks it there.
    if game.build == "windows":
        game.request_close()
    else:
        game.send_signal(signal.SIGTERM)
    game.expect_exit(0, timeout=30)
    line = ('File "assets/locales/lang_zz.txt" is larger than the limit of %d bytes for text files; '
            'it is not read.' % TEXT_LIMIT)
    check(line in game.log(), "not logged: " + line)


def case_long_language_group_name(game):
    """A modded lang_en.txt whose last group has a name of 1 MiB over 600,000 lines "a=", and
    the applicants button's text after them (2.8 MB): the start screen comes as for any language
    file (the table was sorted walking the name at each comparison, which took six minutes), and
    the button reads its text from the group as the first group to define it."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    english = os.path.join("assets", "locales", "lang_en.txt")
    link_assets_except(game, {english})
    text = open(os.path.join(REPO, english), "rb").read()
    check(b"\nAPPLICANTS = applicants\n" in text, "lang_en.txt has no APPLICANTS line")
    group = b"[" + b"g" * (1 << 20) + b"]\n" + b"a=\n" * 600000 + b"APPLICANTS = applicants\n"
    game.write(english, text.replace(b"\nAPPLICANTS = applicants\n", b"\n") + b"\n" + group)
    game.start()
    start_new_game(game)
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, r"Applicants ?\(9\)")
    leave(game)


def case_settings_out_of_range(game):
    """screen_width of 99999999999 does not fit 32 bits: it is reported, the default window opens,
    and the settings written at the end keep the user's text instead of a wrapped number."""
    game.prepare_folder(settings=MARKED_SETTINGS.replace(b'<screen_width value="0"/>',
                                                         b'<screen_width value="99999999999"/>'))
    game.start()
    start_screen(game)
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    line = 'Setting "screen_width" = "99999999999" does not fit a 32-bit number; the default 0 is used.'
    check(line in game.log(), "not logged: " + line)
    game.request_close()
    game.expect_exit(0)
    saved = game.read(SETTINGS)
    check(b'<screen_width value="99999999999"/>' in saved, "settings file:\n" + saved.decode())


def case_settings_that_are_no_numbers(game):
    """Settings whose texts are not whole numbers ("1e3", "0x2D0", "720abc", "1.5") are each
    reported with the setting's name and text: the default window opens (not one pixel wide) and
    the settings written at the end keep the user's texts."""
    settings = MARKED_SETTINGS
    for key, text in (("screen_width", b"1e3"), ("screen_height", b"0x2D0"),
                      ("renderer", b"720abc"), ("fullscreen", b"1.5")):
        settings = settings.replace(b'<%s value="0"/>' % key.encode(), b'<%s value="%s"/>' % (key.encode(), text))
    game.prepare_folder(settings=settings)
    game.start()
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    start_screen(game)
    log = game.log()
    for key, text in (("screen_width", "1e3"), ("screen_height", "0x2D0"), ("renderer", "720abc"),
                      ("fullscreen", "1.5")):
        line = 'Setting "%s" = "%s" is not a whole number; the default 0 is used.' % (key, text)
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    game.request_close()
    game.expect_exit(0)
    saved = game.read(SETTINGS)
    for kept in (b'<screen_width value="1e3"/>', b'<screen_height value="0x2D0"/>',
                 b'<renderer value="720abc"/>', b'<fullscreen value="1.5"/>'):
        check(kept in saved, "settings file:\n" + saved.decode())


def case_own_language_before_stray_files(game):
    """Two language files of 4 MiB that sort before the game's own (lang_a.txt, lang_b.txt) do
    not crowd it out: the HUD reads "Applicants(9)" and the money in dollars, not the text keys,
    and the stray file past the budget for all language files is skipped with a log line."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    link_assets_except(game, set())
    for name in ("a", "b"):
        game.write("assets/locales/lang_%s.txt" % name, b"A = " + b"z" * (TEXT_LIMIT - 4))
    game.start()
    start_new_game(game)
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, r"Applicants ?\(9\)")
    wait_for_text(game, "the money", MONEY_SLOT, START_MONEY, digits=True)
    # The path as the system spells it.
    stray = "assets\\locales\\lang_b.txt" if game.build == "windows" else "assets/locales/lang_b.txt"
    line = ('Skipped language file "%s": the language files together exceed the limit of %d bytes.'
            % (stray, 2 * TEXT_LIMIT))
    check(line in game.log(), "not logged: " + line + "\nlog:\n" + game.log())
    leave(game)


def case_files_that_block(game):
    """Named pipes where the log file and the settings file's temporary copy lie, and a settings
    file above the text-file limit: nothing waits for the pipes (the log goes to log.app.2.txt),
    the large file is moved aside and the defaults are used, and the end writes the settings."""
    if game.build == "windows":
        raise Skip("named pipes of the file system are POSIX")
    game.prepare_folder(settings=MARKED_SETTINGS.replace(b"</data>", b" " * TEXT_LIMIT + b"</data>"))
    os.mkfifo(game.path("log.app.txt"))
    os.mkfifo(game.path(SETTINGS + ".tmp"))
    game.log_path = game.path("log.app.2.txt")
    game.start()
    start_screen(game)
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    log = game.read("log.app.2.txt").decode()
    for line in ('"log.app.txt" is no regular file; this copy logs to "log.app.2.txt".',
                 'File "config/settings.xml" is larger than the limit of %d bytes' % TEXT_LIMIT,
                 'the file is moved to "config/settings.xml.bad".'):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    game.request_close()
    game.expect_exit(0, timeout=30)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")
    check(os.path.getsize(game.path(SETTINGS + ".bad")) > TEXT_LIMIT, "the large file was not kept")


def case_files_that_never_end(game):
    """A picture, a font and a resource definition file that are links to /proc/self/pagemap: a
    regular file that states 0 bytes and gives gigabytes. Each read ends at its kind's limit with
    a log line naming the file, the start screen appears, and SIGTERM ends the program."""
    if game.build == "windows":
        raise Skip("reads /proc")
    game.prepare_folder(settings=MARKED_SETTINGS)
    os.makedirs(game.path("mods"))
    for name in ("endless.png", "endless.ttf", "endless.xml"):
        os.symlink("/proc/self/pagemap", game.path("mods/" + name))
    add_resources(game, "endless-defs.xml", [
        '<sprite name="mod_endless" url="mods/endless.png"/>',
        '<bitmapfont name="mod_endless" url="mods/endless.ttf" size="14"/>',
        '<file url="mods/endless.xml"/>'])
    game.start()
    start_screen(game)
    log = game.log()
    for line in ('File "mods/endless.png" has more than 268435456 bytes, the most a picture file '
                 'may have. Not loaded.',
                 'Font "mods/endless.ttf" could not be loaded, the drawing layer\'s font is used. '
                 'The file has more than 67108864 bytes, the most a font file may have.',
                 'File "mods/endless.xml" is larger than the limit of %d bytes for text files; it '
                 'is not read.' % TEXT_LIMIT):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    game.send_signal(signal.SIGTERM)
    game.expect_exit(0, timeout=30)


def case_jpeg_of_many_scans(game):
    """A sprite's picture is a progressive JPEG of 8 x 8 pixels that repeats its last scan 300
    times (the fuzz corpus's): it is refused from the count of scans with a log line, and the
    start screen appears."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    os.makedirs(game.path("mods"))
    shutil.copy(os.path.join(REPO, "fuzz", "corpus", "jpeg", "many-scans.jpg"), game.path("mods"))
    add_resources(game, "scans.xml", ['<sprite name="mod_scans" url="mods/many-scans.jpg"/>'])
    game.start()
    start_screen(game)
    line = ('File "mods/many-scans.jpg" has more than 100 scans, the most a JPEG picture may have. '
            'Not loaded.')
    check(line in game.log(), "not logged: " + line + "\nlog:\n" + game.log())
    game.request_close()
    game.expect_exit(0)


def case_font_cut_short(game):
    """The game's font file is cut to nothing while the game runs, and the HUD then shows a text
    whose glyphs the font had not rendered yet (the language file has "Łódź" in it): the font's
    bytes were read into memory when it was loaded, so the office is drawn and the game ends
    normally. A named pipe under a font's name in the resources is refused at once."""
    if game.build == "windows":
        raise Skip("named pipes of the file system are POSIX")
    font = os.path.join("assets", "gfx", "fonts", "selawik", "selawk.ttf")
    english = os.path.join("assets", "locales", "lang_en.txt")
    game.prepare_folder(settings=MARKED_SETTINGS)
    link_assets_except(game, {font, english})
    shutil.copy(os.path.join(REPO, font), game.path(font))
    text = open(os.path.join(REPO, english), "rb").read()
    # UTF-8 as its byte-order mark says (without one the file is Latin-1).
    game.write(english, b"\xef\xbb\xbf" + text.replace(b"EMPLOYEES = employees",
                                                        "EMPLOYEES = Łódź".encode()))
    os.makedirs(game.path("mods"))
    os.mkfifo(game.path("mods/pipe.ttf"))
    add_resources(game, "pipe.xml", ['<bitmapfont name="mod_pipe" url="mods/pipe.ttf" size="14"/>'])
    game.start()
    start_screen(game)
    os.truncate(game.path(font), 0)
    try:
        start_new_game(game)
    finally:
        check(game.process.poll() is None, "the program ended with status %s" % game.process.poll())
    line = ('Font "mods/pipe.ttf" could not be loaded, the drawing layer\'s font is used. The file '
            'is no regular file.')
    check(line in game.log(), "not logged: " + line)
    game.send_signal(signal.SIGTERM)
    game.expect_exit(0, timeout=30)


def case_many_font_definitions(game):
    """1,000 bitmap-font definitions of the game's own font in one resource file of about 80 KB
    share one loaded font: the start screen appears, no font loses glyphs to the glyph budget,
    and the program stays under 512 MiB."""
    if game.build == "windows":
        raise Skip("reads /proc")
    game.prepare_folder(settings=MARKED_SETTINGS)
    add_resources(game, "fonts.xml", [
        '<bitmapfont name="mod_font%d" url="assets/gfx/fonts/selawik/selawk.ttf" size="12"/>' % i
        for i in range(1000)])
    check(os.path.getsize(game.path("mods/fonts.xml")) > 75000, "the definitions were not written")
    game.start()
    start_screen(game)
    peak = vm_peak_kib(game.process.pid)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    check(" px: its glyphs take more than" not in log, "fonts lost glyphs:\n" + log)
    # As in hostile_resources: the sanitizers' own memory comes on top in the asan build.
    if game.build != "asan":
        check(peak < 512 * 1024, "peak memory %d KiB" % peak)
    print("peak memory %d MiB" % (peak // 1024))


def installed_read_only(game, settings):
    """The game installed read-only in installed/ (with the settings file given, or none) and an
    empty data/ anyone may write to as $XDG_DATA_HOME; the folders' paths. Root writes anywhere:
    the program is to run as the user nobody (start_as_nobody)."""
    if os.name != "posix" or game.build == "windows":
        raise Skip("the user nobody is a Linux user")
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        raise Skip("needs root and setpriv to start the program as another user")
    os.chmod(game.dir, 0o755)
    folder, data = game.path("installed"), game.path("data")
    os.mkdir(folder)
    os.symlink(os.path.join(REPO, "assets"), os.path.join(folder, "assets"))
    shutil.copytree(os.path.join(REPO, "config"), os.path.join(folder, "config"),
                    ignore=shutil.ignore_patterns("settings.xml"))
    if settings is not None:
        with open(os.path.join(folder, SETTINGS), "wb") as f:
            f.write(settings)
    for root, folders, files in os.walk(folder):
        for name in folders + files:
            if not os.path.islink(os.path.join(root, name)):
                os.chmod(os.path.join(root, name), 0o555 if name in folders else 0o444)
    os.chmod(folder, 0o555)
    os.mkdir(data)
    os.chmod(data, 0o777)
    game.env["XDG_DATA_HOME"] = data
    return folder, data


def start_as_nobody(game, folder):
    game.start(["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", game.program],
               cwd=folder)


def case_game_folder_not_writable(game):
    """A game folder the player cannot write to (installed read-only): the log, the settings and
    the screenshots go to the user's data folder ($XDG_DATA_HOME/vornix, made by the program), the
    log's first lines say where and why, and the settings shipped in the game's folder apply until
    the user's copy exists. Root writes anywhere: the program runs as the user nobody."""
    shipped = "\n".join(DEFAULT_SETTINGS).replace("<data\n", "<data>\n")
    shipped = shipped.replace('height value="0"', 'height value="600"')
    shipped = shipped.replace('width value="0"', 'width value="800"').encode()
    folder, data = installed_read_only(game, shipped)
    own = os.path.join(data, "vornix")

    def start():
        start_as_nobody(game, folder)
        game.log_path = os.path.join(own, "log.app.txt")
        start_screen(game)

    start()
    check(game.window_size() == (800, 600), "window: %r" % (game.window_size(),))
    note = ('The game\'s folder "%s" cannot be written to (Permission denied); the log, the '
            'settings and the screenshots are kept in "%s" instead.' % (folder, own))
    check(game.lines("log")[1].endswith(note), "log:\n" + game.log())
    shot = os.path.join(own, "screenshot_001.png")
    with game.expect_line('Screenshot saved as "%s"' % shot, source="log"):
        game.tap("F12", 0.012)
    check(open(shot, "rb").read(8) == b"\x89PNG\r\n\x1a\n", "no picture in " + shot)
    game.request_close()
    game.expect_exit(0)
    with open(os.path.join(own, "settings.xml"), "rb") as f:
        stored = settings_lines(f.read())
    check('\t<screen_width value="800"/>' in stored, "settings: %r" % stored)
    # The next start reads the user's copy, not the one shipped.
    game.write(os.path.join(own, "settings.xml"), shipped.replace(b'"800"', b'"1024"'))
    start()
    check(game.window_size() == (1024, 600), "window: %r" % (game.window_size(),))
    game.request_close()
    game.expect_exit(0)


def case_user_data_folder_not_writable(game):
    """The game's folder and the user's data folder (there already, made by root) both cannot be
    written to, and no settings file is shipped: the first line says that nothing can be kept
    (not that the files are kept in the data folder), the log's lines go to the console, and the
    end's failed save of the settings does not say that an old file is kept."""
    folder, data = installed_read_only(game, None)
    own = os.path.join(data, "vornix")
    os.mkdir(own)
    os.chmod(own, 0o555)
    start_as_nobody(game, folder)

    def said(end):
        return any(line.endswith(end) for line in game.lines())
    wait_until("the start screen on the console", lambda: said(faded_in_line("startscreen")))
    note = ('The game\'s folder "%s" cannot be written to (Permission denied) and neither can the '
            'folder "%s" (Permission denied); the log, the settings and the screenshots cannot be '
            'kept.' % (folder, own))
    check(said(note), "console:\n" + game.stdout())
    game.request_close()
    game.expect_exit(0)
    check(said('File "%s" could not be written. There was no file to keep.' % SETTINGS),
          "console:\n" + game.stdout())
    check(os.listdir(own) == [] and not os.path.exists(os.path.join(folder, SETTINGS)),
          "a file was kept")


def case_log_and_settings_aside_not_written_through_links(game):
    """Links left in the game's folder (an archive unpacked over it): log.app.txt a symbolic link
    to a file of the player's, config/settings.xml.bad a hard link to another, and a settings file
    that does not parse. Neither file of the player's changes: the log is made anew as a file of
    its own in place of the link, the unreadable settings are copied aside as a file of their own
    in place of the other link, and the end writes the settings as always."""
    require_posix(game)
    broken = MARKED_SETTINGS.replace(b'<screen_width value="0"/>', b'<screen_width value="0">')
    game.prepare_folder(settings=broken)
    game.write("notes.txt", b"the player's notes\n")
    game.write("letter.txt", b"the player's letter\n")
    os.symlink("notes.txt", game.path("log.app.txt"))
    os.link(game.path("letter.txt"), game.path(SETTINGS + ".bad"))
    game.start()
    start_screen(game)
    kept = 'the file is kept as "%s.bad".' % SETTINGS
    check(game.count_lines(kept, source="log") == 1, "log:\n" + game.log())
    game.request_close()
    game.expect_exit(0)
    check(game.read("notes.txt") == b"the player's notes\n", "notes.txt: %r" % game.read("notes.txt"))
    check(game.read("letter.txt") == b"the player's letter\n",
          "letter.txt: %r" % game.read("letter.txt"))
    check(not os.path.islink(game.path("log.app.txt")), "the link under the log's name stayed")
    check(not os.path.exists(game.path("log.app.2.txt")), "the log went to log.app.2.txt")
    check(game.read(SETTINGS + ".bad") == broken, "the copy aside: %r" % game.read(SETTINGS + ".bad"))
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def case_log_in_the_user_data_folder_not_written_through_a_link(game):
    """The game installed read-only, and in the user's data folder log.app.txt a hard link to
    another file of the player's there: the file keeps its lines, and the log is made anew as a
    file of its own under its usual name."""
    folder, data = installed_read_only(game, None)
    own = os.path.join(data, "vornix")
    os.mkdir(own)
    os.chmod(own, 0o777)
    diary = os.path.join(own, "diary.txt")
    with open(diary, "wb") as f:
        f.write(b"the player's diary\n")
    os.chmod(diary, 0o666)
    os.link(diary, os.path.join(own, "log.app.txt"))
    start_as_nobody(game, folder)
    game.log_path = os.path.join(own, "log.app.txt")
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    with open(diary, "rb") as f:
        check(f.read() == b"the player's diary\n", "the diary was written")
    check(os.stat(diary).st_nlink == 1, "the diary still has the log's name")
    check(sorted(os.listdir(own)) == ["diary.txt", "log.app.txt", "log.app.txt.lock",
                                      "settings.xml"],
          "files: %r" % sorted(os.listdir(own)))


def wait_for_console_end(game, end):
    """Waits for a console line that ends with `end` (after its time and kind columns): what the
    log file may lack is checked once the console has it."""
    wait_until("%r on the console" % end, lambda: any(line.endswith(end) for line in game.lines()))


def case_log_beside_hard_link_backups(game):
    """The game's folder backed up with hard-link snapshots (`cp -al`) after nine sessions that
    each left a log: every log has a second name in the snapshot. The next start still logs to
    log.app.txt, made anew, and the snapshot keeps every log as it was."""
    require_posix(game)
    game.prepare_folder()
    names = ["log.app.txt"] + ["log.app.%d.txt" % number for number in range(2, 10)]
    for name in names:
        game.write(name, b"App Log v1.0\r\nthe session of " + name.encode() + b"\r\n")
    os.mkdir(game.path("snapshot"))
    subprocess.run(["cp", "-al", "config"] + names + ["snapshot"], cwd=game.dir, check=True)
    game.start()
    wait_for_console_end(game, faded_in_line("startscreen"))
    check(game.count_lines(faded_in_line("startscreen"), source="log") == 1,
          "log.app.txt:\n" + game.log())
    game.request_close()
    game.expect_exit(0)
    for name in names:
        kept = game.read(os.path.join("snapshot", name))
        check(kept == b"App Log v1.0\r\nthe session of " + name.encode() + b"\r\n",
              "snapshot/%s: %r" % (name, kept))
    check(os.stat(game.path("log.app.txt")).st_nlink == 1, "log.app.txt still has two names")


def case_log_of_another_user_in_a_shared_folder(game):
    """The game's folder shared by several users (mode 1777: anyone writes, only a file's owner
    replaces it) where another user (uid 65533) left log.app.txt: the player (nobody) cannot replace
    that log, so it is passed over as a log in use; the log goes to log.app.2.txt, whose first
    line says why, and the other user's log stays as it was."""
    require_posix(game)
    if os.geteuid() != 0 or shutil.which("setpriv") is None:
        raise Skip("needs root and setpriv to start the program as another user")
    game.prepare_folder()
    os.chmod(game.dir, 0o1777)
    os.chmod(game.path("config"), 0o777)
    theirs = b"App Log v1.0\r\nanother user's session\r\n"
    game.write("log.app.txt", theirs)
    os.chown(game.path("log.app.txt"), 65533, 65533)
    os.chmod(game.path("log.app.txt"), 0o644)
    start_as_nobody(game, game.dir)
    game.log_path = game.path("log.app.2.txt")
    wait_for_console_end(game, faded_in_line("startscreen"))
    line = ('"log.app.txt" cannot be replaced (another user\'s file in a shared folder, or a file '
            'that another program holds open); this copy logs to "log.app.2.txt".')
    lines = game.lines("log")
    check(len(lines) > 1 and lines[1].endswith(line), "log.app.2.txt:\n" + game.log())
    game.request_close()
    game.expect_exit(0)
    check(game.read("log.app.txt") == theirs, "their log: %r" % game.read("log.app.txt"))
    check(os.stat(game.path("log.app.txt")).st_uid == 65533, "their log changed hands")


def case_settings_through_a_symbolic_link_keep_it(game):
    """config/settings.xml a symbolic link into the player's dotfiles folder: the game reads the
    settings through it, and the end writes the file it leads to (the link stays) and logs which
    file it wrote."""
    require_posix(game)
    game.prepare_folder()
    dotfile = game.path("dotfiles/vornix-settings.xml")
    game.write(dotfile, MARKED_SETTINGS.replace(b'width value="0"', b'width value="1024"'))
    os.symlink("../dotfiles/vornix-settings.xml", game.path(SETTINGS))
    game.start()
    start_screen(game)
    check(game.window_size()[0] == 1024, "window: %r" % (game.window_size(),))
    game.request_close()
    game.expect_exit(0)
    check(os.path.islink(game.path(SETTINGS)), "the link was replaced")
    stored = settings_lines(game.read(dotfile))
    check(stored == [line.replace('width value="0"', 'width value="1024"')
                     for line in DEFAULT_SETTINGS], "the dotfile: %r" % stored)
    check(game.read(dotfile) != MARKED_SETTINGS.replace(b'width value="0"', b'width value="1024"'),
          "the dotfile was not written")
    said = ('Settings written to "%s", the file that the link "%s" leads to; the link stays.'
            % (os.path.realpath(dotfile), SETTINGS))
    check(game.count_lines(said, source="log") == 1, "log:\n" + game.log())
    check(sorted(os.listdir(game.path("dotfiles"))) == ["vornix-settings.xml"],
          "dotfiles: %r" % os.listdir(game.path("dotfiles")))


def case_settings_not_kept_aside_are_not_written_over(game):
    """A settings file that does not parse (a hand edit left a tag open) whose copy aside cannot
    be made whole: config/settings.xml.bad a folder, then a full disk (a file size limit of
    16 KiB, `ulimit -f 16`, under a file of 100,124 bytes). Each time the log says that the
    settings are not written at the end and where the player's file is, the end leaves the file
    as it was, and no part of a copy is left."""
    require_posix(game)
    broken = MARKED_SETTINGS.replace(b'<screen_width value="0"/>', b'<screen_width value="0">')
    game.prepare_folder()
    where = os.path.realpath(game.path(SETTINGS))
    for what, settings, command in (
            ("a folder under the name", broken, None),
            ("a full disk", broken + b" " * (100124 - len(broken)),
             ["bash", "-c", 'ulimit -f 16 && exec "$0"', game.program])):
        game.write(SETTINGS, settings)
        if command is None:
            os.mkdir(game.path(SETTINGS + ".bad"))
        game.start(command)
        start_screen(game)
        said = ('so the settings are not written at the end: the file stays as it is, at "%s".'
                % where)
        check(game.count_lines(said, source="log") == 1, "%s:\nlog:\n%s" % (what, game.log()))
        game.request_close()
        game.expect_exit(0)
        check(game.read(SETTINGS) == settings, "%s: the settings file was written over" % what)
        left = sorted(name for name in os.listdir(game.path("config")) if ".bad" in name)
        check(left == (["settings.xml.bad"] if command is None else []), "%s: %r" % (what, left))
        if command is None:
            os.rmdir(game.path(SETTINGS + ".bad"))


def case_settings_link_that_another_user_may_have_made_is_left_alone(game):
    """The game's config folder may be written by every user (a shared install), and
    config/settings.xml there is a link, made by another user, to the player's private key: the
    game does not follow it. The defaults are used, nothing is kept aside, the link and the key
    stay as they were, the end writes no settings, and the log says what was found."""
    require_posix(game)
    game.prepare_folder()
    key = b"-----BEGIN OPENSSH PRIVATE KEY-----\nthe player's\n"
    game.write("home/.ssh/id_rsa", key)
    os.chmod(game.path("home/.ssh/id_rsa"), 0o600)
    os.chmod(game.path("config"), 0o777)
    os.symlink("../home/.ssh/id_rsa", game.path(SETTINGS))
    if os.geteuid() == 0:
        os.lchown(game.path(SETTINGS), 65534, 65534)
    before = sorted(os.listdir(game.path("config")))
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    config = os.path.realpath(game.path("config"))
    found = ('Settings file "%s", a link to "%s", is not the player\'s own to follow (the folder "%s" '
             'may be written by every user): the defaults are used, nothing is copied from it, and '
             'the settings are not written at the end; the link stays as it is.'
             % (SETTINGS, os.path.realpath(game.path("home/.ssh/id_rsa")), config))
    check(game.count_lines(found, source="log") == 1, "log:\n" + game.log())
    unwritten = ('The settings are not written to "%s": the link there is not the player\'s own, '
                 'and stays as it is.' % SETTINGS)
    check(game.count_lines(unwritten, source="log") == 1, "log:\n" + game.log())
    check(os.readlink(game.path(SETTINGS)) == "../home/.ssh/id_rsa", "the link changed")
    check(game.read("home/.ssh/id_rsa") == key, "the key changed")
    check(sorted(os.listdir(game.path("config"))) == before,
          "config: %r" % sorted(os.listdir(game.path("config"))))
    os.chmod(game.path("config"), 0o755)


def case_settings_that_are_not_the_games_own_document(game):
    """config/settings.xml as a player may leave it by mistake: a link to another program's
    resource file (whose elements are named "data"), a link that leads nowhere, and the game's own
    settings damaged, in a file only the player may read. The resource file keeps every byte and
    the log says it holds no settings of this game; the log names where the dangling link leads;
    the damaged file's copy aside is as private as the file. Each time the end writes the settings
    as a file of their own."""
    require_posix(game)
    game.prepare_folder()
    resx = (b'<?xml version="1.0" encoding="utf-8"?>\n<root>\n'
            b'  <data name="Title" xml:space="preserve"><value>Vornix</value></data>\n'
            b'  <data name="Quit" xml:space="preserve"><value>Quit</value></data>\n</root>\n')
    game.write("tools/strings.resx", resx)
    broken = MARKED_SETTINGS.replace(b'<screen_width value="0"/>', b'<screen_width value="0">')
    resx_path = os.path.realpath(game.path("tools/strings.resx"))
    nowhere = os.path.join(os.path.realpath(game.dir), "dotfiles", "vornix.xml")

    def damaged():
        game.write(SETTINGS, broken)
        os.chmod(game.path(SETTINGS), 0o600)
    runs = (
        ("a link to a resource file",
         lambda: os.symlink("../tools/strings.resx", game.path(SETTINGS)),
         ['Settings file "%s", a link to "%s", holds no settings of this game (its root element '
          'is <root>, not <data>); the defaults are used, and the file it leads to stays as it is.'
          % (SETTINGS, resx_path),
          'Settings written to "%s" as a file of its own in place of the link to "%s", which held '
          'no settings of this game and stays as it is.' % (SETTINGS, resx_path)]),
        ("a link that leads nowhere",
         lambda: os.symlink("../dotfiles/vornix.xml", game.path(SETTINGS)),
         ['Settings written to "%s" as a file of its own in place of the link to "%s", where '
          'nothing lies.' % (SETTINGS, nowhere)]),
        ("a private damaged file", damaged,
         ['Settings file "%s" cannot be read, the defaults are used; the file is kept as "%s.bad".'
          % (SETTINGS, SETTINGS)]),
    )
    for what, make, lines in runs:
        if os.path.lexists(game.path(SETTINGS)):
            os.remove(game.path(SETTINGS))
        make()
        game.start()
        start_screen(game)
        game.request_close()
        game.expect_exit(0)
        for line in lines:
            check(game.count_lines(line, source="log") == 1, "%s: %s\nlog:\n%s"
                  % (what, line, game.log()))
        check(not os.path.islink(game.path(SETTINGS)), "%s: the link stayed" % what)
        check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "%s: settings" % what)
        check(os.path.exists(game.path(SETTINGS + ".bad")) == (make is damaged),
              "%s: config %r" % (what, os.listdir(game.path("config"))))
    check(game.read("tools/strings.resx") == resx, "the resource file changed")
    check(not os.path.lexists(game.path("dotfiles")), "the dangling link's file was made")
    check(game.read(SETTINGS + ".bad") == broken, "the copy aside")
    check(os.stat(game.path(SETTINGS + ".bad")).st_mode & 0o777 == 0o600,
          "the copy aside: %o" % os.stat(game.path(SETTINGS + ".bad")).st_mode)
