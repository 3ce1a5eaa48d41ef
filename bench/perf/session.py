#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game against its references, side by side in real windows under Xvfb.

Every round starts all of these at the same moment, each on an X server of
its own (the servers rotate between the programs from round to round, so no
program keeps a faster or slower server), and measures them over one and the
same span of wall time: whatever load the host has falls on all of them.

  reference  grottan-reference: the game's own back end showing one fixed
             cavern picture at the retrace clock;
  limit      grottan-limit: one thread, XShm and XRender, a full palette
             look-up and a present every retrace: the physical limit;
  plain      grottan-plain: a plain Allegro program stretch-blitting a bitmap
             at 60 Hz;
  play       the game with a fixed replay: into the chosen cavern by the cheat
             code, then walking and jumping to and fro, lives refilled, the
             in-game tune playing;
  quiet      the same replay with the music switched off (H);
  demo       the game left alone until the attract-mode demo runs;
  first      the play replay with no tune recordings: the tune synthesised
             all the time, as on the first playing of each section.

The game plays a section of its tune from a recording once it has
synthesised it (src/platform/tune_cache.h); before the rounds the sections
the runs play are recorded with grottan-tune --record into the session's
cache, as a player's first game would leave them, so play, quiet and demo
measure the game as it runs from then on and `first` the first playing.

The span is the demo's measured window (its retraces DEMO_LEAD .. +N, from
its tick log): the CPU time of each program (user + system, all threads) and
of its X server in that span, interpolated from samples every 10 ms. The
sound goes to a PulseAudio null sink of the session's own, so the tune is
really synthesised; where PulseAudio is missing the runs have no sound.

Then the peak resident memory (VmHWM): the game against the plain Allegro
program at each magnification 1 to 4, side by side, with no sound device
(neither loads a sound stack then), and the game's peak with its sound and
synthesiser against the same run without a SoundFont, which is the
synthesiser's own memory.

  session.py --bin DIR [--rounds N] [--retraces N] [--cavern N] [--scale N]
DIR holds grottan, grottan-reference, grottan-limit, grottan-plain,
grottan-sim and the data files.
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
PROGRAMS = ["grottan", "grottan-reference", "grottan-limit", "grottan-plain", "grottan-sim", "grottan-tune"]
KINDS = ["reference", "limit", "plain", "play", "quiet", "demo", "first"]
GAMES = ["play", "quiet", "demo"]

# Where the measured window starts, in retraces of the demo run: the title's
# idle time and its scroller are over by then; the play runs are deep in
# their cavern.
DEMO_LEAD = 3600
PLAY_LEAD = 300     # the play runs are in their cavern from here on
TAIL = 30           # retraces after the window before the programs quit
MEM_RETRACES = 300  # how long the memory runs play (the plain program: as long)

# Targets.
PLAY_FRAME_MAX_NS = 50_000
CPU_RATIO_MAX = 1.3         # against the game's own reference
LIMIT_RATIO_MAX = 2.0       # against the physical limit
MEM_PLAIN_RATIO_MAX = 1.3   # peak memory against the plain Allegro program
FIRST_FRAME_MAX_MS = 150.0
SYNTH_CPU_MAX_PCT = 2.0     # of a core, what the tune adds
SYNTH_MEM_MAX_KB = 10 * 1024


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


def read_smaps(pid):
    """Resident kB of each mapping of pid by name: a library's file with all
    its segments, [heap], [anon], [shared memory] (SysV and /dev/shm)."""
    rss = {}
    name = None
    with open(f"/proc/{pid}/smaps") as f:
        for line in f:
            first = line.split(None, 1)[0]
            if "-" in first and not first.endswith(":"):
                parts = line.split()
                path = parts[5] if len(parts) > 5 else "[anon]"
                if path.startswith("/SYSV") or path.startswith("/dev/shm"):
                    path = "[shared memory]"
                name = os.path.basename(path) if path.startswith("/") else path
            elif first == "Rss:":
                rss[name] = rss.get(name, 0) + int(line.split()[1])
    return rss


