#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Where the peak memory goes: the game's short play run and the plain
Allegro program under Xvfb with no sound device, each at magnifications
1 to 4, their /proc/PID/smaps read every 20 ms and the reading with the
most resident memory kept. Resident kB per mapping (a library's file with
all its segments, the heap, anonymous memory, shared memory), the game's
beside the plain program's, and what the game has that the plain one has
not.

  mem_breakdown.py --bin DIR [--scale N ...] [--top N] [--sound]
--sound runs the game (only) with a private PulseAudio and its tune, to see
what the sound stack and the synthesiser hold."""
import argparse
import collections
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session  # noqa: E402


def measure(kind, cmd, work, server, env):
    run = session.Run(kind, cmd, work, server, env)
    peak = session.SmapsPeak(run.proc.pid)
    peak.start()
    run.wait()
    peak.stop = True
    peak.join()
    return run.sampler.hwm, collections.Counter(peak.best)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True)
    ap.add_argument("--scale", type=int, action="append")
    ap.add_argument("--top", type=int, default=40)
    ap.add_argument("--sound", action="store_true")
    ap.add_argument("--cavern", type=int, default=18)
    ap.add_argument("--window-factor", type=int, default=4)
    args = ap.parse_args()
    scales = args.scale or [1, 2, 3, 4]
    work = tempfile.mkdtemp(prefix="grottan-mem.")
    servers, pulse = [], None
    try:
        for f in session.PROGRAMS + session.DATA:
            src = os.path.join(args.bin, f)
            if os.path.exists(src):
                shutil.copy2(src, work)
        shutil.copytree(os.path.join(args.bin, "gfxdata"), os.path.join(work, "gfxdata"))
        with open(os.path.join(work, "mem.rep"), "w") as f:
            f.write(session.play_replay(args.cavern, session.MEM_RETRACES, False))
        servers = [session.Server(work, n) for n in range(2)]
        time.sleep(0.3)
        quiet = session.no_sound_env(work)
        game_env = quiet
        if args.sound:
            pulse = session.Pulse(work)
            if not pulse.env:
                sys.exit("mem_breakdown: no PulseAudio for --sound")
            game_env = pulse.env
        for k in scales:
            hp, plain = measure("plain", session.command("plain", work, session.MEM_RETRACES, args, scale=k),
                                work, servers[0], quiet)
            hg, game = measure("mem", session.command("mem", work, 0, args, scale=k), work, servers[1], game_env)
            print(f"scale {k}: VmHWM game {hg} kB, plain {hp} kB, ratio {hg / hp:.2f}; "
                  f"resident at the fullest reading: game {sum(game.values())} kB, plain {sum(plain.values())} kB")
            names = sorted(set(game) | set(plain), key=lambda n: -(game[n] - plain[n]))
            print(f"  {'mapping':40s} {'game kB':>8s} {'plain kB':>8s} {'extra':>7s}")
            others = collections.Counter()
            for i, n in enumerate(names):
                if i < args.top:
                    print(f"  {n:40s} {game[n]:8d} {plain[n]:8d} {game[n] - plain[n]:+7d}")
                else:
                    others["game"] += game[n]
                    others["plain"] += plain[n]
            if others:
                print(f"  {'(the rest)':40s} {others['game']:8d} {others['plain']:8d} "
                      f"{others['game'] - others['plain']:+7d}")
            print()
    finally:
        for s in servers:
            s.stop()
        if pulse:
            pulse.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
