#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game against the reference, side by side in real windows under Xvfb.

Runs, alternating them in every round:
  reference  grottan-reference: the window, one fixed cavern picture, flushed
             at the retrace clock, nothing else;
  play       the game with a fixed replay: into the chosen cavern by the cheat
             code, then walking and jumping to and fro, lives refilled;
  demo       the game left alone until the attract-mode demo runs.
Every run is measured over the same number of retraces (the window), well
after start-up: the CPU time of the process (user + system, all threads),
the X server's CPU in the same span, and at the end the peak resident memory
(VmHWM). From the program's own tick log (GROTTAN_TICKLOG) come the retrace
clock's rate and spread (reported by retrace_report.py) and the time from
the start of the process to its first shown frame.

  session.py --bin DIR [--rounds N] [--retraces N] [--cavern N] [--scale N]
DIR holds grottan, grottan-reference, grottan-sim and the data files.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPORT = os.path.join(HERE, "..", "retrace_report.py")
CLK_TCK = os.sysconf("SC_CLK_TCK")
DATA = ["set0.lev", "pick.wav", "jump.wav", "die.wav", "game.mid"]

# Where each run's measured window starts, in retraces of the program.
PLAY_LEAD = 300     # past the title, the cheat code and the cavern change
DEMO_LEAD = 3600    # the title's idle time and its scroller are over by then
TAIL = 30           # retraces after the window before the program quits

# Targets.
PLAY_FRAME_MAX_NS = 50_000
CPU_RATIO_MAX = 1.3
MEM_RATIO_MAX = 1.5
FIRST_FRAME_MAX_MS = 150.0


def cpu_ns(pid):
    """CPU time of every thread of pid so far, in ns (user + system): the
    scheduler's runtime of each thread where the kernel shows it (ns), else
    the process's clock ticks (10 ms steps)."""
    total, seen = 0, False
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/sched") as f:
                for line in f:
                    if line.startswith("se.sum_exec_runtime"):
                        total += int(float(line.split(":")[1]) * 1e6)
                        seen = True
                        break
        except OSError:
            continue   # a thread that has just ended
    if seen:
        return total
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1_000_000_000 // CLK_TCK


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Sampler(threading.Thread):
    """Polls the CPU time of the program and of the X server every 10 ms."""

    def __init__(self, pid, xpid):
        super().__init__(daemon=True)
        self.pid, self.xpid = pid, xpid
        self.samples = []   # (monotonic ns, program cpu ns, server cpu ns)
        self.hwm = 0
        self.stop = False

    def run(self):
        while not self.stop:
            try:
                t = time.monotonic_ns()
                self.samples.append((t, cpu_ns(self.pid), cpu_ns(self.xpid)))
                self.hwm = max(self.hwm, vm_hwm_kb(self.pid))
            except (OSError, IndexError, ValueError):
                break   # the program has gone
            time.sleep(0.01)

    def at(self, t, which):
        """CPU time (which: 1 program, 2 server) at monotonic time t, interpolated."""
        s = self.samples
        lo = max(i for i in range(len(s)) if s[i][0] <= t) if s and s[0][0] <= t else None
        if lo is None or lo + 1 >= len(s):
            raise RuntimeError("no CPU samples around the window")
        (t0, *a), (t1, *b) = s[lo], s[lo + 1]
        f = (t - t0) / (t1 - t0) if t1 > t0 else 0.0
        return a[which - 1] + f * (b[which - 1] - a[which - 1])


def read_ticklog(path):
    ticks, wakes, flushes = [], [], []
    with open(path) as f:
        for line in f:
            kind, ns = line.split()
            {"tick": ticks, "wake": wakes, "flush": flushes}[kind].append(int(ns))
    return ticks, wakes, flushes


