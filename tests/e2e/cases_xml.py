"""XML files as the parser reads them: settings and definitions in encodings whose bytes hide
their markup, or show markup that is none, and namespace declarations piled up in scope. Each
hostile file is refused before the parser spends minutes on it, with a line naming it; a file the
game can read is read, whatever bytes its characters are made of."""

import time

from harness import SETTINGS, check
from steps import (MARKED_SETTINGS, TEXT_LIMIT, expect_settings_kept_aside, sized_settings,
                   start_screen)

ENCODINGS_READ = ("which the game does not read (it reads UTF-8, ISO-8859-1, US-ASCII and UTF-16 "
                  "with a byte order mark); it is not read.")


def attribute_names():
    """Short distinct attribute names: a0, a1, ..."""
    number = 0
    while True:
        yield "a%x" % number
        number += 1


def filled(head, attribute, tail, limit=TEXT_LIMIT):
    """head, then attribute(name) for as many names as fit within `limit` bytes, then tail."""
    parts = [head]
    size = len(head) + len(tail)
    for name in attribute_names():
        part = attribute(name)
        if size + len(part) > limit:
            break
        parts.append(part)
        size += len(part)
    parts.append(tail)
    return b"".join(parts)


def started_within_seconds(game):
    """Starts the program and waits for its start screen; returns the seconds it took."""
    started = time.monotonic()
    game.start()
    start_screen(game)
    return time.monotonic() - started


def case_settings_in_ebcdic(game):
    """A settings file of 4 MiB in EBCDIC (IBM037), one element of about 426,000 attributes,
    which a count of '=' bytes did not see (the parser then took more than ten minutes): it is
    refused at once with a line naming its encoding, kept as settings.xml.bad, and the defaults
    are used."""
    head = ('<?xml version="1.0" encoding="IBM037"?>\n<data saved="01.01.2000 00:00">\n'
            '\t<screen_width value="800"').encode("cp037")
    tail = "/>\n</data>\n".encode("cp037")
    settings = filled(head, lambda name: (' %s=""' % name).encode("cp037"), tail)
    game.prepare_folder(settings=settings)
    seconds = started_within_seconds(game)
    expect_settings_kept_aside(
        game, settings, ('File "config/settings.xml" is written in EBCDIC, ' + ENCODINGS_READ,))
    print("start screen after %.1f s" % seconds)


def case_definitions_in_utf7(game):
    """config/gui.xml in UTF-7 with one element of about 194,000 attributes, '=' and '"' written
    as +AD0- and +ACI- (no start within ten minutes): refused at once with a line naming the
    encoding, as a file that does not parse; the start screen appears, drawn without the
    definitions of that file."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    head = b'<?xml version="1.0" encoding="UTF-7"?>\n<resources><data name="mod_many"'
    gui = filled(head, lambda name: b" " + name.encode() + b"+AD0-+ACI-+ACI-",
                 b"/></resources>\n")
    game.write("config/gui.xml", gui)
    seconds = started_within_seconds(game)
    log = game.log()
    line = 'File "config/gui.xml" is written in the encoding "UTF-7", ' + ENCODINGS_READ
    check(line in log, "not logged: " + line + "\nlog:\n" + log)
    game.request_close()
    game.expect_exit(0)
    print("start screen after %.1f s" % seconds)


def case_settings_in_utf16(game):
    """A settings file in UTF-16 with a byte order mark, a window size of 1280 x 720 and a
    setting of CJK text whose characters hold the bytes of '<' and '=' (U+4E3C is 3C 4E, U+4E3D
    is 3D 4E; such a file was refused as an element of more than 256 attributes): it is read, the
    window has the player's size, nothing is kept aside, and the end writes the player's size
    back."""
    text = sized_settings(1280, 720).decode().replace(
        '<renderer value="0"/>', '<renderer value="\u4e3c%s"/>' % ("\u4e3d" * 300))
    settings = text.encode("utf-16")  # with its byte order mark
    check(settings[:2] in (b"\xff\xfe", b"\xfe\xff"), "no byte order mark")
    game.prepare_folder(settings=settings)
    game.start()
    start_screen(game)
    check(game.window_size() == (1280, 720), "window %r" % (game.window_size(),))
    log = game.log()
    check("config/settings.xml" not in log, "the settings file was refused:\n" + log)
    game.request_close()
    game.expect_exit(0)
    saved = game.read(SETTINGS)
    for kept in (b'<screen_width value="1280"/>', b'<screen_height value="720"/>'):
        check(kept in saved, "settings file:\n" + saved.decode())


def case_namespace_declarations_in_scope(game):
    """A settings file of 4 MiB without a document type and no element over 250 attributes: 250
    nested elements declare 250 prefixes each (62,500 in scope), then 340,000 empty elements use
    the outermost prefix, each of which the parser looked up through all of them (the start took
    nine minutes). It is refused at once with a line naming it, kept as settings.xml.bad, and the
    defaults are used."""
    opening = "".join('<n%d%s>' % (level, "".join(' xmlns:p%d_%d="u"' % (level, i)
                                                  for i in range(250)))
                      for level in range(250))
    closing = "".join("</n%d>" % level for level in reversed(range(250)))
    head = ('<?xml version="1.0"?>\n<data saved="01.01.2000 00:00">' + opening).encode()
    tail = (closing + "</data>\n").encode()
    settings = filled(head, lambda name: b"<p0_0:e/>", tail)
    game.prepare_folder(settings=settings)
    seconds = started_within_seconds(game)
    expect_settings_kept_aside(
        game, settings, ('File "config/settings.xml" has an element with more than 256 namespace '
                         "declarations in scope (its own and those of the elements around it), "
                         "the most there may be; it is not read.",))
    print("start screen after %.1f s" % seconds)
