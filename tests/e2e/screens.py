# SPDX-License-Identifier: GPL-3.0-or-later
"""Comparing what the window shows with what the headless run says it
should show, and finding the miner on the screen."""
import os
import time

import images
from session import CheckFailed, SCREEN_W, SCREEN_H

# The play screen sits at (32, 24) in the 320 x 240 display.
XOFF, YOFF = 32, 24


def play_rect(x0, y0, w, h):
    """A mask over a rectangle given in play-screen pixels."""
    def inside(x, y):
        return x0 + XOFF <= x < x0 + XOFF + w and y0 + YOFF <= y < y0 + YOFF + h
    return inside


# The title's piano keys light up with the notes the tune is playing at the
# moment of the dump, which the window and a headless run reach at
# different times: the strip of 32 keys (play rows 112-127) is left out.
PIANO_KEYS = play_rect(0, 112, 256, 16)


def rows_apart(a, b):
    """How many rows of two pictures differ: a cheap distance."""
    n = a.width * 3
    return sum(a.rgb[y * n:(y + 1) * n] != b.rgb[y * n:(y + 1) * n] for y in range(a.height))


def expect_screen(session, game, name, candidates, mask=None, timeout=5.0):
    """Takes window dumps until one equals one of the candidate pictures
    (label, picture) pixel for pixel outside the mask; returns the label and
    the dump. Waiting covers a dump taken before the moment was drawn or
    while a frame was being copied to the window. On failure the dump closest
    to a candidate (by rows that differ), that candidate and their difference
    are saved as artefacts."""
    end = time.monotonic() + timeout
    closest = None     # (rows apart, dump, label, picture) over all dumps
    while True:
        shot = session.shot(game)
        for label, pic in candidates:
            apart = rows_apart(shot, pic)
            if apart == 0:
                return label, shot
            if mask and not images.differences(shot, pic, mask):
                return label, shot
            if closest is None or apart < closest[0]:
                closest = (apart, shot, label, pic)
        if time.monotonic() > end:
            break
        time.sleep(0.03)
    _, shot, label, pic = closest
    diffs = images.differences(shot, pic, mask) or [(0, 0)]
    slug = "".join(c if c.isalnum() else "-" for c in name)
    win = session.save("%s-window.png" % slug, shot)
    exp = session.save("%s-expected.png" % slug, pic)
    dif = session.save("%s-difference.png" % slug, images.difference_picture(shot, pic, diffs, mask))
    xs = [x for x, _ in diffs]
    ys = [y for _, y in diffs]
    raise CheckFailed(
        "%s: the window matches none of %d expected frames; closest is %s with %d pixels"
        " differing in x %d-%d, y %d-%d (display pixels); first at (%d, %d): window %s,"
        " expected %s. Saved %s, %s, %s"
        % (name, len(candidates), label, len(diffs), min(xs), max(xs), min(ys), max(ys),
           diffs[0][0], diffs[0][1], shot.pixel(*diffs[0]), pic.pixel(*diffs[0]),
           os.path.basename(win), os.path.basename(exp), os.path.basename(dif)))


def frozen(session, game, seconds):
    """Two dumps `seconds` apart: whether they are the same picture."""
    a = session.shot(game)
    time.sleep(seconds)
    b = session.shot(game)
    return a.rgb == b.rgb, a, b


class MinerFinder:
    """Finds the miner in a window picture by his sprite frames, read from
    the game's own graphics file and coloured with its palette the way the
    window shows it. He is drawn at a column that is a multiple of 8, only
    over background paper, so a few of his pixels may be hidden."""

    def __init__(self, gfx_dir, channel):
        with open(os.path.join(gfx_dir, "pobby"), "rb") as f:
            pobby = f.read()
        with open(os.path.join(gfx_dir, "palmain"), "rb") as f:
            pal = f.read()
        colour = [bytes(channel(pal[3 * i + j] & 63) for j in range(3)) for i in range(256)]
        self.frames = []
        for fr in range(len(pobby) // 256):
            px = [(c, r, colour[pobby[fr * 256 + r * 16 + c]])
                  for r in range(16) for c in range(16) if pobby[fr * 256 + r * 16 + c]]
            if px:
                self.frames.append(px)

    def find(self, pic, rows=range(0, 113), least=0.9):
        """(x, y) in play-screen pixels of the best match of any frame at a
        column multiple of 8 and a row in `rows`, if at least `least` of its
        pixels match; else None."""
        best = None
        rgb, w = pic.rgb, pic.width
        for y in rows:
            for x in range(0, 241, 8):
                for px in self.frames:
                    need = len(px) * least
                    miss_allowed = len(px) - need
                    miss = 0
                    for c, r, col in px:
                        i = ((YOFF + y + r) * w + XOFF + x + c) * 3
                        if rgb[i:i + 3] != col:
                            miss += 1
                            if miss > miss_allowed:
                                break
                    else:
                        score = len(px) - miss
                        if best is None or score > best[0]:
                            best = (score, x, y)
        return (best[1], best[2]) if best else None
