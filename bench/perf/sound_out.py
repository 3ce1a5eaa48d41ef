#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What the sound output costs, and how late an effect is heard.

One game at a time on an Xvfb of its own, playing into a private PulseAudio
with a null sink (as session.py sets them up), with the session's replays:

  threads  per thread of the program, the CPU (the scheduler's runtime in
           /proc/PID/task/*/sched) and the task switches a second over 10 s,
           from 8 s in, for the quiet run (music off) and the play run
  latency  the quiet run: from the retrace each jump is started at (the
           program's tick log, the replay's sound calls from grottan-sim
           --sounds) to its first sample above -50 dBFS at the null sink's
           monitor, read by parec in 5 ms chunks, each placed by its arrival
           (so the figure includes the monitor's own few milliseconds)

  sound_out.py --bin DIR [--runs N]
"""
import argparse
import array
import bisect
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import session  # noqa: E402  (its replays, X servers and PulseAudio)

RATE = 44100
CAVERN = 18
JUMP_GAP = 60   # a jump's calls come every few retraces; its first follows a silence


def sched(pid):
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            comm = open(f"/proc/{pid}/task/{tid}/comm").read().strip()
            text = open(f"/proc/{pid}/task/{tid}/sched").read()
        except OSError:
            continue
        ns = float(re.search(r"se.sum_exec_runtime\s*:\s*([\d.]+)", text).group(1))
        switches = int(re.search(r"nr_switches\s*:\s*(\d+)", text).group(1))
        out[tid] = (comm, ns, switches)
    return out


def threads(bindir, work, pulse, server, kind, runs):
    rep = os.path.join(work, f"{kind}.rep")
    open(rep, "w").write(session.play_replay(CAVERN, 60 * 30, kind == "quiet"))
    for n in range(runs):
        p = subprocess.Popen([os.path.join(bindir, "grottan"), "--play", rep], cwd=bindir,
                             env=dict(pulse.env, DISPLAY=server.display),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(8)
        a = sched(p.pid)
        time.sleep(10)
        b = sched(p.pid)
        p.kill()
        p.wait()
        total = 0.0
        print(f"{kind} run {n + 1} (load {os.getloadavg()[0]:.1f}):")
        for tid in sorted(b, key=int):
            if tid not in a:
                continue
            comm, ns, sw = b[tid]
            ms = ns - a[tid][1]
            total += ms
            print(f"  {tid:>8} {comm:16s} {ms:7.1f} ms in 10 s  {(sw - a[tid][2]) / 10:6.1f} switches/s")
        print(f"  all threads {total:.1f} ms")


def latency(bindir, work, pulse, server, runs):
    end = 60 * 25
    rep = os.path.join(work, "latency.rep")
    open(rep, "w").write(session.play_replay(CAVERN, end, True))
    out = subprocess.run([os.path.join(bindir, "grottan-sim"), "--dir", bindir, "--keys", rep,
                          "--retraces", str(end), "--sounds", "-"], capture_output=True, text=True).stdout
    calls = [int(f[0]) for f in (line.split() for line in out.splitlines())
             if len(f) == 3 and f[1] in ("jump", "jump2")]
    jumps = [r for i, r in enumerate(calls) if i == 0 or r - calls[i - 1] > JUMP_GAP]
    threshold = 32768 * 10 ** (-50 / 20)
    every = []
    for n in range(runs):
        log = os.path.join(work, "latency.ticks")
        if os.path.exists(log):
            os.remove(log)
        rec = subprocess.Popen(["parec", "-d", "bench_sink.monitor", "--format=s16le", "--channels=2",
                                f"--rate={RATE}", "--raw", "--latency-msec=5"], env=pulse.env,
                               stdout=subprocess.PIPE, bufsize=0)
        data, chunks = bytearray(), []   # (arrival ns, frames so far)

        def read():
            while True:
                b = rec.stdout.read(4096)
                if not b:
                    return
                data.extend(b)
                chunks.append((time.monotonic_ns(), len(data) // 4))
        reader = threading.Thread(target=read)
        reader.start()
        time.sleep(1)
        subprocess.run([os.path.join(bindir, "grottan"), "--play", rep], cwd=bindir,
                       env=dict(pulse.env, DISPLAY=server.display, GROTTAN_TICKLOG=log),
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)
        rec.terminate()
        reader.join()
        _, wakes, _ = session.read_ticklog(log)
        a = array.array("h", bytes(data[:len(data) // 4 * 4]))
        frames = len(a) // 2
        # Frame 0's time: no chunk arrives before its last frame has played,
        # so the chunk that came soonest after its frames places them best.
        zero = min(t - f * 1e9 / RATE for t, f in chunks)
        lats = []
        for j in jumps:
            called = wakes[j - 1]
            k = max(0, int((called - zero) / 1e9 * RATE) - RATE // 5)
            while k < frames and abs(a[2 * k]) <= threshold and abs(a[2 * k + 1]) <= threshold:
                k += 1
            if k < frames:
                lats.append((zero + k * 1e9 / RATE - called) / 1e6)
        every += lats
        print(f"latency run {n + 1}: {len(lats)} jumps, call to the monitor in ms: "
              + " ".join(f"{x:.0f}" for x in lats))
    if every:
        print(f"latency: median {statistics.median(every):.1f} ms, least {min(every):.1f}, most {max(every):.1f}")


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="build directory with grottan, grottan-sim and the data")
    ap.add_argument("--runs", type=int, default=3)
    args = ap.parse_args()
    work = tempfile.mkdtemp(prefix="grottan-sound-out-")
    # The game keeps its settings beside itself: it runs from a copy.
    bindir = os.path.join(work, "bin")
    os.makedirs(bindir)
    for f in ["grottan", "grottan-sim"] + session.DATA:
        shutil.copy2(os.path.join(args.bin, f), bindir)
    shutil.copytree(os.path.join(args.bin, "gfxdata"), os.path.join(bindir, "gfxdata"))
    pulse = session.Pulse(work)
    if not pulse.env:
        sys.exit("sound_out: PulseAudio (pulseaudio, pactl) is needed")
    server = session.Server(work, 0)
    try:
        for kind in ("quiet", "play"):
            threads(bindir, work, pulse, server, kind, args.runs)
        latency(bindir, work, pulse, server, args.runs)
    finally:
        server.stop()
        pulse.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
