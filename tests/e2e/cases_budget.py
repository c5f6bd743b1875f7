"""The one budget of what the files loaded hold over a run: pictures named in code, many loads of
definitions and font files each within their own limits, which together once took gigabytes and
minutes. Each case checks the peak memory the start took, not its time: a start past the budget
would take minutes and pass the peak long before."""

import os
import signal
import time

from harness import REPO, SETTINGS, Skip, check, wait_until
from steps import (DEFAULT_SETTINGS, MARKED_SETTINGS, TEXT_LIMIT, add_resources,
                   link_assets_except, png_bytes, settings_lines, shown_faded_in_line,
                   start_new_game, start_screen, vm_peak_kib)

BUDGET = 448 << 20  # bytes the files loaded may hold together
PEAK_MIB = 768      # the most a run inside the budget takes, at the start screen

LOOKS = ["man%d" % i for i in range(1, 7)] + ["woman%d" % i for i in range(1, 6)]


def peak_limit_kib(game):
    # The sanitizer program's shadow memory, quarantine and red zones come on top.
    return (2 * PEAK_MIB if game.build == "asan" else PEAK_MIB) * 1024


def require_proc(game):
    if game.build == "windows":
        raise Skip("reads the program's memory and reading in /proc")


def budget_refusals(log):
    return [line for line in log.splitlines() if "the files loaded hold " in line]


def check_normal_end(game):
    game.request_close()
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


# The pictures the game loads by name, outside its definitions: ground tiles, decorations, the
# logo and the game-over picture.
NAMED_PICTURES = (
    ["tile_door_up", "tile_path_up", "tile_grass_1x1"] +
    ["tile_grass_1x1_%d" % i for i in range(2, 6)] +
    ["item_item_%s_%s_1x1" % (item, view) for item in ("bin", "boxes1", "boxes2", "plant1", "plant2")
     for view in ("left", "right", "up", "down")] +
    ["logo", "gameover"])


