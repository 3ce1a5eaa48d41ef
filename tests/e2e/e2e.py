#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""End-to-end checks of the real program: grottan in an X window of its own,
driven with real key presses, its window compared pixel for pixel with the
headless rendering of the same moment, its sound recorded.

    e2e.py --build BUILD_DIR SCENARIO...     (or "all"; --list names them)

Each scenario starts its own X server and one program (a second one where
the point is a second start); artefacts of a failure go to
BUILD_DIR/e2e-artifacts/SCENARIO/."""
import argparse
import array
import math
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time
import traceback

sys.dont_write_bytecode = True   # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import images                                         # noqa: E402
from session import Session, CheckFailed, wait_for, SCREEN_W, SCREEN_H    # noqa: E402
from sim import Sim, x11_channel                      # noqa: E402
from screens import expect_screen, frozen, play_rect, MinerFinder, PIANO_KEYS, YOFF  # noqa: E402

# --- key scripts for the headless runs ---------------------------------------
# The headless run must reach the same moment as the window, not at the same
# time: where the window's moment moves on by itself (play, the demo, the
# running colours of the preferences), a range of headless frames is allowed
# and the window must equal one of them exactly.
LEAVE_LOADING = "10 +SPACE\n14 -SPACE\n"
START_GAME = LEAVE_LOADING + "40 +ENTER\n44 -ENTER\n"
OPEN_PREFS = LEAVE_LOADING + "40 +F1\n44 -F1\n"

DEFAULT_SETTINGS = bytes([0, 0, 0, 0, 2, 0, 0, 1])

_name_plate = play_rect(0, 128, 256, 8)


def outside_name_plate(x, y):
    return not _name_plate(x, y)


def check(cond, what):
    if not cond:
        raise CheckFailed(what)


def rms(data):
    a = array.array("h")
    a.frombytes(data[:len(data) // 2 * 2])
    if sys.byteorder != "little":
        a.byteswap()
    return math.sqrt(sum(v * v for v in a) / len(a)) if a else 0.0


class Run:
    """What every scenario gets: the build, a session, the headless runner."""

    def __init__(self, build, name, sound=False, wayland=False, screen="1024x768x24"):
        self.build = build
        self.name = name
        self.artifacts = os.path.join(build, "e2e-artifacts", name)
        shutil.rmtree(self.artifacts, ignore_errors=True)   # nothing left from an earlier run
        self.sim = Sim(build, os.path.join(self.artifacts, "sim"))
        self.s = Session(build, self.artifacts, sound=sound, wayland=wayland, screen=screen)

    def note(self, text):
        print("  " + text, flush=True)

    # The pictures of the moments, from the headless runs.
    def loading_frames(self, **kw):
        # Picture 1 shows on passes 1-25 of the loading screen, picture 0 on
        # 26-50; either may be up when the dump is taken.
        return [("loading, picture 1", self.sim.picture("", ["--retraces", "5"], **kw)),
                ("loading, picture 0", self.sim.picture("", ["--retraces", "35"], **kw))]

    def title_frame(self, keys=LEAVE_LOADING, at=100, **kw):
        return [("title", self.sim.picture(keys, ["--retraces", str(at)], **kw))]

    def play_frames(self, keys=START_GAME, last=60, **kw):
        # Frame 0 is the cavern's set-up; "--frames 0" would mean no limit,
        # so it is taken by the retrace at which it was shown.
        at = self.sim.frame_retraces(keys, 1, **kw)[0]
        out = [("frame 0 of play", self.sim.picture(keys, ["--retraces", str(at)], **kw))]
        return out + [("frame %d of play" % k, self.sim.picture(keys, ["--frames", str(k)], **kw))
                      for k in range(1, last)]

    def paused_frames(self, frames, keys=START_GAME):
        """A paused game as the window shows it: any of `frames` with the
        pause sign over the border above the play screen, as the headless
        run paints it. Also returns the sign's box (x, y, w, h) and the
        plain border there."""
        pause = keys + "100 +A\n104 -A\n"
        signed = self.sim.picture(pause, ["--until", "paused"], overlays=True)
        plain = self.sim.picture(pause, ["--until", "paused"])
        diffs = images.differences(signed, plain)
        check(diffs, "headless: a paused game shows no sign")
        xs, ys = [x for x, _ in diffs], [y for _, y in diffs]
        box = (min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1)
        check(box[1] + box[3] <= YOFF, "the pause sign is not in the border above the play screen: %s" % (box,))
        sign = signed.crop(*box)
        out = [(label + " with the pause sign", images.paste(pic, sign, box[0], box[1])) for label, pic in frames]
        return out, (box, plain.crop(*box))

    def prefs_frames(self, keys, start, **kw):
        # The frame's colours run on every pass (two retraces), fifteen steps
        # to a round: 40 retraces cover every step.
        return [("preferences at retrace %d" % r, self.sim.picture(keys, ["--retraces", str(r)], **kw))
                for r in range(start, start + 40)]

    def start(self, directory=None, args=(), window_within=1.0, env=None):
        g = self.s.start_game(directory or self.s.game_copy(), args, env=env)
        self.s.wait_window(g, window_within)
        return g

    def expect(self, g, what, frames, mask=None, timeout=5.0, holding=None):
        """Waits for the window to show one of the frames. A key `holding`
        is held down until it does, and let go then: a key tapped briefly
        can fall between two of the game's key snapshots when the machine
        is busy, as it does for a player."""
        keys = [holding] if isinstance(holding, str) else list(holding or [])
        if keys:
            self.s.key_down(g, *keys)
        try:
            label, shot = expect_screen(self.s, g, what, frames, mask, timeout)
        finally:
            if keys:
                self.s.key_up(g, *reversed(keys))   # the last pressed goes up first
        self.note("%s: the window shows %s" % (what, label))
        return label, shot

    def quit_checks(self, g, how, holding=None):
        """The orderly quit: status 0, the banner, no window left; returns
        the settings file. A key `holding` is held until the program ends."""
        if holding:
            self.s.key_down(g, holding)
        try:
            status = self.s.wait_exit(g)
        finally:
            if holding:
                self.s.key_up(g, holding)
        check(status == 0, "%s: status %s, not 0; stderr %r" % (how, status, g.stderr()))
        banner = version_banner(self.build)
        check(g.stdout() == banner, "%s: standard output %r is not the version banner %r"
              % (how, g.stdout(), banner))
        check(not self.s.windows(), "%s: a window is still there after the program ended" % how)
        return g.settings()


_banner = None


def version_banner(build):
    """The banner as `grottan --version` prints it: what an orderly quit
    prints too."""
    global _banner
    if _banner is None:
        r = subprocess.run([os.path.join(build, "grottan"), "--version"], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, env={k: v for k, v in os.environ.items()
                                                        if k != "DISPLAY"})
        _banner = r.stdout.decode("latin-1")
        check(r.returncode == 0 and _banner.startswith("\nGrottan BeOS "),
              "grottan --version gave status %d and %r" % (r.returncode, _banner))
    return _banner


# --- scenarios ----------------------------------------------------------------

def scenario_start(run):
    """Loading screen, title on a key, the tune heard, F10."""
    s, g = run.s, run.start()
    run.note("the window appeared %.2f s after the start" % g.window_after)
    run.expect(g, "loading", run.loading_frames())
    floor = rms(s.record(0.8))
    run.expect(g, "title", run.title_frame(), PIANO_KEYS, holding="space")
    heard = rms(s.record(2.0))
    run.note("sound: RMS %.1f on the loading screen, %.1f on the title" % (floor, heard))
    check(heard > 200 and heard > 10 * floor,
          "the title is silent: RMS %.1f against %.1f on the loading screen" % (heard, floor))
    got = run.quit_checks(g, "F10", holding="F10")
    check(got == DEFAULT_SETTINGS, "F10: settings file %r, want %r" % (got, DEFAULT_SETTINGS))


class MinerOnScreen:
    """The miner of cavern 0 in the window: where he starts, and where a
    window dump shows him."""

    def __init__(self, run, g):
        self.s, self.g = run.s, g
        self.finder = MinerFinder(os.path.join(run.build, "gfxdata"), x11_channel)
        start = run.sim.state(START_GAME, ["--frames", "1"])
        self.x0, self.y0 = start["cPOBBYx"] & 0xF8, start["cPOBBYy"]
        self.floor = range(self.y0, self.y0 + 1)

    def seen(self, rows=None, where=lambda p: True):
        p = self.finder.find(self.s.shot(self.g), rows or self.floor)
        return p if p and where(p) else None


def stands_still(s, g, what):
    """Just after a pause: the window does not change."""
    time.sleep(0.15)
    still, a, b = frozen(s, g, 0.6)
    if not still:
        s.save("pause-1.png", a)
        s.save("pause-2.png", b)
    check(still, "%s does not pause: the window changed while paused (pause-1/2.png)" % what)


def walk_and_jump(run, m, right, left, jump):
    """From where he stands, the miner walks right, back left and jumps,
    watched on the screen. Each control is (name, press, let go)."""
    here = m.seen()
    check(here is not None, "the miner is not standing on his floor before walking")
    right[1]()
    to = wait_for("the miner to walk right with %s" % right[0], lambda: m.seen(where=lambda p: p[0] > here[0]),
                  5, 0.05)
    right[2]()
    run.note("%s walked the miner from x %d to %d" % (right[0], here[0], to[0]))
    time.sleep(0.2)
    here = m.seen()
    check(here is not None, "the miner is not standing on his floor after walking right")
    left[1]()
    to = wait_for("the miner to walk left with %s" % left[0], lambda: m.seen(where=lambda p: p[0] < here[0]),
                  5, 0.05)
    left[2]()
    run.note("%s walked him back from x %d to %d" % (left[0], here[0], to[0]))
    time.sleep(0.2)
    check(m.seen() is not None, "the miner is not standing on his floor after walking")
    jump[1]()
    try:
        up = wait_for("the miner to rise with %s" % jump[0], lambda: m.seen(range(m.y0 - 24, m.y0 - 8)), 3, 0.02)
    finally:
        jump[2]()
    run.note("%s lifted him to row %d" % (jump[0], up[1]))
    wait_for("the miner to land again", lambda: m.seen(), 3, 0.05)


def scenario_play(run):
    """A game: its first frames, pause and resume, walking and jumping,
    Esc to the title, the close button."""
    s, g = run.s, run.start()
    run.expect(g, "title", run.title_frame(), PIANO_KEYS, holding="space")
    frames = run.play_frames(last=120)   # made ready before the key: the game runs on
    paused, (box, border) = run.paused_frames(frames)
    run.expect(g, "first frames of cavern 0", frames, holding="Return")

    # Paused straight away, the picture stands still and is one the
    # headless run showed after as many frames, with the sign "PAUSED" over
    # the border above it; the game ran before.
    same, a, b = frozen(s, g, 0.4)
    check(not same, "the game does not move before the pause")
    s.tap(g, "a", hold=0.25)
    stands_still(s, g, "A")
    run.expect(g, "paused game with its sign", paused, timeout=0.5)
    s.tap(g, "a", hold=0.25)     # the pause key itself does not resume
    still, _, _ = frozen(s, g, 0.4)
    check(still, "the pause key let the game go on")
    s.tap(g, "F6", hold=0.25)    # nor does a key of the window's own (the music is at full
    # already, so the volume display stays down)
    still, _, _ = frozen(s, g, 0.4)
    check(still, "the music volume key let the game go on")
    s.tap(g, "z", hold=0.25)     # any other key does
    same, _, _ = frozen(s, g, 0.4)
    check(not same, "another key did not resume the game")
    wait_for("the pause sign to go", lambda: s.shot(g).crop(*box).rgb == border.rgb, 1, 0.05)
    run.note("the sign went with the pause")

    # Walking and jumping, watched on the screen.
    m = MinerOnScreen(run, g)
    at = m.seen()
    check(at == (m.x0, m.y0), "the miner is not at his start (%d, %d) on the screen but at %s"
          % (m.x0, m.y0, at))

    def key(name, k):
        return (name, lambda: s.key_down(g, k), lambda: s.key_up(g, k))
    walk_and_jump(run, m, key("P", "p"), key("O", "o"), key("Space", "space"))

    run.expect(g, "title after Esc",
               run.title_frame(START_GAME + "100 +ESC\n104 -ESC\n", 200), PIANO_KEYS, holding="Escape")
    s.close_button(g)
    got = run.quit_checks(g, "the close button")
    check(got == DEFAULT_SETTINGS, "close button: settings file %r, want %r" % (got, DEFAULT_SETTINGS))


def scenario_prefs(run):
    """F1 opens the preferences, F2 steps the speed, Esc goes back, the
    speed is kept."""
    s, g = run.s, run.start()
    run.expect(g, "title", run.title_frame(), PIANO_KEYS, holding="space")
    run.expect(g, "preferences", run.prefs_frames(OPEN_PREFS, 60), holding="F1")
    s.tap(g, "F2")
    keys = OPEN_PREFS + "120 +F2\n124 -F2\n"
    check(run.sim.state(keys, ["--retraces", "140"])["SPEED"] == 3, "headless: F2 gave no speed 3")
    run.expect(g, "preferences after F2", run.prefs_frames(keys, 140))
    run.expect(g, "title after the preferences",
               run.title_frame(keys + "200 +ESC\n204 -ESC\n", 300), PIANO_KEYS, holding="Escape")
    got = run.quit_checks(g, "F10", holding="F10")
    want = bytes([0, 0, 0, 0, 3, 0, 0, 1])
    check(got == want, "settings file %r after F2, want %r" % (got, want))


# The cheat code, typed during play; then digits 1 to 5 add up 1, 2, 4, 8
# and 16 to a cavern number and 6 goes there.
CHEAT_CODE = ["4", "1", "7", "3", "5", "0"]
RUNS = [["P"], ["P", "SPACE"], ["O", "SPACE"], ["SPACE"], ["O"]]
XDOTOOL_NAME = {"P": "p", "O": "o", "SPACE": "space"}


def screen_matches(shot, pic, k, x, y, mask=None):
    """Whether the whole screen shows pic magnified k times at (x, y) on
    black (outside the mask); the number of pixels that differ from that."""
    inner = shot.crop(x, y, pic.width * k, pic.height * k)
    got, mixed = images.unmagnify(inner, k, pic.width, pic.height)
    bad = len(images.differences(got, pic, mask)) + mixed
    stride = shot.width * 3
    for row in range(shot.height):
        line = shot.rgb[row * stride:(row + 1) * stride]
        if y <= row < y + pic.height * k:
            line = line[:x * 3] + line[(x + pic.width * k) * 3:]
        bad += (len(line) - line.count(0)) // 3
    return bad == 0, bad


def scenario_window(run):
    """F11 shows the same picture full screen, centred on black, and back;
    what lies under another window comes back when it goes, in a paused
    game too; the library's own magnified copy (kept for servers that cannot
    scale) shows the same pictures as the server's scaling."""
    s, g = run.s, run.start()
    title = run.title_frame()
    run.expect(g, "title", title, PIANO_KEYS, holding="space")

    s.tap(g, "F11", hold=0.25)
    shot = s.screen_shot()
    k = min(shot.width // SCREEN_W, shot.height // SCREEN_H)
    x, y = (shot.width - SCREEN_W * k) // 2, (shot.height - SCREEN_H * k) // 2
    pic = title[0][1]
    try:
        wait_for("the title full screen, %dx at (%d, %d) on black" % (k, x, y),
                 lambda: screen_matches(s.screen_shot(), pic, k, x, y, PIANO_KEYS)[0], 3, 0.05)
    except CheckFailed:
        shot = s.screen_shot()
        s.save("full-screen.png", shot)
        inner, _ = images.unmagnify(shot.crop(x, y, SCREEN_W * k, SCREEN_H * k), k, SCREEN_W, SCREEN_H)
        diffs = images.differences(inner, pic, PIANO_KEYS) or [(0, 0)]
        s.save("full-screen-difference.png", images.difference_picture(inner, pic, diffs, PIANO_KEYS))
        raise CheckFailed("F11: the screen is not the title %dx at (%d, %d) on black: %d pixels"
                          " differ, the picture's first at %s (full-screen.png, full-screen-difference.png)"
                          % (k, x, y, screen_matches(shot, pic, k, x, y, PIANO_KEYS)[1], diffs[0]))
    run.note("F11: the title full screen, %dx at (%d, %d) on black" % (k, x, y))
    s.tap(g, "F11", hold=0.25)
    run.expect(g, "the title back in its window", title, PIANO_KEYS, timeout=3.0)

    frames = run.play_frames(last=120)
    run.expect(g, "first frames of cavern 0", frames, holding="Return")
    s.tap(g, "a", hold=0.25)
    time.sleep(0.15)
    label, paused = run.expect(g, "paused game", run.paused_frames(frames)[0], timeout=0.5)
    s.cover(0.4)

    def drawn_again():
        # Until the server has taken the other window away and the game has
        # drawn what lay under it, the dump mixes the two.
        try:
            return s.shot(g).rgb == paused.rgb
        except CheckFailed:
            return False
    try:
        wait_for("the paused game drawn again after another window covered it", drawn_again, 3, 0.05)
    except CheckFailed:
        run.expect(g, "the paused game after another window covered it", [(label, paused)], timeout=0.1)
        raise
    run.note("the paused game drawn again after another window covered it")
    s.tap(g, "F10", hold=0.25)
    s.wait_exit(g)

    os.environ["GROTTAN_ALLEGRO_FLUSH"] = "1"
    try:
        g = run.start()
    finally:
        del os.environ["GROTTAN_ALLEGRO_FLUSH"]
    run.expect(g, "loading, the library's own copy", run.loading_frames())
    run.expect(g, "title, the library's own copy", title, PIANO_KEYS, holding="space")
    run.quit_checks(g, "F10", holding="F10")


def scenario_focused(run):
    """On a server where the game's window has the focus, xdotool's keys go
    in through XTEST: F11 and F10 must be let go the same way, or the next
    start finds F10 held and quits at once."""
    s, g = run.s, run.start()
    s._xdotool("windowfocus", "--sync", str(g.window))
    check(s._focused() == g.window, "the window did not take the focus")
    run.expect(g, "title", run.title_frame(), PIANO_KEYS, holding="space")
    s.tap(g, "F11", hold=0.25)
    s.tap(g, "F11", hold=0.25)
    run.expect(g, "the title back in its window", run.title_frame(), PIANO_KEYS, timeout=3.0)
    run.quit_checks(g, "F10", holding="F10")
    g = run.start()
    time.sleep(1.0)
    check(g.proc.poll() is None, "the second start ended at once (status %s): a key stayed held"
          % g.proc.returncode)
    run.expect(g, "loading on the second start", run.loading_frames())
    s._xdotool("windowfocus", "--sync", str(g.window))
    run.quit_checks(g, "F10", holding="F10")


def scenario_wayland_full_screen(run):
    """Full screen on a Wayland desktop (Weston's Xwayland), driven through
    the keyboard of the server Weston draws into: F11 fills Weston's output
    above its panel and the game still takes keys; F11 goes back to the
    window; F10 quits."""
    s, g = run.s, run.start(window_within=10.0)
    cls = subprocess.run(["xprop", "-id", str(g.window), "WM_CLASS"], env=s._env(),
                         stdout=subprocess.PIPE).stdout.decode().strip()
    check(cls == 'WM_CLASS(STRING) = "grottan", "Grottan"', "the window's class is %r" % cls)
    title = run.title_frame()
    run.expect(g, "title", title, PIANO_KEYS, holding="space", timeout=8.0)
    k0 = g.factor

    def state():
        return subprocess.run(["xprop", "-id", str(g.window), "_NET_WM_STATE"], env=s._env(),
                              stdout=subprocess.PIPE).stdout.decode()

    def full_screen_shows(frames, mask=None):
        # What the player sees: Weston's output, all black but the picture
        # (no panel over it), magnified by the largest whole factor, centred.
        # The shot is taken apart once and held against every frame, so a
        # long list of frames is gone through quickly on a loaded machine.
        shot = s.screen_shot()
        k = min(shot.width // SCREEN_W, shot.height // SCREEN_H)
        x, y = (shot.width - SCREEN_W * k) // 2, (shot.height - SCREEN_H * k) // 2
        if not screen_matches(shot, images.Picture(SCREEN_W, SCREEN_H, bytes(SCREEN_W * SCREEN_H * 3)),
                              k, x, y, lambda px, py: True)[0]:
            return None   # something besides the picture on the output, or a picture not whole
        got, _ = images.unmagnify(shot.crop(x, y, SCREEN_W * k, SCREEN_H * k), k, SCREEN_W, SCREEN_H)
        for label, pic in frames:
            if got.rgb == pic.rgb or not images.differences(got, pic, mask):
                return label, k, x, y
        return None

    s.tap(g, "F11", hold=0.25)
    try:
        label, k, x, y = wait_for("the title full screen on Weston's output, above its panel",
                                  lambda: full_screen_shows(title, PIANO_KEYS), 5, 0.1)
    except CheckFailed:
        s.save("full-screen.png", s.screen_shot())
        raise CheckFailed("F11: Weston's output does not show the title alone, magnified and centred"
                          " (full-screen.png); window state %r" % state().strip())
    check("_NET_WM_STATE_FULLSCREEN" in state(), "F11: the window is not full screen to the"
          " window manager: %r" % state().strip())
    run.note("F11: the title %dx at (%d, %d) fills Weston's output, no panel over it" % (k, x, y))

    # Play: the keyboard still reaches the game.
    # Enter goes through Weston to the game: on a loaded machine it may
    # start a little late, so the first ten seconds of play all count.
    frames = run.play_frames(last=200)
    s.key_down(g, "Return")
    try:
        label = wait_for("a game to start full screen", lambda: full_screen_shows(frames), 10, 0.05)[0]
    except CheckFailed:
        s.save("full-screen-play.png", s.screen_shot())
        raise CheckFailed("Enter in full screen did not start a game (full-screen-play.png)")
    finally:
        s.key_up(g, "Return")
    run.note("Enter in full screen: Weston's output shows %s" % label)

    s.tap(g, "F11", hold=0.25)
    wait_for("the window back from full screen", lambda: "_NET_WM_STATE_FULLSCREEN" not in state(), 5, 0.05)
    run.expect(g, "the game back in its window", frames[1:2], outside_name_plate, timeout=5.0)
    check(g.factor == k0, "back in the window at %dx, not %dx as before" % (g.factor, k0))
    run.note("F11 again: the game in its %dx window" % g.factor)
    got = run.quit_checks(g, "F10", holding="F10")
    check(got is not None and len(got) == 8, "F10: no settings file written")


def window_size(s, g):
    out = subprocess.run(["xwininfo", "-id", str(g.window)], env=s._env(),
                         stdout=subprocess.PIPE).stdout.decode()
    return tuple(int(re.search(label + r":\s+(-?\d+)", out).group(1)) for label in ("Width", "Height"))


def scenario_fullscreen_option(run):
    """--fullscreen: the 640 x 480 display fills the screen the way F11 does,
    at the largest whole factor the screen holds, centred on black, with no
    mode switch; F11 goes to a window and F10 quits."""
    s = run.s
    g = s.start_game(s.game_copy(), ["--fullscreen"])
    frames = run.loading_frames(game_args=["--fullscreen"])
    shot = s.screen_shot()
    k = min(shot.width // 640, shot.height // 480)
    x, y = (shot.width - 640 * k) // 2, (shot.height - 480 * k) // 2

    def shows_loading():
        shot = s.screen_shot()
        return any(screen_matches(shot, pic, k, x, y)[0] for _, pic in frames)
    try:
        wait_for("the loading screen %dx at (%d, %d) on black" % (k, x, y), shows_loading, 5, 0.05)
    except CheckFailed:
        s.save("fullscreen-option.png", s.screen_shot())
        raise
    check(s.screen_shot().width == shot.width, "the screen's mode changed")
    run.note("--fullscreen: the 640 x 480 loading screen %dx at (%d, %d), the screen's mode kept" % (k, x, y))
    s.wait_window(g, 5.0)
    check(window_size(s, g) == (shot.width, shot.height), "--fullscreen: the window is %dx%d, not the"
          " screen's %dx%d" % (window_size(s, g) + (shot.width, shot.height)))
    s.tap(g, "F11", hold=0.25)
    wait_for("a 640 x 480 window after F11", lambda: window_size(s, g) == (640, 480), 5, 0.05)
    s.tap(g, "F10", hold=0.25)
    check(s.wait_exit(g) == 0, "F10 after --fullscreen: status %s" % g.proc.returncode)


def scenario_two_monitors(run):
    """Two monitors of different sizes side by side (RandR): F11 fills the
    one the window is on, with the picture at that monitor's largest whole
    factor and centred, not the box around both."""
    s = run.s
    for name, geometry in (("left", "1024/270x768/200+0+0"), ("right", "800/210x600/160+1024+0")):
        subprocess.run(["xrandr", "--setmonitor", name, geometry, "none"], env=s._env(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    g = run.start()
    s._xdotool("windowmove", "--sync", str(g.window), "1150", "80")
    title = run.title_frame()
    run.expect(g, "title", title, PIANO_KEYS, holding="space")

    def geometry():
        out = subprocess.run(["xwininfo", "-id", str(g.window)], env=s._env(),
                             stdout=subprocess.PIPE).stdout.decode()
        grab = lambda label: int(re.search(label + r":\s+(-?\d+)", out).group(1))
        return (grab("Absolute upper-left X"), grab("Absolute upper-left Y"), grab("Width"), grab("Height"))

    s.tap(g, "F11", hold=0.25)
    wait_for("the window to cover the right monitor", lambda: geometry() == (1024, 0, 800, 600), 5, 0.05)

    def right_monitor_shows_title():
        shot = s.screen_shot().crop(1024, 0, 800, 600)
        return screen_matches(shot, title[0][1], 2, 80, 60, PIANO_KEYS)[0]
    try:
        wait_for("the title 2x, centred on the right monitor", right_monitor_shows_title, 5, 0.05)
    except CheckFailed:
        s.save("right-monitor.png", s.screen_shot())
        raise
    run.note("F11 on the 800 x 600 monitor: the window covers it, the title 2x at (80, 60)")
    s.tap(g, "F11", hold=0.25)
    run.expect(g, "the title back in its window", title, PIANO_KEYS, timeout=3.0)
    run.quit_checks(g, "F10", holding="F10")


def cavern_digits(n):
    # 6 comes last, so that it goes down after the digits and up before
    # them: a frame with 6 held and a digit already up would go to another
    # cavern.
    return [str(b + 1) for b in range(5) if n >> b & 1] + ["6"]


def typed_cheat():
    """Key lines of the cheat code typed from frame 5 of cavern 0, and the
    frame after the last digit."""
    lines, f = [], 5
    for d in CHEAT_CODE:
        lines += ["f%d +%s" % (f, d), "f%d -%s" % (f + 3, d)]
        f += 6
    return START_GAME + "\n".join(lines) + "\n", f


def cavern_change_keys(sim, cavern):
    """The cheat code typed in cavern 0 and the digits of `cavern` pressed
    at the returned retrace and let go four retraces later."""
    keys, f = typed_cheat()
    at = sim.frame_retraces(keys, f)[f] + 1
    digits = cavern_digits(cavern)
    return keys + "%d %s\n%d %s\n" % (at, " ".join("+" + d for d in digits),
                                        at + 4, " ".join("-" + d for d in digits)), at


def gameover_keys(sim, cavern, run, delay):
    """The headless key script of a game ended on purpose: the cheat code,
    the cavern chosen, then the keys of `run` held from `delay` retraces
    after the digits went down. Frame lines count from the start of the
    current cavern, so what follows the cavern change is placed by retrace."""
    keys, at = cavern_change_keys(sim, cavern)
    return keys + "%d %s\n" % (at + delay, " ".join("+" + k for k in run)), at


def gameover_plan(sim):
    """A cavern and keys to hold in it that end the game with points scored,
    the same whenever the keys go down (the window's keys are not on a
    retrace). The caverns' layouts are the designers' to change, so the
    plan is looked for in the built game rather than fixed here."""
    delays = (14, 21, 27, 34, 45)
    for cavern in range(1, 20):
        for run in RUNS:
            ends = []
            for delay in delays:
                keys, at = gameover_keys(sim, cavern, run, delay)
                stop = sim.run(keys, ["--until", "over", "--retraces", str(at + 1500)])[1]
                if stop["stop"] != "over":
                    break
                ends.append((stop["state"]["SCORE"], stop["state"]["LEVEL"]))
            if len(ends) == len(delays) and len(set(ends)) == 1 and ends[0][0] > 0 \
                    and ends[0][1] == cavern:
                return cavern, run, ends[0][0]
    raise CheckFailed("no cavern where holding %s ends the game the same way with points"
                      % " or ".join("+".join(r) for r in RUNS))


def scenario_gameover(run):
    """Game over and the high score it leaves, kept with the speed for the
    next start."""
    s = run.s
    cavern, hold, score = gameover_plan(run.sim)
    run.note("plan: the cheat code, cavern %d, %s held; %d points" % (cavern, "+".join(hold), score))
    keys, _ = gameover_keys(run.sim, cavern, hold, 21)
    over = run.sim.run(keys, ["--until", "over", "--retraces", "8000"])[1]["retrace"]
    # The set-up frame, 97 frames of the boot (two retraces each) and 201 of
    # the text whose letters change colour every frame, eight colours to a
    # round: the text frames from the boot's end on.
    text_from = over + 1 + 2 * 97
    over_frames = [("game-over text at retrace %d" % r, run.sim.picture(keys, ["--retraces", str(r)]))
                   for r in range(text_from + 2, text_from + 20)]
    frames = run.play_frames()

    copy = s.game_copy()
    g = run.start(copy)
    run.expect(g, "title", run.title_frame(), PIANO_KEYS, holding="space")
    run.expect(g, "first frames of cavern 0", frames, holding="Return")

    # The chosen cavern's name plate shows while its digits are held. If it
    # does not, a digit went unseen and the code is typed once more (the
    # entry starts again on any other key); the output says so.
    change, at = cavern_change_keys(run.sim, cavern)
    plate = [("cavern %d's name plate" % cavern, run.sim.picture(change, ["--retraces", str(at + 10)]))]
    for attempt in (1, 2):
        for d in CHEAT_CODE:
            s.tap(g, d, hold=0.2)
            time.sleep(0.2)
        try:
            run.expect(g, "cavern %d chosen" % cavern, plate, outside_name_plate, 3,
                       holding=cavern_digits(cavern))
            break
        except CheckFailed:
            if attempt == 2:
                raise
            run.note("cavern %d's plate did not show: the code is typed again" % cavern)
    time.sleep(0.2)
    held = [XDOTOOL_NAME[k] for k in hold]
    s.key_down(g, *held)
    try:
        run.expect(g, "game over", over_frames, timeout=40)
    finally:
        s.key_up(g, *held)
    # Then the title, where the speed is stepped once on the preferences.
    t = over + 1 + 2 * 97 + 201 + 40
    after = keys + "%d %s\n" % (over + 10, " ".join("-" + k for k in hold))
    run.expect(g, "title after game over", run.title_frame(after, t), PIANO_KEYS, 10)
    after += "%d +F1\n%d -F1\n" % (t, t + 4)
    run.expect(g, "preferences after game over", run.prefs_frames(after, t + 20), holding="F1")
    s.tap(g, "F2")
    after += "%d +F2\n%d -F2\n" % (t + 80, t + 84)
    run.expect(g, "preferences after F2", run.prefs_frames(after, t + 100))
    after += "%d +ESC\n%d -ESC\n" % (t + 160, t + 164)
    run.expect(g, "title after the preferences", run.title_frame(after, t + 260), PIANO_KEYS,
               holding="Escape")
    got = run.quit_checks(g, "F10", holding="F10")
    saved = bytes([score & 255, score >> 8 & 255, score >> 16 & 255, score >> 24, 3, 0, 0, 1])
    check(got == saved, "settings after game over and F2: %r, want %r" % (got, saved))

    # The second start, from the same directory, shows the speed on the
    # preferences and the high score in play.
    g = run.start(copy)
    run.expect(g, "second start: title", run.title_frame(settings=saved), PIANO_KEYS, holding="space")
    run.expect(g, "second start: preferences", run.prefs_frames(OPEN_PREFS, 60, settings=saved), holding="F1")
    again = LEAVE_LOADING + "40 +F1\n44 -F1\n100 +ESC\n104 -ESC\n"
    run.expect(g, "second start: title again", run.title_frame(again, 130, settings=saved),
               PIANO_KEYS, holding="Escape")
    again += "140 +ENTER\n144 -ENTER\n"
    check(run.sim.state(again, ["--frames", "1"], settings=saved)["HISCORE"] == score,
          "headless: the saved high score was not read")
    frames = run.play_frames(again, settings=saved)
    run.expect(g, "second start: first frames", frames, holding="Return")
    s.close_button(g)
    got = run.quit_checks(g, "the close button")
    check(got == saved, "settings after the second start: %r, want %r" % (got, saved))


def scenario_demo(run):
    """Left alone, the title runs its scroller and then the demo; a key
    brings the title back."""
    s, g = run.s, run.start()
    run.expect(g, "title", run.title_frame(), PIANO_KEYS, holding="space")
    shown = time.monotonic()
    demo = run.sim.first_retrace(LEAVE_LOADING, lambda st: st["MODE"] == 1, 0, 6000)
    # A demo frame is three retraces; its first cavern runs 61 of them.
    frames = [("demo at retrace %d" % r, run.sim.picture(LEAVE_LOADING, ["--retraces", str(r)]))
              for r in range(demo, demo + 90)]
    wait = (demo - 14) / 60.0 - (time.monotonic() - shown)
    run.note("the demo is due %.0f s from now" % wait)
    time.sleep(max(0.0, wait - 3))
    # The game's clock never runs fast, but a busy machine can make it late.
    run.expect(g, "demo", frames, timeout=30)
    run.expect(g, "title after the demo",
               run.title_frame(LEAVE_LOADING + "%d +Z\n%d -Z\n" % (demo + 30, demo + 34), demo + 150),
               PIANO_KEYS, holding="z")
    run.quit_checks(g, "F10", holding="F10")


def scenario_ending(run):
    """F12 during a game plays the ending: the reward, the sunset, and then
    the house with its window over the paged text."""
    s, g = run.s, run.start()
    run.expect(g, "title", run.title_frame(), PIANO_KEYS, holding="space")
    run.expect(g, "first frames of cavern 0", run.play_frames(last=20), holding="Return")
    keys = START_GAME + "120 +F12\n124 -F12\n"
    text = run.sim.first_retrace(keys, lambda st: st["GAMEm"] == 5 and st["LASTm"] == 3, 120, 4000)
    # The text screen moves on by itself (the window every six passes, the
    # page's brightness every pass): any of its first 230 passes is allowed.
    frames = [("ending text at retrace %d" % r, run.sim.picture(keys, ["--retraces", str(r)]))
              for r in range(text + 1, text + 231)]
    s.tap(g, "F12")   # held for one pass or two: the ending starts once
    run.expect(g, "ending", frames, timeout=40)
    run.quit_checks(g, "F10", holding="F10")


def scenario_bad_starts(run):
    """The starts that go wrong: missing data, no display, a bad option."""
    s = run.s
    cases = [
        # what is missing, the message
        ("set0.lev", "Could not load set0.lev\n"),
        ("gfxdata/pobby", "Could not load gfxdata/pobby\n"),
        ("gfxdata/palmain", "Could not load gfxdata/palmain\n"),
    ]
    for missing, message in cases:
        g = s.start_game(s.game_copy(leave_out=[missing]))
        seen = []

        def ended():
            seen.extend(s.windows())
            return g.proc.poll() is not None
        wait_for("the program to stop without %s" % missing, ended, 10, 0.01)
        check(g.proc.returncode == 255, "without %s: status %s, want 255 (-1)"
              % (missing, g.proc.returncode))
        check(g.stderr() == message, "without %s: stderr %r, want %r" % (missing, g.stderr(), message))
        check(not seen, "without %s a window was opened" % missing)
        run.note("without %s: %r, status 255, no window" % (missing, message.strip()))

    copy = s.game_copy()
    g = s.start_game(copy, display=False)
    status = s.wait_exit(g)
    lines = g.stderr().splitlines()
    check(status > 0, "without DISPLAY: status %d (a negative one is a signal)" % status)
    check(len(lines) == 1 and "display" in lines[0].lower(),
          "without DISPLAY: stderr %r, want one line about the display" % g.stderr())
    cores = [f for f in os.listdir(copy) if f.startswith("core")]
    check(not cores, "without DISPLAY a core was dumped: %s" % cores)
    check(g.settings() is None, "without DISPLAY the settings file was written")
    run.note("without DISPLAY: %r, status %d" % (lines[0], status))

    # A display where no server runs: the message names it.
    free = next(":%d" % n for n in range(600, 700) if not os.path.exists("/tmp/.X11-unix/X%d" % n))
    g = s.start_game(s.game_copy(), env={"DISPLAY": free})
    status = s.wait_exit(g)
    lines = g.stderr().splitlines()
    check(status > 0, "DISPLAY=%s: status %d" % (free, status))
    check(len(lines) == 1 and ('"%s"' % free) in lines[0],
          "DISPLAY=%s without a server: stderr %r, want one line naming the display" % (free, g.stderr()))
    run.note("DISPLAY=%s without a server: %r, status %d" % (free, lines[0], status))

    help_text = subprocess.run([os.path.join(run.build, "grottan"), "--help"],
                               stdout=subprocess.PIPE).stdout.decode("latin-1")
    g = s.start_game(s.game_copy(), ["-x"])
    status = s.wait_exit(g)
    check(status == 255, "bad option: status %d, want 255 (-1)" % status)
    check(g.stdout() == "Bad option: -x" + help_text,
          "bad option: stdout %r, want 'Bad option: -x' and the help text" % g.stdout())
    check(g.settings() is None, "a bad option wrote the settings file")
    run.note("bad option -x: the message, the help text, status 255")


def scenario_signals(run):
    """SIGINT or SIGTERM at a random moment of the first 150 ms of a start:
    the orderly quit, or, before the window is opened, an end by that same
    signal with nothing written; never a crash, never a signal lost."""
    s = run.s
    launches, workers = 200, 6
    seed = int(os.environ.get("GROTTAN_SIGNAL_SEED") or time.time_ns() % 1000000)
    run.note("seed %d (GROTTAN_SIGNAL_SEED repeats the run)" % seed)
    rng = random.Random(seed)
    plan = [(rng.uniform(0.0, 0.150), rng.choice([signal.SIGINT, signal.SIGTERM])) for _ in range(launches)]
    copies = [s.game_copy() for _ in range(workers)]
    banner = version_banner(run.build)
    outcomes, faults = {}, []

    def launch(i, directory):
        delay, sig = plan[i]
        settings = os.path.join(directory, "gr-conf.cfg")
        if os.path.exists(settings):
            os.remove(settings)
        g = s.start_game(directory)
        time.sleep(delay)
        g.proc.send_signal(sig)
        try:
            status = g.proc.wait(10)
        except subprocess.TimeoutExpired:
            g.proc.kill()
            g.proc.wait(3)
            return "lost", "%s at %.1f ms was lost: still running 10 s later" % (sig.name, delay * 1000)
        what = "%s at %.1f ms" % (sig.name, delay * 1000)
        if status == 0:
            if g.stdout() != banner or g.settings() is None or len(g.settings()) != 8:
                return "fault", "%s: status 0 without the banner and the settings; stdout %r" % (what, g.stdout())
            return "orderly quit", None
        if status == -sig:
            if g.stdout() or g.settings() is not None:
                return "fault", "%s: ended by the signal after writing; stdout %r" % (what, g.stdout())
            return "ended by the signal", None
        return "fault", "%s: status %d, stderr %r" % (what, status, g.stderr()[-300:])

    def worker(w):
        for i in range(w, launches, workers):
            kind, fault = launch(i, copies[w])
            outcomes[kind] = outcomes.get(kind, 0) + 1
            if fault:
                faults.append(fault)

    # The program starts as from a terminal, SIGINT not ignored: a runner
    # that ignores it would pass that on, and a signal in the milliseconds
    # before the program's first instruction would be dropped by the system.
    if signal.getsignal(signal.SIGINT) == signal.SIG_IGN:
        signal.signal(signal.SIGINT, signal.default_int_handler)
    # A crash dumps a core where the program started, as far as the hard
    # limit lets it; the statuses tell a crash in any case.
    core_limit = resource.getrlimit(resource.RLIMIT_CORE)
    resource.setrlimit(resource.RLIMIT_CORE, (core_limit[1], core_limit[1]))
    try:
        threads = [threading.Thread(target=worker, args=(w,)) for w in range(workers)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
    finally:
        resource.setrlimit(resource.RLIMIT_CORE, core_limit)
    cores = [os.path.join(d, f) for d in copies + [s.tmp] for f in os.listdir(d) if f.startswith("core")]
    run.note(", ".join("%s %d" % kv for kv in sorted(outcomes.items())))
    check(not faults, "%d of %d launches went wrong:\n  %s" % (len(faults), launches, "\n  ".join(faults[:20])))
    check(not cores, "cores were dumped: %s" % cores)


def scenario_pad(run):
    """A gamepad alone, plugged in after the start (an SDL virtual joystick
    made inside the program, pad_shim.c): a button leaves the loading
    screen, Start starts a game, a trigger does nothing, the stick and the D-pad walk,
    the south button jumps, the west button pauses and Start goes on, pulled
    out mid-walk the miner stops, plugged in again Back returns to the
    title."""
    shim = os.path.join(run.build, "grottan-pad-shim.so")
    check(os.path.exists(shim), "no %s: the pad scenario needs it built" % shim)
    control = os.path.join(run.s.tmp, "pad-control")

    def pad(*words):
        """The pad as it is from now on."""
        with open(control + ".new", "w") as f:
            f.write(" ".join(words) + "\n")
        os.replace(control + ".new", control)

    def tap(*words):
        pad("plugged", *words)
        time.sleep(0.2)
        pad("plugged")

    pad()
    s, g = run.s, run.start(env={"LD_PRELOAD": shim, "GROTTAN_PAD_CONTROL": control})
    run.expect(g, "loading", run.loading_frames())
    pad("plugged")
    time.sleep(0.4)
    run.expect(g, "loading, the pad plugged in and at rest", run.loading_frames(), timeout=0.5)
    # Any button leaves the loading screen (Start too, but a Start held a
    # little longer would go on to start a game at once on the title).
    tap("south")
    run.expect(g, "title after the south button", run.title_frame(), PIANO_KEYS)
    frames = run.play_frames(last=120)
    tap("start")
    run.expect(g, "first frames of cavern 0 after Start", frames)

    m = MinerOnScreen(run, g)
    pad("plugged", "trigger=0")     # the left trigger halfway ...
    time.sleep(0.4)
    pad("plugged", "trigger=32767")   # ... all the way ...
    time.sleep(0.3)
    pad("plugged")                  # ... and let go
    time.sleep(0.3)
    at = m.seen()
    check(at == (m.x0, m.y0), "after the trigger the miner is not at his start (%d, %d) but at %s"
          % (m.x0, m.y0, at))

    def held(name, *words):
        return (name, lambda: pad("plugged", *words), lambda: pad("plugged"))
    walk_and_jump(run, m, held("the stick", "stick=30000"), held("the D-pad", "left"),
                  held("the south button", "south"))

    tap("west")
    stands_still(s, g, "the west button")
    tap("start")
    same, _, _ = frozen(s, g, 0.4)
    check(not same, "Start did not let the paused game go on")

    here = m.seen()
    check(here is not None, "the miner is not standing on his floor before the last walk")
    pad("plugged", "stick=-32768")
    wait_for("the miner to walk left with the stick", lambda: m.seen(where=lambda p: p[0] < here[0]), 5, 0.05)
    pad()                           # pulled out mid-walk
    time.sleep(0.3)
    a = m.seen()
    time.sleep(0.5)
    b = m.seen()
    check(a is not None and a == b, "pulled out mid-walk, the miner walks on: %s, then %s" % (a, b))
    run.note("pulled out mid-walk, the miner stopped at x %d" % a[0])

    pad("plugged")
    time.sleep(0.3)
    tap("back")
    run.expect(g, "title after Back",
               run.title_frame(START_GAME + "100 +ESC\n104 -ESC\n", 200), PIANO_KEYS)
    got = run.quit_checks(g, "F10", holding="F10")
    check(got == DEFAULT_SETTINGS, "F10: settings file %r, want %r" % (got, DEFAULT_SETTINGS))
    check(g.stderr() == "", "the pad gave warnings: %r" % g.stderr())


SCENARIOS = {
    "start": (scenario_start, True),
    "play": (scenario_play, False),
    "prefs": (scenario_prefs, False),
    "gameover": (scenario_gameover, False),
    "demo": (scenario_demo, False),
    "ending": (scenario_ending, False),
    "window": (scenario_window, False),
    "focused": (scenario_focused, False),
    "wayland_full_screen": (scenario_wayland_full_screen, False, True),
    "two_monitors": (scenario_two_monitors, False, False, "1824x768x24"),
    "fullscreen_option": (scenario_fullscreen_option, False),
    "bad_starts": (scenario_bad_starts, False),
    "signals": (scenario_signals, False),
    "pad": (scenario_pad, False),
}


def stop_on_signal(signum, _frame):
    # A test runner's timeout: leave through the finally blocks, which stop
    # every process the session started.
    raise KeyboardInterrupt("signal %d" % signum)


def main():
    signal.signal(signal.SIGTERM, stop_on_signal)
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", required=True, help="the build directory")
    ap.add_argument("--list", action="store_true")
    ap.add_argument("scenarios", nargs="*")
    a = ap.parse_args()
    if a.list:
        print("\n".join(SCENARIOS))
        return 0
    names = list(SCENARIOS) if a.scenarios in ([], ["all"]) else a.scenarios
    build = os.path.abspath(a.build)
    failed = 0
    for name in names:
        if name not in SCENARIOS:
            print("unknown scenario %s" % name)
            return 2
        fn, sound, *more = SCENARIOS[name]
        t = time.monotonic()
        print("%s:" % name, flush=True)
        try:
            run = Run(build, name, sound, *more)
            try:
                fn(run)
            finally:
                run.s.close()
            print("%s: passed in %.1f s" % (name, time.monotonic() - t), flush=True)
        except (Exception, KeyboardInterrupt) as e:
            failed += 1
            if not isinstance(e, AssertionError):
                traceback.print_exc()
            print("%s: FAILED after %.1f s: %s" % (name, time.monotonic() - t, e), flush=True)
            if isinstance(e, KeyboardInterrupt):
                break
    print("%d passed, %d failed" % (len(names) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