def play_replay(cavern, end):
    """Keys for the play run: leave the loading screen, start a game, type the
    cheat code, change to the cavern, then walk and jump to and fro."""
    lines = ["# grottan bench: play", "10 +SPACE", "14 -SPACE", "40 +ENTER", "44 -ENTER"]
    r = 80
    for digit in "417350":
        lines += [f"{r} +{digit}", f"{r + 6} -{digit}"]
        r += 12
    bits = [str(b + 1) for b in range(5) if cavern >> b & 1]
    lines += [f"{r} " + " ".join("+" + b for b in bits + ["6"]),
              f"{r + 6} " + " ".join("-" + b for b in bits + ["6"])]
    t, i = r + 20, 0
    while t < end:
        if i % 2 == 0:
            walk = "P" if i % 4 == 0 else "O"
            lines += [f"{t} +{walk}", f"{t + 90} +SPACE", f"{t + 105} -SPACE -{walk}"]
        if i % 8 == 7:   # 7, 8 and 0 together: the lives back to twelve
            lines += [f"{t + 110} +7 +8 +0", f"{t + 116} -7 -8 -0"]
        t += 120
        i += 1
    lines.append(f"{end} +F10")
    return "\n".join(lines) + "\n"


def demo_replay(end):
    return f"# grottan bench: demo\n10 +SPACE\n14 -SPACE\n{end} +F10\n"


def sim_state(work, keys, retraces):
    out = subprocess.run([os.path.join(work, "grottan-sim"), "--dir", work, "--keys", keys,
                          "--retraces", str(retraces), "--state", "-"],
                         capture_output=True, text=True, check=False).stdout
    return json.loads(out)["state"]


def check_replays(work, cavern, window):
    """The headless runner plays the same keys to the same game: make sure the
    window of each game run is spent where it should be."""
    for at in (PLAY_LEAD, PLAY_LEAD + window):
        s = sim_state(work, os.path.join(work, "play.rep"), at)
        if s["MODE"] != 2 or s["GAMEm"] not in (1, 2) or s["LEVEL"] != cavern:
            sys.exit(f"bench: the play replay is not in cavern {cavern} at retrace {at}: {s}")
    for at in (DEMO_LEAD, DEMO_LEAD + window):
        s = sim_state(work, os.path.join(work, "demo.rep"), at)
        if s["MODE"] != 1:
            sys.exit(f"bench: the demo replay is not in the demo at retrace {at}: MODE {s['MODE']}")


def run_one(kind, work, xpid, window, args):
    lead = DEMO_LEAD if kind == "demo" else PLAY_LEAD
    end = lead + window + TAIL
    log = os.path.join(work, f"ticks-{kind}.log")
    if os.path.exists(log):
        os.remove(log)
    scale = ["--scale", str(args.scale)] if args.scale else []
    if kind == "reference":
        cmd = [os.path.join(work, "grottan-reference"), "--retraces", str(end),
               "--cavern", str(args.cavern)] + scale
    else:
        cmd = [os.path.join(work, "grottan"), "--play", os.path.join(work, f"{kind}.rep")] + scale
    env = dict(os.environ, GROTTAN_TICKLOG=log)
    started = time.monotonic_ns()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=work)
    sampler = Sampler(proc.pid, xpid)
    sampler.start()
    try:
        _, status, usage = os.wait4(proc.pid, 0)
    finally:
        sampler.stop = True
        sampler.join()
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    if proc.returncode != 0:
        sys.exit(f"bench: {kind} ended with status {proc.returncode}\n{err}")
    ticks, wakes, flushes = read_ticklog(log)
    if len(wakes) < lead + window:
        sys.exit(f"bench: {kind} waited only {len(wakes)} retraces")
    # The wait for retrace R returns at wakes[R - 1].
    t_a, t_b = wakes[lead - 1], wakes[lead + window - 1]
    span = (t_b - t_a) / 1e9
    cpu = (sampler.at(t_b, 1) - sampler.at(t_a, 1)) / 1e9
    xcpu = (sampler.at(t_b, 2) - sampler.at(t_a, 2)) / 1e9
    # Start-up shows its first frame with the second wait: the palette's
    # wait, then the flush's (the same order in the game and the reference).
    first_ms = (wakes[1] + flushes[0] - started) / 1e6 if len(wakes) > 1 and flushes else float("nan")
    report = subprocess.run([sys.executable, REPORT, log, str(CLK_TCK), ""],
                            capture_output=True, text=True, check=False).stdout
    return {
        "kind": kind, "span_s": span, "cpu_s": cpu, "cpu_pct": cpu / span * 100,
        # The program's own high-water mark (exec starts it afresh); the
        # child's ru_maxrss would also count this script's pages that the
        # fork copied before the exec.
        "x_cpu_s": xcpu, "hwm_kb": sampler.hwm,
        "run_cpu_s": usage.ru_utime + usage.ru_stime, "first_ms": first_ms, "report": report,
    }