class SmapsPeak(threading.Thread):
    """Reads a program's smaps every 20 ms and keeps the fullest reading."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.best, self.stop = pid, {}, False

    def run(self):
        while not self.stop:
            try:
                got = read_smaps(self.pid)
            except (OSError, ValueError):
                break
            if sum(got.values()) > sum(self.best.values()):
                self.best = got
            time.sleep(0.02)


def is_library(name):
    return ".so" in name and not name.startswith("[")


class Sampler(threading.Thread):
    """Polls the CPU time of a program and of its X server every 10 ms."""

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
        lo = None
        for i in range(len(s)):
            if s[i][0] <= t:
                lo = i
            else:
                break
        if lo is None or lo + 1 >= len(s):
            raise RuntimeError("no CPU samples around the window")
        (t0, *a), (t1, *b) = s[lo], s[lo + 1]
        f = (t - t0) / (t1 - t0) if t1 > t0 else 0.0
        return a[which - 1] + f * (b[which - 1] - a[which - 1])


def read_ticklog(path):
    ticks, wakes, flushes = [], [], []
    if not os.path.exists(path):
        return ticks, wakes, flushes
    with open(path) as f:
        for line in f:
            kind, ns = line.split()
            {"tick": ticks, "wake": wakes, "flush": flushes}[kind].append(int(ns))
    return ticks, wakes, flushes


def play_replay(cavern, end, quiet):
    """Keys for the play runs: leave the loading screen, start a game, type the
    cheat code, change to the cavern (and switch the music off), then walk
    and jump to and fro."""
    lines = ["# grottan bench: play", "10 +SPACE", "14 -SPACE", "40 +ENTER", "44 -ENTER"]
    r = 80
    for digit in "417350":
        lines += [f"{r} +{digit}", f"{r + 6} -{digit}"]
        r += 12
    bits = [str(b + 1) for b in range(5) if cavern >> b & 1]
    lines += [f"{r} " + " ".join("+" + b for b in bits + ["6"]),
              f"{r + 6} " + " ".join("-" + b for b in bits + ["6"])]
    if quiet:   # one press switches the tune off for the rest of the game
        lines += [f"{r + 12} +H", f"{r + 14} -H"]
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
    """The headless runner plays the same keys to the same game: make sure each
    game run spends the measured window where it should."""
    for kind in ("play", "quiet"):
        for at in (PLAY_LEAD, DEMO_LEAD, DEMO_LEAD + window):
            s = sim_state(work, os.path.join(work, f"{kind}.rep"), at)
            if s["MODE"] != 2 or s["GAMEm"] not in (1, 2) or s["LEVEL"] != cavern:
                sys.exit(f"bench: the {kind} replay is not in cavern {cavern} at retrace {at}: {s}")
    for at in (DEMO_LEAD, DEMO_LEAD + window):
        s = sim_state(work, os.path.join(work, "demo.rep"), at)
        if s["MODE"] != 1:
            sys.exit(f"bench: the demo replay is not in the demo at retrace {at}: MODE {s['MODE']}")


def command(kind, work, end, args, scale=None):
    k = scale if scale is not None else args.scale
    scale_args = ["--scale", str(k)] if k else []
    if kind == "reference":
        return [os.path.join(work, "grottan-reference"), "--retraces", str(end),
                "--cavern", str(args.cavern)] + scale_args
    if kind in ("limit", "plain"):
        # These two pick no magnification themselves: the game's own choice.
        return [os.path.join(work, f"grottan-{kind}"), "--retraces", str(end),
                "--scale", str(k or args.window_factor)]
    if kind == "mem":   # a short game: the memory runs
        return [os.path.join(work, "grottan"), "--play", os.path.join(work, "mem.rep")] + scale_args
    rep = "play" if kind == "first" else kind
    return [os.path.join(work, "grottan"), "--play", os.path.join(work, f"{rep}.rep")] + scale_args


TUNE_CACHE_ENV = "GROTTAN_TUNE_CACHE"


def record_tunes(work, env, cavern):
    """The sections the runs play, recorded into the session's cache: the
    title's piece, the in-game tune of the play runs' cavern and of the demo."""
    sections = sorted({13, 0, 22 if cavern == 19 else 0})
    for section in sections:
        out = subprocess.run([os.path.join(work, "grottan-tune"), "--record", str(section)], env=env,
                             capture_output=True, text=True, check=False, cwd=work)
        if out.returncode != 0:
            sys.exit(f"bench: grottan-tune --record {section} failed\n{out.stderr}")
        print(out.stdout.strip(), flush=True)


class Run:
    """One program started on one X server, sampled until it ends."""

    def __init__(self, kind, cmd, work, server, env):
        self.kind, self.server = kind, server
        self.log = os.path.join(work, f"ticks-{kind}.log")
        if os.path.exists(self.log):
            os.remove(self.log)
        env = dict(env, DISPLAY=server.display, GROTTAN_TICKLOG=self.log)
        self.started = time.monotonic_ns()
        self.proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                     cwd=work)
        self.sampler = Sampler(self.proc.pid, server.proc.pid)
        self.sampler.start()

    def wait(self):
        _, status, usage = os.wait4(self.proc.pid, 0)
        self.sampler.stop = True
        self.sampler.join()
        code = os.waitstatus_to_exitcode(status)
        err = self.proc.stderr.read().decode(errors="replace")
        if code != 0:
            sys.exit(f"bench: {self.kind} ended with status {code}\n{err}")
        self.run_cpu_s = usage.ru_utime + usage.ru_stime
        self.ticks, self.wakes, self.flushes = read_ticklog(self.log)


class Server:
    """An Xvfb of its own; the server picks a free display number itself."""

    def __init__(self, work, n, size="1920x1080x24"):
        xlog = open(os.path.join(work, f"xvfb-{n}.log"), "w")
        rd, wr = os.pipe()
        # -noreset: a desktop always has other clients (its window manager),
        # so the server never starts afresh when a program leaves.
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(wr), "-screen", "0", size,
                                      "-nolisten", "tcp", "-noreset"],
                                     stdout=xlog, stderr=xlog, pass_fds=(wr,))
        os.close(wr)
        number = b""
        with os.fdopen(rd, "rb") as f:
            while not number.endswith(b"\n"):
                chunk = f.read(1)
                if not chunk:
                    sys.exit("bench: Xvfb did not start (see its log)")
                number += chunk
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


class Pulse:
    """A private PulseAudio with a null sink, so the tune is really played."""

    def __init__(self, work):
        self.env = None
        if not shutil.which("pulseaudio") or not shutil.which("pactl"):
            return
        home = os.path.join(work, "pulse-home")
        run = os.path.join(work, "pulse-run")
        os.makedirs(home)
        os.makedirs(run, mode=0o700)
        env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=run, XDG_CONFIG_HOME=os.path.join(home, ".config"))
        ok = subprocess.run(["pulseaudio", "--start", "-n", "--exit-idle-time=-1",
                             "--load=module-native-protocol-unix",
                             "--load=module-null-sink sink_name=bench_sink"],
                            env=env, capture_output=True, check=False).returncode == 0
        if ok and subprocess.run(["pactl", "set-default-sink", "bench_sink"], env=env,
                                 capture_output=True, check=False).returncode == 0:
            self.env = env

    def stop(self):
        if self.env:
            subprocess.run(["pulseaudio", "--kill"], env=self.env, capture_output=True, check=False)


def no_sound_env(work):
    """No sound server and no runtime directory with one in it."""
    run = os.path.join(work, "silent-run")
    os.makedirs(run, mode=0o700, exist_ok=True)
    env = {k: v for k, v in os.environ.items() if k != "PULSE_SERVER"}
    env["XDG_RUNTIME_DIR"] = run
    env["HOME"] = os.path.join(work, "silent-home")
    os.makedirs(env["HOME"], exist_ok=True)
    return env


def round_of_all(r, work, servers, args, env):
    """All the programs at once, program i on server (i + r) mod n."""
    end = DEMO_LEAD + args.retraces + TAIL
    runs = []
    for i, kind in enumerate(KINDS):
        server = servers[(i + r) % len(servers)]
        run_env = dict(env, **{TUNE_CACHE_ENV: "off"}) if kind == "first" else env
        runs.append(Run(kind, command(kind, work, end, args), work, server, run_env))
    for run in runs:
        run.wait()
    by = {run.kind: run for run in runs}
    demo = by["demo"]
    if len(demo.wakes) < DEMO_LEAD + args.retraces:
        sys.exit(f"bench: the demo waited only {len(demo.wakes)} retraces")
    # The wait for retrace R returns at wakes[R - 1].
    t_a, t_b = demo.wakes[DEMO_LEAD - 1], demo.wakes[DEMO_LEAD + args.retraces - 1]
    span = (t_b - t_a) / 1e9
    out = []
    for run in runs:
        cpu = (run.sampler.at(t_b, 1) - run.sampler.at(t_a, 1)) / 1e9
        xcpu = (run.sampler.at(t_b, 2) - run.sampler.at(t_a, 2)) / 1e9
        first_ms = float("nan")
        if len(run.wakes) > 1 and run.flushes and run.kind not in ("limit",):
            # Start-up shows its first frame with the second wait: the
            # palette's wait, then the flush's.
            first_ms = (run.wakes[1] + run.flushes[0] - run.started) / 1e6
        report = ""
        if run.ticks:
            report = subprocess.run([sys.executable, REPORT, run.log, str(CLK_TCK), ""],
                                    capture_output=True, text=True, check=False).stdout
        out.append({"round": r + 1, "kind": run.kind, "server": run.server.display, "span_s": span,
                    "cpu_s": cpu, "cpu_pct": cpu / span * 100, "x_cpu_s": xcpu, "hwm_kb": run.sampler.hwm,
                    "run_cpu_s": run.run_cpu_s, "first_ms": first_ms, "report": report})
    return out


def peak_memory(work, servers, args):
    """Peak memory of the game beside the plain Allegro program at each
    magnification, no sound device for either: both side by side, the game
    through its demo replay's first seconds."""
    env = no_sound_env(work)
    rows = []
    for k in (1, 2, 3, 4):
        hwm = {}
        for rep in range(args.mem_rounds):
            runs = [Run("plain", command("plain", work, MEM_RETRACES, args, scale=k), work, servers[rep % 2], env),
                    Run("mem", command("mem", work, 0, args, scale=k), work, servers[(rep + 1) % 2], env)]
            for run in runs:
                run.wait()
                hwm.setdefault(run.kind, []).append(run.sampler.hwm)
        rows.append((k, statistics.median(hwm["plain"]), statistics.median(hwm["mem"])))
    return rows


