# SPDX-License-Identifier: GPL-3.0-or-later
"""The headless back end's rendering of a moment, as the window would show it.

grottan-sim runs the same program over the headless back end with a key
script and writes the frame shown when it stops (--png). That picture has
the game's palette indices and a palette scaled from 0-63 to 0-255 as
c * 255 / 63; here it is turned into the colours Allegro's X11 driver puts
in a 24-bit window for an 8-bit display.

How Allegro turns a palette component c (0-63) into an 8-bit channel was
found by comparing a screenshot of the title with the palette it was drawn
in: every component shows as (c << 2) | (c >> 4), the six bits repeated into
the low two. For example 16 shows as 65 and 48 as 195, where c * 255 / 63
would give 64 and 194; 0 and 63 give 0 and 255."""
import json
import os
import subprocess

import images


def x11_channel(c):
    return (c << 2) | (c >> 4)


# The sim's PNG palette holds c * 255 / 63 (integer division); back to c.
_FROM_PNG = {c * 255 // 63: c for c in range(64)}
_TO_WINDOW = bytes(x11_channel(_FROM_PNG[v]) if v in _FROM_PNG else 0 for v in range(256))


class SimFailed(AssertionError):
    pass


class Sim:
    def __init__(self, build_dir, work_dir):
        self.exe = os.path.join(build_dir, "grottan-sim")
        self.build = build_dir
        self.work = work_dir
        os.makedirs(work_dir, exist_ok=True)
        self.runs = 0
        self.cache = {}

    def run(self, keys="", args=(), settings=None, game_args=(), overlays=False):
        """Runs the program headless; returns (picture as the window shows
        it, state dict, palette indices, stop line). With `overlays` the
        picture has what the window paints over the game's (the sign of a
        paused game)."""
        key = (keys, tuple(args), settings, tuple(game_args), overlays)
        if key in self.cache:
            return self.cache[key]
        self.runs += 1
        base = os.path.join(self.work, "run%d" % self.runs)
        argv = [self.exe, "--dir", self.build, "--window-png" if overlays else "--png", base + ".png",
                "--state", base + ".json"]
        if keys:
            with open(base + ".keys", "w") as f:
                f.write(keys)
            argv += ["--keys", base + ".keys"]
        if settings is not None:
            with open(base + ".cfg", "wb") as f:
                f.write(settings)
            argv += ["--settings", base + ".cfg"]
        argv += list(args)
        if game_args:
            argv += ["--"] + list(game_args)
        try:
            r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        except subprocess.TimeoutExpired:
            raise SimFailed("grottan-sim %s ran for a minute" % " ".join(argv[1:]))
        if r.returncode not in (0, 4):
            raise SimFailed("grottan-sim %s failed with status %d: %s"
                            % (" ".join(argv[1:]), r.returncode, r.stderr.decode(errors="replace")))
        pic, indices, _pal = images.read_png(base + ".png")
        window = images.Picture(pic.width, pic.height, pic.rgb.translate(_TO_WINDOW))
        with open(base + ".json") as f:
            state = json.load(f)
        stop = [l for l in r.stderr.decode(errors="replace").splitlines() if "stopped" in l]
        got = (window, state, indices, stop[-1] if stop else "")
        self.cache[key] = got
        return got

    def picture(self, keys="", args=(), **kw):
        return self.run(keys, args, **kw)[0]

    def state(self, keys="", args=(), **kw):
        return self.run(keys, args, **kw)[1]["state"]

    def frame_retraces(self, keys, frames, **kw):
        """The retrace at which each of the first `frames` + 1 frames of play
        was shown (frame 0, the set-up, first)."""
        key = ("trace", keys, frames, tuple(sorted(kw.items())))
        if key not in self.cache:
            argv = [self.exe, "--dir", self.build, "--frames", str(frames), "--trace", "-",
                    "--vars", "GAMEm"]
            self.runs += 1
            path = os.path.join(self.work, "run%d.keys" % self.runs)
            with open(path, "w") as f:
                f.write(keys)
            argv += ["--keys", path]
            if kw.get("settings") is not None:
                with open(path + ".cfg", "wb") as f:
                    f.write(kw["settings"])
                argv += ["--settings", path + ".cfg"]
            r = subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
            rows = [l.split() for l in r.stdout.decode().splitlines() if l and l[0] != "#"]
            self.cache[key] = [int(row[2]) for row in rows]
        return self.cache[key]

    def first_retrace(self, keys, test, low, high, **kw):
        """The first retrace in [low, high] at which test(state) holds, for a
        test that stays true once it has come true (a bisection)."""
        if not test(self.state(keys, ["--retraces", str(high)], **kw)):
            raise SimFailed("the headless run never reached the moment by retrace %d" % high)
        while low < high:
            mid = (low + high) // 2
            if test(self.state(keys, ["--retraces", str(mid)], **kw)):
                high = mid
            else:
                low = mid + 1
        return low
