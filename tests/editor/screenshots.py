#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The pictures of docs/editor.md, taken from the real editor in a window of
its own under a private X server:

    tests/editor/screenshots.py --build BUILD_DIR [--out docs/editor]"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import images                               # noqa: E402
from session import Session                 # noqa: E402
from editor_e2e import Editor, EDITOR_FILES  # noqa: E402


def window(ed):
    r = subprocess.run(["xwd", "-id", str(ed.window), "-silent"], env=ed.s._env(), stdout=subprocess.PIPE,
                       check=True)
    return images.read_xwd(r.stdout)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--out", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                  "docs", "editor"))
    a = ap.parse_args()
    build, out = os.path.abspath(a.build), os.path.abspath(a.out)
    os.makedirs(out, exist_ok=True)
    with Session(build, os.path.join(build, "e2e-artifacts", "editor-shots")) as s:
        d = s.game_copy()
        for f in EDITOR_FILES:
            shutil.copy2(os.path.join(build, f), d)

        # A cavern of the game as it opens, a walking guardian chosen.
        ed = Editor(s, d, ["--cavern", "1", "--scale", "2"])
        ed.key("h")
        ed.click((17, 13))
        ed.away()
        images.write_png(os.path.join(out, "cavern.png"), window(ed))

        # A blank cavern being drawn: a floor, a belt, a hole in the wall
        # that the checker marks.
        ed.key("ctrl+n", "1")
        ed.drag((4, 11), (12, 11))
        ed.key("c")
        ed.drag((15, 8), (21, 8))
        ed.key("0")
        ed.click((31, 13))
        ed.key("h")
        ed.click((8, 14))
        ed.away()
        images.write_png(os.path.join(out, "drawing.png"), window(ed))

        # The hole mended, and the cavern in play.
        ed.key("3")
        ed.click((31, 13))
        ed.key("p")
        time.sleep(1.5)
        images.write_png(os.path.join(out, "playing.png"), window(ed))
        ed.key("Escape")
        time.sleep(0.5)
    print("pictures in %s" % out)


if __name__ == "__main__":
    main()