def synth_memory(work, servers, args, pulse):
    """The game's peak with its tune synthesised against the same run with no
    SoundFont to be found: what the synthesiser itself holds. The
    synthesiser's libraries are loaded only for the tune, so they are in the
    difference too: the libraries resident in the first runs and not in the
    second are counted apart from its data (samples, tables)."""
    if not pulse.env:
        return None
    got, maps = {}, {}
    for name, extra in (("with", {}), ("without", {args.soundfont_env: os.path.join(work, "none.sf2")})):
        # The synthesiser at work, not a recording played.
        env = dict(pulse.env, **extra, **{TUNE_CACHE_ENV: "off"})
        vals, libs = [], []
        for rep in range(args.mem_rounds):
            run = Run("mem", command("mem", work, 0, args), work, servers[rep % len(servers)], env)
            peak = SmapsPeak(run.proc.pid)
            peak.start()
            run.wait()
            peak.stop = True
            peak.join()
            vals.append(run.sampler.hwm)
            libs.append({k: v for k, v in peak.best.items() if is_library(k)})
        got[name] = statistics.median(vals)
        maps[name] = libs
    # The synthesiser's libraries: those of every run with the tune that no
    # run without it has; their resident kB, the median of the runs.
    others = set().union(*maps["without"])
    own = set.intersection(*(set(m) for m in maps["with"])) - others
    got["libraries"] = statistics.median(sum(m.get(k, 0) for k in own) for m in maps["with"])
    got["library_names"] = sorted(own)
    return got


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--bin", required=True, help="build directory with the programs and the data")
    ap.add_argument("--rounds", type=int, default=int(os.environ.get("BENCH_ROUNDS", 5)))
    ap.add_argument("--retraces", type=int, default=int(os.environ.get("BENCH_RETRACES", 1200)),
                    help="length of the measured window (default 1200, 20 s)")
    ap.add_argument("--mem-rounds", type=int, default=3, help="runs of each memory measurement")
    ap.add_argument("--cavern", type=int, default=18, help="the busy cavern of the play runs")
    ap.add_argument("--scale", type=int, default=0, help="window magnification (0: as the game picks)")
    ap.add_argument("--window-factor", type=int, default=4,
                    help="the magnification the limit and plain programs use when --scale is 0")
    ap.add_argument("--soundfont-env", default="GROTTAN_SOUNDFONT",
                    help="the variable that points the game at a SoundFont")
    ap.add_argument("--json", help="also write every run's figures here")
    ap.add_argument("--frames-json", help="grottan-perf-bench's JSON output: its play frames are "
                    "checked against the target too")
    args = ap.parse_args()
    if not shutil.which("Xvfb"):
        sys.exit("bench: Xvfb is needed")

    work = tempfile.mkdtemp(prefix="grottan-perf.")
    servers, pulse = [], None
    try:
        for f in PROGRAMS + DATA:
            src = os.path.join(args.bin, f)
            if os.path.exists(src):
                shutil.copy2(src, work)
        for f in PROGRAMS[:4]:
            if not os.path.exists(os.path.join(work, f)):
                sys.exit(f"bench: {f} is not in {args.bin}")
        shutil.copytree(os.path.join(args.bin, "gfxdata"), os.path.join(work, "gfxdata"))
        end = DEMO_LEAD + args.retraces + TAIL
        for kind in ("play", "quiet"):
            with open(os.path.join(work, f"{kind}.rep"), "w") as f:
                f.write(play_replay(args.cavern, end, kind == "quiet"))
        with open(os.path.join(work, "demo.rep"), "w") as f:
            f.write(demo_replay(end))
        with open(os.path.join(work, "mem.rep"), "w") as f:
            f.write(play_replay(args.cavern, MEM_RETRACES, False))
        check_replays(work, args.cavern, args.retraces)

        servers = [Server(work, n) for n in range(len(KINDS))]
        time.sleep(0.3)
        pulse = Pulse(work)
        env = pulse.env or no_sound_env(work)
        env = dict(env, **{TUNE_CACHE_ENV: os.path.join(work, "tune-cache")})
        if pulse.env:
            record_tunes(work, env, args.cavern)
        print(f"{len(KINDS)} programs side by side, each on its own X server, "
              f"sound {'into a null sink' if pulse.env else 'off (no PulseAudio)'}", flush=True)
        runs = []
        for r in range(args.rounds):
            got = round_of_all(r, work, servers, args, env)
            for res in got:
                print(f"round {r + 1} {res['kind']:9s} on {res['server']:5s}: CPU {res['cpu_s'] * 1000:7.1f} ms "
                      f"over {res['span_s']:.2f} s ({res['cpu_pct']:.2f} % of a core), "
                      f"X server {res['x_cpu_s'] * 1000:.0f} ms, peak {res['hwm_kb']} kB", flush=True)
            runs += got
        mem = peak_memory(work, servers, args)
        synth = synth_memory(work, servers, args, pulse)
        summarise(runs, mem, synth, args, bool(pulse.env))
        if args.json:
            with open(args.json, "w") as f:
                json.dump({"runs": runs, "memory": mem, "synth": synth}, f, indent=1)
    finally:
        for s in servers:
            s.stop()
        if pulse:
            pulse.stop()
        shutil.rmtree(work, ignore_errors=True)