def parse_report(text):
    """Rate, offset and share within 2 ms of the retrace clock's ticks, from
    the retrace report's text."""
    m = re.search(r"retrace clock ticks: \d+ intervals, mean rate ([\d.]+) Hz \(([-+\d.]+) %", text)
    w = re.search(r"retrace clock ticks:.*?within 2 ms of [\d.]+ ms: ([\d.]+) %", text, re.S)
    nan = float("nan")
    return (float(m.group(1)) if m else nan, float(m.group(2)) if m else nan,
            float(w.group(1)) if w else nan)


def start_xvfb(work):
    """An Xvfb of its own; the server picks a free display number itself, so
    sessions started side by side do not share one."""
    xlog = open(os.path.join(work, "xvfb.log"), "w")
    rd, wr = os.pipe()
    # -noreset: a desktop always has other clients (its window manager), so
    # the server never starts afresh when a program leaves. Without it Xvfb
    # resets after every run, and the next program's first connection waits
    # for that (tens of ms), which no player would see.
    x = subprocess.Popen(["Xvfb", "-displayfd", str(wr), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
                          "-noreset"], stdout=xlog, stderr=xlog, pass_fds=(wr,))
    os.close(wr)
    number = b""
    with os.fdopen(rd, "rb") as f:
        while not number.endswith(b"\n"):
            chunk = f.read(1)
            if not chunk:
                sys.exit("bench: Xvfb did not start (see its log)")
            number += chunk
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    time.sleep(0.3)
    return x


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="build directory with the programs and the data")
    ap.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS", 3)))
    ap.add_argument("--retraces", type=int, default=int(os.environ.get("BENCH_RETRACES", 1200)),
                    help="length of each measured window (default 1200, 20 s)")
    ap.add_argument("--cavern", type=int, default=18, help="the busy cavern of the play run")
    ap.add_argument("--scale", type=int, default=0, help="window magnification (0: as the game picks)")
    ap.add_argument("--json", help="also write every run's figures here")
    ap.add_argument("--frames-json", help="grottan-perf-bench's JSON output: its play frames are "
                    "checked against the target too")
    args = ap.parse_args()
    for tool in ("Xvfb",):
        if not shutil.which(tool):
            sys.exit(f"bench: {tool} is needed")

    work = tempfile.mkdtemp(prefix="grottan-perf.")
    xvfb = None
    try:
        for f in ["grottan", "grottan-reference", "grottan-sim"] + DATA:
            src = os.path.join(args.bin, f)
            if os.path.exists(src):
                shutil.copy2(src, work)
        shutil.copytree(os.path.join(args.bin, "gfxdata"), os.path.join(work, "gfxdata"))
        with open(os.path.join(work, "play.rep"), "w") as f:
            f.write(play_replay(args.cavern, PLAY_LEAD + args.retraces + TAIL))
        with open(os.path.join(work, "demo.rep"), "w") as f:
            f.write(demo_replay(DEMO_LEAD + args.retraces + TAIL))
        check_replays(work, args.cavern, args.retraces)

        xvfb = start_xvfb(work)
        runs = []
        kinds = ["reference", "play", "demo"]
        for r in range(args.rounds):
            order = kinds[r % 3:] + kinds[:r % 3]   # each kind goes first once in three rounds
            for kind in order:
                res = run_one(kind, work, xvfb.pid, args.retraces, args)
                res["round"] = r + 1
                runs.append(res)
                print(f"round {r + 1} {kind:9s}: CPU {res['cpu_s'] * 1000:7.1f} ms over {res['span_s']:.2f} s "
                      f"({res['cpu_pct']:.2f} % of a core), X server {res['x_cpu_s'] * 1000:.0f} ms, "
                      f"peak {res['hwm_kb']} kB, first frame {res['first_ms']:.1f} ms", flush=True)
        summarise(runs, args)
        if args.json:
            with open(args.json, "w") as f:
                json.dump(runs, f, indent=1)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)


