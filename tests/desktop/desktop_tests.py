#!/usr/bin/env python3
"""The desktop tier: the real program under Xvfb and openbox, driven from outside.

  desktop_tests.py PROGRAMS scripted [CASE...]   the scripted daily paths
  desktop_tests.py PROGRAMS soak STEPS [SEED]    a randomized soak (a random seed when none
                                                 is given; a failure prints it)
  desktop_tests.py PROGRAMS paste-back COUNT     COUNT Paste Backs in a row into another
                                                 program's text window, timed

PROGRAMS: --build DIR (a build folder holding scrivello and the helpers built from
tests/desktop), or each one by --program, --dump and --probe. Exits with 0 when everything
passed.
"""

import argparse
import os
import random
import signal
import sys

# The tier leaves no compiled files in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from desktop import TDisplay  # noqa: E402
import paste_back  # noqa: E402
import scripted  # noqa: E402
import soak  # noqa: E402


class TContext:
    def __init__(self, arguments):
        build = arguments.build or ""
        self.ProgramFile = arguments.program or os.path.join(build, "scrivello")
        self.Dump = arguments.dump or os.path.join(build, "tests", "desktop",
                                                   "scrivello_dump_library")
        self.Probe = arguments.probe or os.path.join(build, "tests", "desktop",
                                                     "scrivello_layout_probe")
        self.ProgramFile, self.Dump, self.Probe = (
            os.path.abspath(path) for path in (self.ProgramFile, self.Dump, self.Probe))
        self.Command = "%s --program %s --dump %s --probe %s" % (
            os.path.abspath(__file__), self.ProgramFile, self.Dump, self.Probe)
        for path in (self.ProgramFile, self.Dump, self.Probe):
            if not os.access(path, os.X_OK):
                sys.exit("missing %s: build the targets scrivello, scrivello_dump_library "
                         "and scrivello_layout_probe first" % path)
        self.Display = None


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build")
    parser.add_argument("--program")
    parser.add_argument("--dump")
    parser.add_argument("--probe")
    commands = parser.add_subparsers(dest="command", required=True)
    scriptedCommand = commands.add_parser("scripted")
    scriptedCommand.add_argument("cases", nargs="*")
    soakCommand = commands.add_parser("soak")
    soakCommand.add_argument("steps", type=int)
    soakCommand.add_argument("seed", type=int, nargs="?")
    pasteBackCommand = commands.add_parser("paste-back")
    pasteBackCommand.add_argument("count", type=int)
    arguments = parser.parse_args()

    # A stop from outside (a test timeout, Ctrl+C) still ends the display and the program.
    signal.signal(signal.SIGTERM, lambda number, frame: sys.exit(128 + number))
    context = TContext(arguments)
    context.Display = TDisplay()
    try:
        if arguments.command == "scripted":
            failed = scripted.RunScripted(context, arguments.cases)
            print("%d scripted case(s) failed: %s" % (len(failed), " ".join(failed))
                  if failed else "all scripted cases passed", flush=True)
            return 1 if failed else 0
        if arguments.command == "paste-back":
            return 0 if paste_back.RunMeasure(context, arguments.count) else 1
        seed = arguments.seed if arguments.seed is not None else random.randrange(1, 10**6)
        return 0 if soak.RunSoak(context, arguments.steps, seed) else 1
    finally:
        context.Display.Close()


if __name__ == "__main__":
    sys.exit(main())
