"""Files that are small on disk and large inside the reader: entities that expand, picture chunks
that inflate, one font file under many names or at many sizes, language files whose stated size is
not what they give, and a settings file whose own texts would grow it past its limit."""

import os
import struct
import zlib

from cases_files import png_bytes
from harness import SETTINGS, Skip, check
from steps import (DEFAULT_SETTINGS, MARKED_SETTINGS, TEXT_LIMIT, add_resources,
                   expect_settings_kept_aside, link_assets_except, settings_lines, start_screen,
                   vm_peak_kib)


def entity_document(root, body_with_reference, length=200000, uses=50):
    """A document whose document type declares one flat entity of `length` characters, which the
    body references `uses` times where it says {e}."""
    declaration = '<!DOCTYPE %s [<!ENTITY e "%s">]>' % (root, "x" * length)
    return ('<?xml version="1.0"?>\n' + declaration + "\n" +
            body_with_reference.replace("{e}", "&e;" * uses)).encode()


def case_entities_are_refused(game):
    """A settings file and a resource definition file that declare an entity of 200,000
    characters and use it many times (in an attribute and as element text): neither is expanded.
    The settings file is kept aside as settings.xml.bad and the defaults are used, the definition
    file is not read; a log line names each file, and the end writes the default settings."""
    settings = entity_document(
        "data", '<data saved="01.01.2000 00:00"><screen_width value="{e}"/>'
        '<screen_height>{e}</screen_height></data>\n')
    game.prepare_folder(settings=settings)
    game.write("mods/entity.xml", entity_document(
        "resources", '<resources><sprite name="mod_entity" url="{e}"/></resources>'))
    gui = game.read("config/gui.xml").decode()
    game.write("config/gui.xml",
               gui.replace("</resources>", '<file url="mods/entity.xml"/></resources>').encode())
    game.start()
    start_screen(game)
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    refused = 'declares a document type (<!DOCTYPE>), which no file of the game has; it is not read.'
    expect_settings_kept_aside(game, settings, ('File "config/settings.xml" ' + refused,
                                                'File "mods/entity.xml" ' + refused))


def text_chunk_png(chunks, inflated):
    """png_bytes(1, 1) with `chunks` zTXt chunks, each inflating to `inflated` bytes."""
    plain = png_bytes(1, 1)
    packed = zlib.compress(b"a" * inflated, 9)
    body = b"".join(struct.pack(">I", len(b"Comment\0\0" + packed)) + b"zTXt" + b"Comment\0\0" +
                    packed + struct.pack(">I", zlib.crc32(b"zTXt" + b"Comment\0\0" + packed))
                    for _ in range(chunks))
    # After the header chunk (8 + 25 bytes), before the pixels, where a reader keeps its texts.
    return plain[:33] + body + plain[33:]


