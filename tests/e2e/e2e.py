#!/usr/bin/python3
"""The real program as a player runs it.

Each case starts its own X server (Xvfb), a fresh working folder (assets/ and config/ as in the
repository, or without config/) and the program in it; it drives the program with real X input
(xdotool: key taps, clicks at designed coordinates mapped into the window), reads the picture
back from the X server or from F12 files, and checks the exit status, the sanitizer's silence,
log.app.txt and config/settings.xml.

    tests/e2e/e2e.py --program build/release/source/vornix --case first_run

The cases of too little memory preload the test tree's allocation limit (alloc_limit.c), which
ctest names in VORNIX_E2E_ALLOC_LIMIT_LIBRARY; by hand, set it to
build/asan/tests/e2e/libe2e_alloc_limit.so (without it those cases are skipped).

The modules beside this one: harness.py runs the program (Game: the X server, the program's start
and end, Wine, the working folder, console and log lines, key taps and the close request);
screen.py reads what the window shows (pictures through Pillow, texts through Tesseract, the
designed 1920 x 1080 coordinates, clicks at them, waits on pictures); steps.py holds the places and
steps that several cases share; cases_<topic>.py hold the cases.

Adding a case: write a function `case_<name>(game)` in the cases file of its topic (one per path
a player takes; check what the player would see, not every pixel), or in a new cases_<topic>.py.
ctest registers every such function for the release and the sanitizer build
(tests/e2e/CMakeLists.txt reads the names from the cases files). `Game` starts and ends the X
server and the program whatever the case does, so a case only drives and checks;
`game.expect_exit(0)` waits for the end and checks the status and that the sanitizer stayed
silent. A case that suits only one build (or needs a tool that may be missing) raises Skip.

A case never sleeps for a fixed time: after each step it waits for what shows that the program
took it:

    game.wait_for_line("open")                       # a whole console line (or the log's)
    with game.expect_line("select spot"):            # one more such line than before the step
        game.click(spot)
    game.wait_for_picture("the office", predicate)   # the window's picture once predicate holds
    with game.expect_change("the list", box):        # a designed box of the picture changes
        game.click(button)

Every wait fails with what it waited for after a timeout that only guards against a hang.
"""

import argparse
import glob
import importlib
import os
import shutil
import sys
import tempfile
import traceback

# Run from the source tree: no __pycache__ folders beside the modules.
sys.dont_write_bytecode = True

try:
    from harness import SKIP, Skip
    from screen import WindowedGame
except ModuleNotFoundError as missing:  # Debian's python3-pil or python3-xlib
    sys.exit("%s: scripts/setup-deps installs it" % missing)

HERE = os.path.dirname(os.path.abspath(__file__))


def find_cases():
    """Every `case_<name>` function of the cases files, by name."""
    cases = {}
    for path in sorted(glob.glob(os.path.join(HERE, "cases_*.py"))):
        module = importlib.import_module(os.path.basename(path)[:-len(".py")])
        for name, value in vars(module).items():
            if name.startswith("case_") and getattr(value, "__module__", None) == module.__name__:
                if name[len("case_"):] in cases:
                    raise SystemExit("%s is defined twice" % name)
                cases[name[len("case_"):]] = value
    return cases


def main():
    cases = find_cases()
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--build", default="release", help="release, asan or windows")
    parser.add_argument("--case", required=True, choices=sorted(cases))
    parser.add_argument("--keep", action="store_true", help="keep the working folder")
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        print("no program at " + args.program + " (build it first)")
        return SKIP
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            print(tool + " is missing: scripts/setup-deps installs it")
            return 1
    workdir = tempfile.mkdtemp(prefix="vornix-e2e-" + args.case + "-")
    game = WindowedGame(os.path.abspath(args.program), args.build, workdir)
    status = 0
    try:
        cases[args.case](game)
        print("ok")
    except Skip as reason:
        print("skipped: %s" % reason)
        status = SKIP
    except Exception:
        traceback.print_exc()
        if game.process is not None:
            print("--- stdout\n" + game.stdout() + "--- " + game.evidence() + "--- log\n" + game.log())
            # What the window showed when the case failed, beside the log.
            if game.process.poll() is None:
                try:
                    game.grab().save(game.path("failed.png"))
                    print("the window's last picture: failed.png")
                except Exception as error:
                    print("no picture of the window: %s" % error)
        status = 1
    finally:
        game.finish()
        if args.keep or status == 1:
            print("working folder kept: " + workdir)
        else:
            shutil.rmtree(workdir, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
