"""Definition files that several loads read: a mod's file included from each look's file is read
by each of those loads, and must cost the file budget what its entries hold once, not once per
load."""

import os

from harness import REPO, check
from screen import wait_for_text
from steps import (APPLICANTS_CAPTION, MARKED_SETTINGS, MONEY_SLOT, START_MONEY, leave,
                   link_assets_except, start_new_game)

LOOKS = ["man%d" % i for i in range(1, 7)] + ["woman%d" % i for i in range(1, 6)]
SHARED = "mods/common.xml"
SHARED_BYTES = 385000


def shared_entries():
    """`<data>` entries of exactly SHARED_BYTES bytes in all: far inside a load's 4 MiB, but
    charged once per load eleven times over they took most of the budget."""
    entries, size, i = [], len(b"<resources></resources>"), 0
    while True:
        entry = b'<data name="common_%d"><v>%d</v></data>' % (i, i)
        if size + len(entry) > SHARED_BYTES:
            break
        entries.append(entry)
        size += len(entry)
        i += 1
    return b"<resources>" + b"".join(entries) + b" " * (SHARED_BYTES - size) + b"</resources>"


def case_a_file_included_by_every_look_costs_once(game):
    """mods/common.xml (385,000 bytes of `<data>` entries) included from each of the 11 looks'
    files: the game's own files are all read (no line refuses a file for the budget: not the desk
    sheets, the logo, the game-over picture or lang_en.txt), and the HUD reads its texts, not
    their keys."""
    game.prepare_folder(settings=MARKED_SETTINGS)
    looks = [os.path.join("assets", "gfx", look, look + ".xml") for look in LOOKS]
    link_assets_except(game, set(looks))
    game.write(SHARED, shared_entries())
    check(os.path.getsize(game.path(SHARED)) == SHARED_BYTES, "size of " + SHARED)
    for path in looks:
        with open(os.path.join(REPO, path), "rb") as f:
            document = f.read()
        head, tail = document.rsplit(b"</resources>", 1)
        game.write(path, head + b'<file url="%s"/></resources>' % SHARED.encode() + tail)
    game.start()
    start_new_game(game)
    wait_for_text(game, "the applicants button", APPLICANTS_CAPTION, r"Applicants ?\(9\)")
    wait_for_text(game, "the money", MONEY_SLOT, START_MONEY, digits=True)
    log = game.log()
    refused = [line for line in log.splitlines()
               if " ERR " in line and "the files loaded hold " in line]
    check(not refused, "files refused for the budget:\n" + "\n".join(refused))
    leave(game)