def case_picture_text_chunks_are_skipped(game):
    """A sprite's picture of 1 x 1 pixels carries 150 compressed text chunks of 7.9 MB each
    (1.2 MB on disk): they are neither inflated nor kept, so the start screen appears and the
    program stays within the memory it takes without them (libpng kept all of them: 1.2 GB)."""
    if game.build == "windows":
        raise Skip("reads /proc")
    game.prepare_folder(settings=MARKED_SETTINGS)
    game.write("mods/texts.png", text_chunk_png(150, 7900000))
    add_resources(game, "texts.xml", ['<sprite name="mod_texts" url="mods/texts.png"/>'])
    game.start()
    start_screen(game)
    peak = vm_peak_kib(game.process.pid)
    game.request_close()
    game.expect_exit(0)
    check("mods/texts.png" not in game.log(), "the picture was refused:\n" + game.log())
    # The sanitizer program's own shadow memory and quarantine come on top of the optimised one's.
    limit = 1024 if game.build == "asan" else 512
    check(peak < limit * 1024, "peak memory %d KiB" % peak)
    print("peak memory %d MiB" % (peak // 1024))


def case_one_font_file_under_many_names(game):
    """3,375 definitions of the game's font at 12 px, each naming the file another way
    (assets/./gfx/././fonts/...): they share one loaded font, so no font loses glyphs to the
    budget for all fonts' glyphs (each name used to load and render the file anew)."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    names = ["assets/%sgfx/%sfonts/%sselawik/selawk.ttf" % ("./" * a, "./" * b, "./" * c)
             for a in range(15) for b in range(15) for c in range(15)]
    add_resources(game, "names.xml", [
        '<bitmapfont name="mod_font%d" url="%s" size="12"/>' % (i, name)
        for i, name in enumerate(names)])
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    check(" px: its glyphs take more than" not in log, "fonts lost glyphs:\n" + log)


def case_fonts_past_their_budget(game):
    """288 definitions of the game's two font files at every size from 1 to 36 px and every
    style: past the budget of loaded fonts each further one is refused with a line naming it, and
    the start screen appears."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    flags = ["", "BOLDFONT", "ITALICFONT", "BOLDFONT,ITALICFONT"]
    add_resources(game, "sizes.xml", [
        '<bitmapfont name="mod_%s_%d_%d" url="assets/gfx/fonts/selawik/%s.ttf" size="%d" '
        'flags="%s"/>' % (name, size, style, name, size, flags[style])
        for name in ("selawk", "selawkb") for size in range(1, 37) for style in range(4)])
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    refused = [line for line in log.splitlines() if " fonts (a file at one size and style) are "
               "loaded already, the most there may be. The drawing layer's font is used." in line]
    check(refused, "no font was refused:\n" + log)
    check('Font "assets/gfx/fonts/selawik/selawkb.ttf" at ' in refused[0], refused[0])



ATTRIBUTE_LIMIT = 256  # attributes one element may have


def many_attributes(count):
    """The attributes a0="" to a<count - 1>="" of one element."""
    return "".join(' a%d=""' % i for i in range(count))


def case_attributes_of_an_element_are_limited(game):
    """A settings file and a resource definition file of a few hundred KiB, each with one element
    of 30,000 attributes (the parser checks each against every earlier one: 150,000 took
    minutes): both are refused before they are parsed, each with a line naming it; the settings
    file is kept aside and the defaults are used, the definition file is not read. An element
    with as many attributes as may be still reads."""
    settings = ('<?xml version="1.0"?>\n<data saved="01.01.2000 00:00">\n'
                '\t<screen_width value="800"%s/>\n</data>\n' % many_attributes(30000)).encode()
    game.prepare_folder(settings=settings)
    add_resources(game, "attributes.xml",
                  ['<data name="mod_many"%s/>' % many_attributes(30000)])
    add_resources(game, "fits.xml",
                  ['<data name="mod_fits"%s/>' % many_attributes(ATTRIBUTE_LIMIT - 1)])
    game.start()
    start_screen(game)
    check(game.window_size() == (1920, 1080), "window %r" % (game.window_size(),))
    log = game.log()
    refused = (" has an element with more than %d attributes, the most an element may have; it "
               "is not read." % ATTRIBUTE_LIMIT)
    for line in ('File "config/settings.xml"' + refused, 'File "mods/attributes.xml"' + refused,
                 'the file is kept as "config/settings.xml.bad".'):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    check("mods/fits.xml" not in log, "the file within the limit was refused:\n" + log)
    game.request_close()
    game.expect_exit(0)
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")
    check(game.read(SETTINGS + ".bad") == settings, "the refused file was not kept")


def padded_definitions(entry, size):
    """A resource file of exactly `size` bytes: the entry, then a comment."""
    head, tail = "<resources>%s<!--" % entry, "--></resources>"
    return (head + "x" * (size - len(head) - len(tail)) + tail).encode()


def case_definition_files_of_a_load_have_a_total(game):
    """The game's definitions include three more files of 1.5 MiB each (each within its own
    limit): the third would take the load past its total of 4 MiB and is not read, with a line
    naming it; the start screen appears."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    names = ["mods/part%d.xml" % i for i in range(1, 4)]
    for i, name in enumerate(names):
        game.write(name, padded_definitions('<data name="mod_part%d"/>' % i, 3 << 19))
    gui = game.read("config/gui.xml").decode()
    game.write("config/gui.xml", gui.replace("</resources>", "".join(
        '<file url="%s"/>' % name for name in names) + "</resources>").encode())
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    line = ("file 'mods/part3.xml' is not read: the definition files of a load have at most "
            "4194304 bytes together. Skipped.")
    check(line in log, "not logged: " + line + "\nlog:\n" + log)
    for name in names[:2]:
        check(name not in log, name + " was refused:\n" + log)


def case_font_files_held_have_a_total(game):
    """Three definitions of fonts whose files are the game's font padded to 48 MiB (each within
    its own limit, each kept whole while its font lives): the third would take the font files
    held past their total of 128 MiB and is drawn in the default font, with a line naming it; the
    start screen appears."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    font = open(os.path.join(game.dir, "assets/gfx/fonts/selawik/selawk.ttf"), "rb").read()
    names = ["mods/padded%d.ttf" % i for i in range(1, 4)]
    for name in names:
        game.write(name, font)
        os.truncate(game.path(name), 48 << 20)  # sparse: nothing more is written
    add_resources(game, "fonts.xml", ['<bitmapfont name="mod_padded%d" url="%s" size="12"/>'
                                      % (i, name) for i, name in enumerate(names)])
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    line = ('Font "mods/padded3.ttf" at 12 px is not loaded: the font files held together would '
            "pass 134217728 bytes, the most there may be. The drawing layer's font is used.")
    check(line in log, "not logged: " + line + "\nlog:\n" + log)
    for name in names[:2]:
        check(name not in log, name + " was refused:\n" + log)

def case_settings_written_back_within_the_limit(game):
    """A settings file of exactly 4 MiB whose screen height is a long text: the end writes it
    back within the limit (the long text gives way, with a line), and the next start reads it
    instead of moving it aside."""
    head = b'<?xml version="1.0"?>\n<data saved="01.01.2000 00:00">\n\t<screen_height value="'
    tail = b'"/>\n</data>\n'
    game.prepare_folder(settings=head + b"x" * (TEXT_LIMIT - len(head) - len(tail)) + tail)
    check(os.path.getsize(game.path(SETTINGS)) == TEXT_LIMIT, "the settings file was not made")
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    line = ('Setting "screen_height": its text of %d bytes is not written back, the settings file '
            'would pass the limit of %d bytes; the default 0 is written.'
            % (TEXT_LIMIT - len(head) - len(tail), TEXT_LIMIT))
    check(line in game.log(), "not logged: " + line + "\nlog:\n" + game.log())
    check(os.path.getsize(game.path(SETTINGS)) <= TEXT_LIMIT,
          "settings file of %d bytes" % os.path.getsize(game.path(SETTINGS)))
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    check(not os.path.exists(game.path(SETTINGS + ".bad")), "the settings were moved aside")
    check(settings_lines(game.read(SETTINGS)) == DEFAULT_SETTINGS, "settings not written")


def case_language_files_cost_what_they_give(game):
    """Three language files that are links to /proc/self/pagemap, which states 0 bytes and
    gives gigabytes: the budget for all language files counts what was read of them, so the first
    is refused as too large and the others are skipped once the budget is spent, each with a line;
    the game's texts are read."""
    if game.build == "windows":
        raise Skip("reads /proc")
    game.prepare_folder(settings=MARKED_SETTINGS)
    link_assets_except(game, set())
    for code in ("p1", "p2", "p3"):
        os.symlink("/proc/self/pagemap", game.path("assets/locales/lang_%s.txt" % code))
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    lines = ['File "assets/locales/lang_p1.txt" is larger than the limit of %d bytes' % TEXT_LIMIT]
    lines += ['Skipped language file "assets/locales/lang_%s.txt": the language files together '
              'exceed the limit of %d bytes.' % (code, 2 * TEXT_LIMIT) for code in ("p2", "p3")]
    for line in lines:
        check(line in log, "not logged: " + line + "\nlog:\n" + log)


def case_missing_files_are_said(game):
    """Without lang_en.txt, and with the settings file a loop of links and then a folder: the
    game starts each time with its defaults and the log says what it lacked, naming the file."""
    if game.build == "windows":
        raise Skip("links of the file system are POSIX")
    game.prepare_folder()
    link_assets_except(game, {os.path.join("assets", "locales", "lang_en.txt")})
    os.symlink("settings.xml", game.path(SETTINGS))
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    log = game.log()
    for line in ('No language file of "en" was read ("assets/locales/lang_*.txt"); its texts show '
                 'their keys.',
                 'File "config/settings.xml" cannot be read (no permission, a loop of links or a '
                 'read error).'):
        check(line in log, "not logged: " + line + "\nlog:\n" + log)
    os.remove(game.path(SETTINGS))
    os.mkdir(game.path(SETTINGS))
    game.start()
    start_screen(game)
    game.request_close()
    game.expect_exit(0)
    line = '"config/settings.xml" is a folder; it is not read.'
    check(line in game.log(), "not logged: " + line + "\nlog:\n" + game.log())
