#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Figures from a tick log written with GROTTAN_TICKLOG: one line per tick of
the retrace clock ("tick <ns>") and per return from the wait ("wake <ns>")."""
import sys

PERIOD_MS = 1000.0 / 60.0


def spread(name, times):
    if len(times) < 3:
        print(f"{name}: too few entries ({len(times)})")
        return
    iv = sorted((b - a) / 1e6 for a, b in zip(times, times[1:]))
    n = len(iv)
    rate = n / ((times[-1] - times[0]) / 1e9)
    near = sum(1 for x in iv if abs(x - PERIOD_MS) <= 2.0) / n
    pct = lambda p: iv[min(n - 1, int(p * n))]
    print(f"{name}: {n} intervals, mean rate {rate:.3f} Hz "
          f"({(rate - 60) / 60 * 100:+.3f} % of 60 Hz)")
    print(f"  interval ms: min {iv[0]:.3f}  p1 {pct(0.01):.3f}  median {pct(0.5):.3f}  "
          f"p99 {pct(0.99):.3f}  max {iv[-1]:.3f}")
    print(f"  within 2 ms of {PERIOD_MS:.1f} ms: {near * 100:.2f} %   "
          f"[aim: rate within 0.5 %, 99 % within 2 ms -> "
          f"{'met' if abs(rate - 60) / 60 <= 0.005 and near >= 0.99 else 'NOT met'}]")


def cpu(name, span, hz):
    if not span:
        return
    t0, c0, t1, c1 = (float(x) for x in span.split())
    share = (c1 - c0) / hz / (t1 - t0) * 100
    print(f"CPU {name}: {share:.2f} % of a core over {t1 - t0:.1f} s"
          + ("   [aim: under 5 % -> " + ("met" if share < 5 else "NOT met") + "]"
             if name.startswith("idle") else ""))


def main():
    log, hz = sys.argv[1], float(sys.argv[2])
    ticks, wakes, flushes = [], [], []
    with open(log) as f:
        for line in f:
            kind, ns = line.split()
            {"tick": ticks, "wake": wakes, "flush": flushes}[kind].append(int(ns))
    # Leave out the first second: start-up, loading of the data.
    for name, times in (("retrace clock ticks", ticks), ("retrace waits", wakes)):
        if times:
            start = times[0] + 1_000_000_000
            spread(name, [t for t in times if t >= start])
    if flushes:
        fl = sorted(x / 1e3 for x in flushes[60:] or flushes)
        print(f"flush (compare, magnify the changed rows, copy them to the window): {len(fl)} flushes, mean {sum(fl) / len(fl):.0f} us, "
              f"median {fl[len(fl) // 2]:.0f} us, p99 {fl[min(len(fl) - 1, int(0.99 * len(fl)))]:.0f} us")
    cpu("idle, loading screen", sys.argv[3], hz)
    if len(sys.argv) > 4:
        cpu("title screen with its tune", sys.argv[4], hz)


main()
