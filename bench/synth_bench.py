#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the synthesised tune costs: the real program under Xvfb playing into
a PulseAudio null sink, once as it is and once with GROTTAN_SOUNDFONT naming
no file (effects only), through the same replay: the title for 15 s, then
the first cavern with the miner standing for 15 s. For each run: the CPU of
all the program's threads over the title's and the cavern's windows (from
the scheduler's runtime of each thread) and the peak memory (VmHWM). The
synthesis costs the difference. Then the synthesiser alone, headless
(grottan-tune), for every section.

Usage: synth_bench.py BUILD_DIR [--rounds N]
"""
import glob
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "sound"))
import sound_test  # noqa: E402  (the sound server, the display and the data copy)

KEYS = "10 +SPACE\n14 -SPACE\n900 +ENTER\n905 -ENTER\n1800 +F10\n"
WINDOWS = [("title", 2.0, 14.0), ("cavern", 17.0, 29.0)]


def runtime_ns(pid):
    total = 0
    for stat in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            total += int(open(stat).read().split()[0])
        except (OSError, ValueError, IndexError):
            pass
    return total


def hwm_kb(pid):
    try:
        for line in open("/proc/%d/status" % pid):
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    except OSError:
        pass
    return 0


def one_run(rig, d, env_extra):
    keys = os.path.join(d, "bench.keys")
    open(keys, "w").write(KEYS)
    env = dict(rig.env, **env_extra)
    start = time.monotonic()
    err = open(os.path.join(d, "bench.err"), "w")
    p = subprocess.Popen([d + "/grottan", "--play", keys], cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=err)
    marks, peak = {}, 0
    while p.poll() is None:
        now = time.monotonic() - start
        for name, a, b in WINDOWS:
            for edge, at in (("a", a), ("b", b)):
                if (name, edge) not in marks and now >= at:
                    marks[(name, edge)] = runtime_ns(p.pid)
        peak = max(peak, hwm_kb(p.pid))
        time.sleep(0.01)
    if p.returncode != 0:
        print("synth bench: the program ended with status %d: %s" % (p.returncode, open(err.name).read().strip()))
    cpu = {}
    for name, a, b in WINDOWS:
        if (name, "a") in marks and (name, "b") in marks:
            cpu[name] = (marks[(name, "b")] - marks[(name, "a")]) / 1e9 / (b - a)
    return cpu, peak


def median(v):
    v = sorted(v)
    return v[len(v) // 2] if v else float("nan")


def main():
    args = sys.argv[1:]
    if not args:
        print(__doc__)
        return 2
    build = os.path.realpath(args[0])
    rounds = int(args[args.index("--rounds") + 1]) if "--rounds" in args else 3
    for tool in ["Xvfb", "pulseaudio", "pactl"]:
        if not sound_test.shutil.which(tool):
            print("synth bench: %s is missing; skipped" % tool)
            return 0
    root = os.path.join(build, "bench-synth")
    os.makedirs(root, exist_ok=True)
    rig = sound_test.Rig(root)
    results = {"music": [], "silent": []}
    try:
        d = rig.game_dir("game", os.path.join(build, "grottan"), build)
        for _ in range(rounds):
            results["music"].append(one_run(rig, d, {}))
            results["silent"].append(one_run(rig, d, {"GROTTAN_SOUNDFONT": d + "/no-such.sf2"}))
    finally:
        rig.close()

    print("\nThe synthesised tune in the real program (%d rounds, medians; %% of one core)" % rounds)
    print("| window | with the tune | effects only | the tune costs |")
    print("|---|---|---|---|")
    for name, a, b in WINDOWS:
        m = median([r[0].get(name, float("nan")) for r in results["music"]]) * 100
        s = median([r[0].get(name, float("nan")) for r in results["silent"]]) * 100
        print("| %s (%g-%g s) | %.2f %% | %.2f %% | %.2f %% (target 2 %%) |" % (name, a, b, m, s, m - s))
    pm = median([r[1] for r in results["music"]])
    ps = median([r[1] for r in results["silent"]])
    print("| peak memory (VmHWM) | %d kB | %d kB | %+d kB (target 10,240 kB) |" % (pm, ps, pm - ps))

    print("\nThe synthesiser alone, headless (grottan-tune, 22,050 Hz as the game plays it)")
    for section in (13, 0, 9, 22, 18, 32):
        out = subprocess.run([os.path.join(build, "grottan-tune"), "--tune", os.path.join(build, "game.mid"),
                              "--rate", "22050", str(section)], stdout=subprocess.PIPE, text=True).stdout
        print("  " + out.strip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