def frame_verdicts(path):
    """The headless frames of play from grottan-perf-bench's JSON output: the
    mean frame of every cavern and its dearest single frame."""
    with open(path) as f:
        marks = json.load(f)["benchmarks"]
    scale = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}
    rows = [b for b in marks if b.get("run_type", "iteration") == "iteration"]
    mean = [(b["name"], b["real_time"] * scale[b.get("time_unit", "ns")]) for b in rows
            if b["name"].startswith("BM_PlayFrame/")]
    worst = [(b["name"], b["worst_ns"]) for b in rows
             if b["name"].startswith("BM_PlayFrameWorst/") and "worst_ns" in b]
    out = []
    if not mean:
        out.append(("one headless frame of play <= 50 us in every cavern", False, "no figures"))
    else:
        name, top = max(mean, key=lambda x: x[1])
        out.append((f"mean headless frame of play <= {PLAY_FRAME_MAX_NS / 1000:.0f} us in every cavern "
                    f"({len(mean)} caverns)", top <= PLAY_FRAME_MAX_NS,
                    f"dearest {top / 1000:.1f} us, cavern {name.split('/')[1]}"))
    if worst:
        name, top = max(worst, key=lambda x: x[1])
        out.append((f"every single headless frame of play <= {PLAY_FRAME_MAX_NS / 1000:.0f} us, first frames "
                    f"included ({len(worst)} caverns, least of several runs)", top <= PLAY_FRAME_MAX_NS,
                    f"dearest {top / 1000:.1f} us, cavern {name.split('/')[1]}"))
    return out