def frame_verdicts(path):
    """The headless frames of play from grottan-perf-bench's JSON output."""
    with open(path) as f:
        marks = json.load(f)["benchmarks"]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    play = [(b["name"], b["real_time"] * scale[b.get("time_unit", "ns")]) for b in marks
            if b["name"].startswith("BM_PlayFrame/") and b.get("run_type", "iteration") == "iteration"]
    if not play:
        return [("one headless frame of play <= 50 us in every cavern", False, "no figures")]
    name, worst = max(play, key=lambda x: x[1])
    return [(f"one headless frame of play <= {PLAY_FRAME_MAX_NS / 1000:.0f} us in every cavern "
             f"({len(play)} caverns)", worst <= PLAY_FRAME_MAX_NS,
             f"worst {worst / 1000:.1f} us, cavern {name.split('/')[1]}")]


def summarise(runs, args):
    by = {k: [r for r in runs if r["kind"] == k] for k in ("reference", "play", "demo")}
    med = lambda k, key: statistics.median(r[key] for r in by[k])
    print()
    print(f"Each run measured over {args.retraces} retraces ({args.retraces / 60:.0f} s) after start-up; "
          f"medians of {args.rounds} rounds. CPU is user + system of all the program's threads.")
    print()
    hdr = (f"{'run':10s} {'CPU ms':>8s} {'% core':>7s} {'ratio':>6s} {'X srv ms':>9s} {'peak kB':>8s} "
           f"{'ratio':>6s} {'run CPU ms':>10s} {'clock Hz':>9s} {'off %':>7s} {'<=2ms %':>8s} {'1st ms':>7s}")
    print(hdr)
    print("-" * len(hdr))
    ref_cpu, ref_mem = med("reference", "cpu_s"), med("reference", "hwm_kb")
    verdict = frame_verdicts(args.frames_json) if args.frames_json else []
    for k in ("reference", "play", "demo"):
        cpu, mem = med(k, "cpu_s"), med(k, "hwm_kb")
        rates = [parse_report(r["report"]) for r in by[k]]
        rate = statistics.median(x[0] for x in rates)
        off = statistics.median(x[1] for x in rates)
        near = statistics.median(x[2] for x in rates)
        near_worst = min(x[2] for x in rates)
        first = max(r["first_ms"] for r in by[k])
        cr, mr = cpu / ref_cpu, mem / ref_mem
        cpu_min = min(r["cpu_s"] for r in by[k]) / min(r["cpu_s"] for r in by["reference"])
        print(f"{k:10s} {cpu * 1000:8.1f} {med(k, 'cpu_pct'):7.2f} {cr:6.2f} {med(k, 'x_cpu_s') * 1000:9.0f} "
              f"{mem:8.0f} {mr:6.2f} {med(k, 'run_cpu_s') * 1000:10.0f} {rate:9.3f} {off:+7.3f} "
              f"{near:8.2f} {first:7.1f}")
        if k != "reference":
            verdict.append((f"CPU {k} / reference <= {CPU_RATIO_MAX} (medians)", cr <= CPU_RATIO_MAX,
                            f"{cr:.2f} (least of each: {cpu_min:.2f})"))
            verdict.append((f"peak memory {k} / reference <= {MEM_RATIO_MAX}", mr <= MEM_RATIO_MAX, f"{mr:.2f}"))
        verdict.append((f"{k}: clock within 0.5 % of 60 Hz, 99 % of ticks within 2 ms (median run)",
                        abs(off) <= 0.5 and near >= 99.0,
                        f"{off:+.3f} %, {near:.2f} % (worst run {near_worst:.2f} %)"))
        verdict.append((f"{k}: first frame within {FIRST_FRAME_MAX_MS:.0f} ms of the start (worst run)",
                        first <= FIRST_FRAME_MAX_MS, f"{first:.1f} ms"))
    print()
    print("columns: CPU and X server CPU in the window; ratio = game / reference; peak = VmHWM;")
    print("run CPU = the whole process (getrusage), start-up and the lead-in included (the demo's")
    print("lead-in is the title's minute); clock = the retrace clock's ticks (retrace_report.py);")
    print("<=2ms = share of tick intervals within 2 ms of 16.7 ms (median run); 1st = start to the")
    print("first shown frame (the first flush's end, from the tick log), worst run.")
    print()
    for what, ok, value in verdict:
        print(f"  [{'met' if ok else 'NOT met'}] {what}: {value}")
    print()
    print("retrace report of the last reference and play runs:")
    for k in ("reference", "play"):
        print(f"--- {k}")
        print(by[k][-1]["report"].rstrip())


if __name__ == "__main__":
    main()
