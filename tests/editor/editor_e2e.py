#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The cavern editor in a real window: a blank cavern drawn with the mouse,
played at once in the game's frame of play, a route asked of the route
finder, saved as a level set, and that set played by the game with -f.

    editor_e2e.py --build BUILD_DIR

Pictures of a failure go to BUILD_DIR/e2e-artifacts/editor/."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import images                                          # noqa: E402
from session import Session, CheckFailed, wait_for     # noqa: E402
from screens import XOFF, YOFF                         # noqa: E402

ED_W, ED_H, PLAY_X, PLAY_Y = 448, 264, 8, 8      # the editor's frame buffer and its play screen
SCALE = 2
RECORD, MAP_FLOOR, MAP_BG = 746, 1, 0
EDITOR_FILES = ["grottan-edit", "grottan-solve", "grottan-sim"]


def check(cond, what):
    if not cond:
        raise CheckFailed(what)


class Editor:
    def __init__(self, s, directory, args):
        self.s = s
        self.err_path = os.path.join(directory, "editor-stderr.txt")
        self.proc = s._spawn("grottan-edit", [os.path.join(directory, "grottan-edit")] + args,
                             env=s._env(), stdout=subprocess.DEVNULL, stderr=open(self.err_path, "wb"),
                             stdin=subprocess.DEVNULL, cwd=directory)

        def look():
            if self.proc.poll() is not None:
                raise CheckFailed("the editor ended with %s: %r" % (self.proc.returncode, self.stderr()))
            w = s.windows()
            return w[0] if w else None
        self.window = wait_for("the editor's window", look, 10)
        # The first picture is in once the panels are drawn.
        wait_for("the editor's panels", lambda: self.shot().pixel(ED_W - 20, 20) != (0, 0, 0), 10)

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("latin-1")

    def xdo(self, *args):
        subprocess.run(["xdotool"] + [str(a) for a in args], env=self.s._env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def at_cell(self, col, row):
        return (PLAY_X + col * 8 + 4) * SCALE, (PLAY_Y + row * 8 + 4) * SCALE

    def move(self, x, y):
        self.xdo("mousemove", "--window", self.window, "--sync", x, y)
        time.sleep(0.05)

    def drag(self, a, b):
        """The left button pressed on cell a, carried to cell b, let go."""
        self.move(*self.at_cell(*a))
        self.xdo("mousedown", 1)
        time.sleep(0.1)
        self.move(*self.at_cell(*b))
        time.sleep(0.1)
        self.xdo("mouseup", 1)
        time.sleep(0.1)

    def drag_px(self, a, b):
        """The same from cavern pixel a to cavern pixel b."""
        self.move((PLAY_X + a[0]) * SCALE + 1, (PLAY_Y + a[1]) * SCALE + 1)
        self.xdo("mousedown", 1)
        time.sleep(0.1)
        self.move((PLAY_X + b[0]) * SCALE + 1, (PLAY_Y + b[1]) * SCALE + 1)
        time.sleep(0.1)
        self.xdo("mouseup", 1)
        time.sleep(0.1)

    def click(self, cell):
        self.drag(cell, cell)

    def key(self, *keys):
        for k in keys:
            self.xdo("key", "--window", self.window, k)
            time.sleep(0.1)

    def away(self):
        """The mouse over the panel, so no cell shows the hover mark."""
        self.move(ED_W * SCALE - 10, ED_H * SCALE - 30)
        time.sleep(0.1)

    def shot(self):
        r = subprocess.run(["xwd", "-id", str(self.window), "-silent"], env=self.s._env(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        check(r.returncode == 0, "xwd failed")
        big = images.read_xwd(r.stdout)
        check(big.width == ED_W * SCALE and big.height == ED_H * SCALE,
              "the editor's window is %dx%d, not %dx%d" % (big.width, big.height, ED_W * SCALE, ED_H * SCALE))
        pic, mixed = images.unmagnify(big, SCALE, ED_W, ED_H)
        check(not mixed, "the editor's window is no whole magnification")
        return pic


def cell_pixels(pic, col, row, x0, y0):
    return [pic.pixel(x0 + col * 8 + i, y0 + row * 8 + j) for j in range(8) for i in range(8)]


def cells_drawn(pic, cells, x0, y0):
    """True for each cell that has something drawn in it (not all black)."""
    return [any(p != (0, 0, 0) for p in cell_pixels(pic, c, r, x0, y0)) for c, r in cells]


def scenario(build, artifacts):
    with Session(build, artifacts) as s:
        d = s.game_copy()
        for f in EDITOR_FILES:
            shutil.copy2(os.path.join(build, f), d)
        lev = os.path.join(d, "mine.lev")
        ed = Editor(s, d, [lev, "--cavern", "0", "--scale", str(SCALE)])

        # A blank cavern, a floor dragged across it, a second key on the
        # way to the exit.
        ed.key("ctrl+n", "1")
        floor = [(c, 11) for c in range(5, 13)]
        ed.drag(floor[0], floor[-1])
        ed.key("k")
        ed.click((20, 14))
        ed.away()
        drawn = ed.shot()
        s.save("drawn.png", drawn)
        check(all(cells_drawn(drawn, floor, PLAY_X, PLAY_Y)), "the dragged floor is not drawn in every cell")
        check(not any(cells_drawn(drawn, [(c, 9) for c in range(5, 13)], PLAY_X, PLAY_Y)),
              "cells above the floor are drawn")
        check(cells_drawn(drawn, [(20, 14)], PLAY_X, PLAY_Y)[0], "the new key is not drawn")

        # Play it now: the miner walks right through both keys into the exit.
        ed.key("p")
        playing = wait_for("the game to take the window",
                           lambda: (lambda p: p if p.pixel(ED_W - 20, 20) != drawn.pixel(ED_W - 20, 20) else None)(
                               ed.shot()), 10)
        s.save("playing.png", playing)
        ed.xdo("keydown", "--window", ed.window, "p")
        try:
            wait_for("the cavern to be completed", lambda: "COMPLETED" in ed.stderr(), 30, 0.1)
        finally:
            ed.xdo("keyup", "--window", ed.window, "p")
        check("AIR LEFT" in ed.stderr(), "no air left reported: %r" % ed.stderr())
        time.sleep(0.5)
        ed.away()
        back = wait_for("the editor to come back",
                        lambda: (lambda p: p if p.pixel(ED_W - 20, 20) == drawn.pixel(ED_W - 20, 20) else None)(
                            ed.shot()), 10)
        s.save("back.png", back)
        same = all(back.pixel(x, y) == drawn.pixel(x, y) for y in range(PLAY_Y, PLAY_Y + 128)
                   for x in range(PLAY_X, PLAY_X + 256))
        check(same, "the cavern after play is not the cavern before it")

        # The route finder, asked from the editor, finds the same walk.
        ed.key("r")
        wait_for("the route finder's answer", lambda: "ROUTE:" in ed.stderr() or "NO ROUTE" in ed.stderr(), 120, 0.2)
        m = re.search(r"ROUTE: (\d+) FRAMES, AIR LEFT (\d+) OF (\d+)", ed.stderr())
        check(m, "the route finder found no route: %r" % ed.stderr())
        check(0 < int(m.group(2)) <= int(m.group(3)), "the route leaves %s of %s air" % (m.group(2), m.group(3)))
        # Then its timing window, measured in the background, on the
        # findings panel's last line while the cavern stays as asked about.
        wait_for("the route's timing window", lambda: "WINDOW" in ed.stderr(), 240, 0.2)
        m = re.search(r"ROUTE: \d+ FRAMES, AIR LEFT \d+ OF \d+, WINDOW (\d+)\+? FRAMES \((\d+) MS\)", ed.stderr())
        check(m, "no timing window reported: %r" % ed.stderr())
        check(int(m.group(1)) >= 1 and int(m.group(2)) == 50 * int(m.group(1)),
              "a window of %s frames said to be %s ms" % (m.group(1), m.group(2)))
        time.sleep(0.3)
        answered = ed.shot()
        s.save("route.png", answered)
        answer_row = [answered.pixel(PLAY_X + i, 255 + j) for j in range(5) for i in range(256)]
        check(len(set(answer_row)) > 1, "the route's answer is not on the findings panel")

        # A walking guardian high up, its patrol shortened by dragging the
        # handle at its right end: it starts at x 192 with a patrol to 216.
        ed.key("h")
        ed.click((24, 6))
        ed.drag_px((216 + 15, 40 + 17), (200 + 15, 40 + 17))

        # Saved as a level set: twenty caverns, the drawing in the first.
        ed.key("ctrl+s")
        try:
            wait_for("the saved set", lambda: os.path.exists(lev) and os.path.getsize(lev) == 20 * RECORD, 5)
        except CheckFailed as e:
            raise CheckFailed("%s; the editor said %r" % (e, ed.stderr()))
        with open(lev, "rb") as f:
            data = f.read()
        check(all(data[11 * 32 + c] == MAP_FLOOR for c, _ in floor), "the saved map lacks the floor")
        u16 = lambda off: data[off] | data[off + 1] << 8
        check((u16(630), u16(638), u16(646), u16(654)) == (192, 40, 192, 200),
              "the guardian is saved at x %d, y %d with a patrol %d..%d, not 192, 40, 192..200"
              % (u16(630), u16(638), u16(646), u16(654)))
        with open(os.path.join(build, "set0.lev"), "rb") as f:
            check(data[RECORD:] == f.read()[RECORD:], "the other caverns of the set were changed")
        ed.key("Escape")
        try:
            status = ed.proc.wait(5)
        except subprocess.TimeoutExpired:
            raise CheckFailed("Esc did not close the saved editor")
        check(status == 0, "the editor ended with status %s" % status)

        # The game plays the saved set.
        g = s.start_game(d, ["-f", lev])
        s.wait_window(g, 5)
        s.tap(g, "space")
        time.sleep(1.0)
        s.tap(g, "Return")
        time.sleep(1.5)
        game = s.shot(g)
        s.save("game.png", game)
        check(all(cells_drawn(game, floor, XOFF, YOFF)), "the game does not show the drawn floor")
        check(not any(cells_drawn(game, [(c, 9) for c in range(5, 13)], XOFF, YOFF)),
              "the game shows cells that were not drawn")
        s.key_down(g, "F10")
        s.wait_exit(g)
        s.key_up(g, "F10")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    a = ap.parse_args()
    build = os.path.abspath(a.build)
    artifacts = os.path.join(build, "e2e-artifacts", "editor")
    shutil.rmtree(artifacts, ignore_errors=True)
    try:
        scenario(build, artifacts)
    except CheckFailed as e:
        print("editor: FAILED: %s (pictures in %s)" % (e, artifacts))
        return 1
    except Exception:
        traceback.print_exc()
        return 1
    print("editor: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