def case_pictures_named_in_code_share_the_budget(game):
    """The 29 pictures the game loads by name replaced by legal PNGs of 4096 x 4096 pixels (72 KB
    on disk, 64 MiB decoded each): those past the budget are left out, each with a line naming
    the file, and the game shows the placeholder for them; the start screen appears within the
    peak of a run inside the budget (they once took 2 GB and minutes), and the game ends
    normally."""
    require_proc(game)
    game.prepare_folder(settings=MARKED_SETTINGS)
    paths = [os.path.join("assets", "gfx", name + ".png") for name in NAMED_PICTURES]
    check(len(paths) == 29, "%d pictures" % len(paths))
    link_assets_except(game, set(paths))
    large = png_bytes(4096, 4096)
    for path in paths:
        game.write(path, large)
    started = time.monotonic()
    game.start()
    # The logo is among them: the screen is known by its line, not by its picture.
    game.wait_for_line(shown_faded_in_line("startscreen"), source="log")
    peak, took = vm_peak_kib(game.process.pid), time.monotonic() - started
    check_normal_end(game)
    refused = budget_refusals(game.log())
    named = [path for path in paths if any('File "%s" is 4096 x 4096 pixels, 67108864 bytes '
                                           'decoded, and the files loaded hold ' % path in line
                                           for line in refused)]
    print("peak memory %d MiB, %.1f s, %d of %d pictures refused"
          % (peak // 1024, took, len(named), len(paths)))
    check(peak < peak_limit_kib(game), "peak memory %d KiB" % peak)
    # What the game's own files take leaves room for a few of them, never for all.
    check(len(paths) - 7 <= len(named) < len(paths),
          "%d pictures refused:\n%s" % (len(named), "\n".join(refused)))


def padded_load(game, path, short_by=0):
    """The definition file at `path` as the repository has it, but including one more file of
    `<data>` entries that brings the load to the 4 MiB a load may read (less `short_by` bytes):
    the entries that cost the most held per byte, deferred as an include's are. Gives the included
    file's name."""
    document = read_repository(path)
    pad = "mods/%s.pad.xml" % os.path.basename(path)
    head, tail = document.rsplit(b"</resources>", 1)
    game.write(path, head + b'<file url="%s"/></resources>' % pad.encode() + tail)
    room = TEXT_LIMIT - short_by - os.path.getsize(game.path(path))
    entries, size, i = [], len(b"<resources></resources>"), 0
    while True:
        entry = b'<data name="%s_%d"/>' % (pad.encode(), i)
        if size + len(entry) > room:
            break
        entries.append(entry)
        size += len(entry)
        i += 1
    game.write(pad, b"<resources>" + b"".join(entries) + b" " * (room - size) + b"</resources>")
    return pad


def case_definition_loads_share_the_budget(game):
    """The start's 13 loads of definitions (config/gui.xml, config/hud.xml and the 11 looks'
    files), each made as large as a load may be (4 MiB) by an included file: the budget is over
    the run, not per load, so once it is spent each further file is not read, with a line naming
    it, while the game's own small files still are (together they once took 1.2 GB and nine
    minutes). The start screen appears within the peak of a run inside the budget. Then SIGTERM
    while the start loads, past the budget's edge: the normal end writes the settings, status 0
    (it was ended by the backstop, status 1)."""
    require_proc(game)
    game.prepare_folder(settings=MARKED_SETTINGS)
    looks = [os.path.join("assets", "gfx", look, look + ".xml") for look in LOOKS]
    link_assets_except(game, set(looks))
    # The first load leaves room for the game's own pictures, glyphs and cells (some 25 MB of
    # the budget more than they take); a second one as large never fits beside it.
    pads = [padded_load(game, "config/gui.xml", short_by=256 * 1024)]
    pads += [padded_load(game, path) for path in ["config/hud.xml"] + looks]
    started = time.monotonic()
    game.start()
    # What the definitions leave of the budget no longer holds the logo drawn (its pixels and its
    # texture): the screen is known by its line, not by its picture.
    game.wait_for_line(shown_faded_in_line("startscreen"), source="log")
    peak, took = vm_peak_kib(game.process.pid), time.monotonic() - started
    check_normal_end(game)
    log = game.log()
    refused = [pad for pad in pads if "file '%s' is not read: its %d bytes of definitions take "
               % (pad, os.path.getsize(game.path(pad))) in log]
    print("peak memory %d MiB, %.1f s, %d loads refused" % (peak // 1024, took, len(refused)))
    check(peak < peak_limit_kib(game), "peak memory %d KiB" % peak)
    check(refused == pads[1:], "refused: %r\n%s" % (refused, log))
    check("file 'assets/gfx/woman5/woman5.xml' is not read" not in log,
          "the game's own definitions were refused:\n" + log)

    game.write(SETTINGS, MARKED_SETTINGS)
    game.env["VORNIX_TEST_STOP_AT"] = looks[2]
    game.start(wait_for_window=False)
    wait_until("the program to stop before " + looks[2], lambda: stopped(game))
    game.send_signal(signal.SIGTERM)
    game.send_signal(signal.SIGCONT)
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def read_repository(path):
    with open(os.path.join(REPO, path), "rb") as f:
        return f.read()


def stopped(game):
    """Whether the program is stopped by a signal; fails once it ended."""
    code = game.process.poll()
    check(code is None, "the program ended with %r" % code)
    with open("/proc/%d/stat" % game.process.pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0] == "T"


def read_bytes(pid):
    """Bytes the process read through read() and its kin so far."""
    with open("/proc/%d/io" % pid) as f:
        for line in f:
            if line.startswith("rchar:"):
                return int(line.split()[1])
    return 0


def case_font_files_are_decided_before_they_are_read(game):
    """20 definitions of fonts whose files are the game's font padded to 64 MiB, each within its
    own limit: past the total of font files held, each further one is refused from the size its
    file states, with a line naming it, without being read (each was read whole first: 1.3 GB
    read, 21 s to the start screen on a busy machine, minutes on a busier one)."""
    require_proc(game)
    game.prepare_folder(settings=MARKED_SETTINGS)
    font = read_repository("assets/gfx/fonts/selawik/selawk.ttf")
    names = ["mods/large%d.ttf" % i for i in range(20)]
    for name in names:
        game.write(name, font)
        os.truncate(game.path(name), 64 << 20)  # sparse: nothing more is written
    add_resources(game, "fonts.xml", ['<bitmapfont name="mod_large%d" url="%s" size="12"/>'
                                      % (i, name) for i, name in enumerate(names)])
    started = time.monotonic()
    game.start()
    start_screen(game)
    read, took = read_bytes(game.process.pid), time.monotonic() - started
    peak = vm_peak_kib(game.process.pid)
    check_normal_end(game)
    log = game.log()
    refused = [name for name in names
               if 'Font "%s" at 12 px is not loaded: the font files held together would pass '
               '134217728 bytes' % name in log]
    print("read %d MiB, peak memory %d MiB, %.1f s" % (read >> 20, peak // 1024, took))
    # Two of them read, and the game's own files: far less than a third.
    check(read < 3 * (64 << 20), "%d bytes read" % read)
    check(len(refused) == 18, "%d fonts refused:\n%s" % (len(refused), log))
    check(peak < peak_limit_kib(game), "peak memory %d KiB" % peak)


def case_a_font_file_found_too_large_is_read_once(game):
    """50 definitions of a font at /proc/self/pagemap, which states 0 bytes and gives gigabytes:
    the first reads it to the limit of a font file and refuses it, the others are refused without
    reading it again (each read took the start a second: minutes for the 256 fonts there may
    be)."""
    require_proc(game)
    game.prepare_folder(settings=MARKED_SETTINGS)
    add_resources(game, "proc.xml", ['<bitmapfont name="mod_proc%d" url="/proc/self/pagemap" '
                                     'size="%d"/>' % (i, 10 + i) for i in range(50)])
    game.start()
    start_screen(game)
    read = read_bytes(game.process.pid)
    check_normal_end(game)
    print("read %d MiB" % (read >> 20))
    check(read < 2 * (64 << 20), "%d bytes read" % read)


WALLS = ["tile_wall_" + direction for direction in
         ("top_left", "top", "top_right", "left", "right", "bottom_left", "bottom", "bottom_right")]


def start_figure(log):
    """What the log's line after the start says the files loaded hold."""
    marker = "After the start, the files loaded hold "
    lines = [line for line in log.splitlines() if marker in line]
    check(len(lines) == 1, "no line of what the start holds:\n" + log)
    return int(lines[0].split(marker, 1)[1].split()[0])


def case_tall_wall_sheets_are_charged_for_their_cells(game):
    """The eight wall sheets replaced by legal PNGs of 80 x 4200 pixels (14 KB each): each is cut
    into a cell of 80 x 4178, laid out in a pack's picture of 82 x 4180 (it was a square of 8192
    x 8192, 256 MiB, that the budget never counted). The log's figure after the start holds the
    eight packs' pictures and textures beside the game's own files, nothing is refused, and the
    office stays within the peak of a run inside the budget (eight such walls once took 2.4 GB
    and 49 s)."""
    require_proc(game)
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.start()
    start_screen(game)
    check_normal_end(game)
    plain = start_figure(game.log())

    game.write(SETTINGS, MARKED_SETTINGS)
    paths = [os.path.join("assets", "gfx", wall + ".png") for wall in WALLS]
    link_assets_except(game, set(paths))
    tall = png_bytes(80, 4200)
    for path in paths:
        game.write(path, tall)
    game.start()
    start_new_game(game)
    peak = vm_peak_kib(game.process.pid)
    check_normal_end(game)
    log = game.log()
    modded = start_figure(log)
    # The game's own wall sheets are 80 x 208: their packs held at most as much as their sheets.
    pack = 82 * 4180 * 8
    print("start figure %d, with the tall walls %d; office peak %d MiB"
          % (plain, modded, peak // 1024))
    check(modded - plain >= len(paths) * (pack - 80 * 208 * 8),
          "the walls' packs are not in the figure: %d, then %d" % (plain, modded))
    check(modded - plain <= len(paths) * pack, "%d, then %d" % (plain, modded))
    refused = [line for line in budget_refusals(log) if "After the start" not in line]
    check(not refused and "is not cut" not in log, "refused:\n" + log)
    check(peak < peak_limit_kib(game), "peak memory %d KiB" % peak)