def summarise(runs, mem, synth, args, sound):
    by = {k: [r for r in runs if r["kind"] == k] for k in KINDS}
    med = lambda k, key: statistics.median(r[key] for r in by[k])
    spread = lambda k, key: (min(r[key] for r in by[k]), max(r[key] for r in by[k]))
    # Ratios per round (the programs of one round shared the same moments),
    # then their median and spread.
    def ratio(a, b):
        rounds = sorted({r["round"] for r in runs})
        vals = []
        for rd in rounds:
            x = [r["cpu_s"] for r in by[a] if r["round"] == rd]
            y = [r["cpu_s"] for r in by[b] if r["round"] == rd]
            if x and y and y[0] > 0:
                vals.append(x[0] / y[0])
        return statistics.median(vals), min(vals), max(vals)

    print()
    print(f"All {len(KINDS)} programs ran at the same time, each on its own X server (rotated every round); "
          f"each measured over the demo's window of {args.retraces} retraces ({args.retraces / 60:.0f} s); "
          f"medians of {args.rounds} rounds with their spread. CPU is user + system of all the program's threads.")
    print()
    hdr = (f"{'run':10s} {'CPU ms':>8s} {'spread':>15s} {'% core':>7s} {'X srv ms':>9s} {'peak kB':>8s} "
           f"{'run CPU ms':>10s} {'clock Hz':>9s} {'off %':>7s} {'<=2ms %':>8s} {'1st ms':>7s}")
    print(hdr)
    print("-" * len(hdr))
    verdict = frame_verdicts(args.frames_json) if args.frames_json else []
    for k in KINDS:
        cpu = med(k, "cpu_s")
        lo, hi = spread(k, "cpu_s")
        rates = [parse_report(r["report"]) for r in by[k] if r["report"]]
        rate = statistics.median(x[0] for x in rates) if rates else float("nan")
        off = statistics.median(x[1] for x in rates) if rates else float("nan")
        near = statistics.median(x[2] for x in rates) if rates else float("nan")
        firsts = [r["first_ms"] for r in by[k] if r["first_ms"] == r["first_ms"]]
        first = max(firsts) if firsts else float("nan")
        print(f"{k:10s} {cpu * 1000:8.1f} {lo * 1000:7.1f}-{hi * 1000:<7.1f} {med(k, 'cpu_pct'):7.2f} "
              f"{med(k, 'x_cpu_s') * 1000:9.0f} {med(k, 'hwm_kb'):8.0f} {med(k, 'run_cpu_s') * 1000:10.0f} "
              f"{rate:9.3f} {off:+7.3f} {near:8.2f} {first:7.1f}")
        if k in ("reference", "play", "quiet", "demo"):
            verdict.append((f"{k}: clock within 0.5 % of 60 Hz, 99 % of ticks within 2 ms (median run)",
                            abs(off) <= 0.5 and near >= 99.0, f"{off:+.3f} %, {near:.2f} %"))
            verdict.append((f"{k}: first frame within {FIRST_FRAME_MAX_MS:.0f} ms of the start (worst run)",
                            first <= FIRST_FRAME_MAX_MS, f"{first:.1f} ms"))
    print()
    for k in GAMES:
        m, lo, hi = ratio(k, "reference")
        verdict.append((f"CPU {k} / reference <= {CPU_RATIO_MAX} (median of rounds)", m <= CPU_RATIO_MAX,
                        f"{m:.2f} (rounds {lo:.2f}-{hi:.2f})"))
    for k, what in (("play", "with the music playing" if sound else "no sound device"),
                    ("quiet", "music off"), ("demo", "the demo")):
        m, lo, hi = ratio(k, "limit")
        verdict.append((f"CPU {k} ({what}) / the limit <= {LIMIT_RATIO_MAX:.0f} (median of rounds)",
                        m <= LIMIT_RATIO_MAX, f"{m:.2f} (rounds {lo:.2f}-{hi:.2f})"))
    infos = []
    if sound:
        def adds(a):
            out = []
            for rd in sorted({r["round"] for r in runs}):
                p = [r["cpu_pct"] for r in by[a] if r["round"] == rd]
                q = [r["cpu_pct"] for r in by["quiet"] if r["round"] == rd]
                if p and q:
                    out.append(p[0] - q[0])
            return statistics.median(out), min(out), max(out)
        add, lo, hi = adds("first")
        verdict.append((f"the tune's synthesis adds <= {SYNTH_CPU_MAX_PCT:.0f} % of a core (first - quiet)",
                        add <= SYNTH_CPU_MAX_PCT, f"{add:+.2f} % (rounds {lo:+.2f} to {hi:+.2f})"))
        add, lo, hi = adds("play")
        infos.append(f"the tune from its recording adds {add:+.2f} % of a core (play - quiet; rounds {lo:+.2f} "
                     f"to {hi:+.2f})")
        m, lo, hi = ratio("first", "limit")
        infos.append(f"CPU first (each section's first playing, synthesised and recorded) / the limit: "
                     f"{m:.2f} (rounds {lo:.2f}-{hi:.2f}); no target: once per section, SoundFont and machine")
    print(f"{'scale':>5s} {'plain kB':>9s} {'game kB':>8s} {'ratio':>6s}   (peak memory, no sound device, side by side)")
    for k, plain, game in mem:
        r = game / plain
        print(f"{k:5d} {plain:9.0f} {game:8.0f} {r:6.2f}")
        verdict.append((f"peak memory of the game / plain Allegro <= {MEM_PLAIN_RATIO_MAX} at scale {k}",
                        r <= MEM_PLAIN_RATIO_MAX, f"{r:.2f} ({game:.0f} / {plain:.0f} kB)"))
    if synth:
        add = synth["with"] - synth["without"]
        data = add - synth["libraries"]
        print(f"the synthesiser's own memory: {synth['with']:.0f} kB with the tune, "
              f"{synth['without']:.0f} kB without a SoundFont: {add:+.0f} kB, of which its libraries "
              f"(loaded only for the tune: {', '.join(synth['library_names']) or 'none'}) "
              f"{synth['libraries']:.0f} kB and its samples and tables {data:+.0f} kB")
        # The target is on what the synthesiser holds (its samples, its
        # tables); the libraries it runs on are shown beside it.
        verdict.append((f"the synthesiser's peak memory (samples and tables) <= {SYNTH_MEM_MAX_KB // 1024} MB",
                        data <= SYNTH_MEM_MAX_KB,
                        f"{data / 1024:+.1f} MB; with its libraries {add / 1024:+.1f} MB"))
    print()
    print("columns: CPU and X server CPU in the common window; peak = VmHWM; run CPU = the whole")
    print("process (getrusage), start-up and the lead-in included; clock = the retrace clock's")
    print("ticks (retrace_report.py); <=2ms = share of tick intervals within 2 ms of 16.7 ms")
    print("(median run); 1st = start to the first shown frame, worst run.")
    print()
    for what, ok, value in verdict:
        print(f"  [{'met' if ok else 'NOT met'}] {what}: {value}")
    for line in infos:
        print(f"  {line}")
    print()
    print("retrace report of the last reference and play runs:")
    for k in ("reference", "play"):
        print(f"--- {k}")
        print(by[k][-1]["report"].rstrip())


def parse_report(text):
    """Rate, offset and share within 2 ms of the retrace clock's ticks, from
    the retrace report's text."""
    m = re.search(r"retrace clock ticks: \d+ intervals, mean rate ([\d.]+) Hz \(([-+\d.]+) %", text)
    w = re.search(r"retrace clock ticks:.*?within 2 ms of [\d.]+ ms: ([\d.]+) %", text, re.S)
    nan = float("nan")
    return (float(m.group(1)) if m else nan, float(m.group(2)) if m else nan,
            float(w.group(1)) if w else nan)


if __name__ == "__main__":
    main()
