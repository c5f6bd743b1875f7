"""Pictures drawn: a picture that is drawn is held twice, its decoded pixels and its texture (a
software renderer keeps every texture in the process too), and both are within the file budget,
so that a run inside it stays under its peak where the pictures are drawn, in the office, as at
the start screen."""

import os
import re

from cases_budget import BUDGET, budget_refusals, peak_limit_kib, require_proc
from harness import check
from steps import MARKED_SETTINGS, link_assets_except, png_bytes, start_new_game, vm_peak_kib

# The ground of the office: its five grass tiles, drawn over the whole map.
GROUND_TILES = ["tile_grass_1x1"] + ["tile_grass_1x1_%d" % i for i in range(2, 6)]
LARGE_COST = 4096 * 4096 * 4  # the decoded pixels of a 4096 x 4096 picture, as many for its texture
HELD = re.compile(r"the files loaded hold (\d+) of at most (\d+) bytes")


def case_large_ground_tiles_are_drawn_within_the_budget(game):
    """The five ground tiles replaced by legal PNGs of 4096 x 4096 pixels (73 KB on disk, 64 MiB
    decoded and 64 MiB more as a texture each): those whose pixels or texture would pass the
    budget are left out, each with a line naming the file that the budget's figures bear out, the
    others loaded, and the office is drawn within the peak of a run inside the budget (it took
    840 MiB when textures were not counted)."""
    require_proc(game)
    game.prepare_folder(settings=MARKED_SETTINGS)
    paths = [os.path.join("assets", "gfx", name + ".png") for name in GROUND_TILES]
    link_assets_except(game, set(paths))
    large = png_bytes(4096, 4096)
    for path in paths:
        game.write(path, large)
    game.start()
    start_new_game(game)
    peak = vm_peak_kib(game.process.pid)
    log = game.log()
    game.request_close()
    game.expect_exit(0)
    refused = [line for line in budget_refusals(log) if "Not loaded." in line]
    named = [path for path in paths
             if any('File "%s" is 4096 x 4096 pixels, %d bytes decoded, and the files loaded hold '
                    % (path, LARGE_COST) in line for line in refused)]
    print("peak memory %d MiB, %d of %d ground tiles refused"
          % (peak // 1024, len(named), len(paths)))
    check(peak < peak_limit_kib(game), "peak memory %d KiB" % peak)
    # The budget holds one of them drawn, and never all five.
    check(0 < len(named) < len(paths), "%d tiles refused:\n%s" % (len(named), "\n".join(refused)))
    check(len(refused) == len(named), "other refusals:\n" + "\n".join(refused))
    for line in refused:
        held = HELD.search(line)
        check(held is not None, "no figures in: " + line)
        charged, total = int(held.group(1)), int(held.group(2))
        check(total == BUDGET, "the budget is %d in: %s" % (total, line))
        # A refusal is sound: what was held fits, and the tile's pixels or texture would not.
        check(charged <= total < charged + LARGE_COST, "unsound: " + line)
