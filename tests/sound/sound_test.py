#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Real audio: the program under Xvfb playing into a PulseAudio null sink,
recorded from the sink's monitor.

  parts    every part of the tune (each channel of each section) played on
           its own, from a copy of game.mid whose title piece plays them one
           after another: each must be heard
  game     a replayed game, its title and in-game sections recorded
           beforehand (grottan-tune --record, as a first game leaves them)
           and played from the recordings: the title tune and the in-game tune are heard and
           within 2 dB RMS of each other; the music key silences the tune
           while the jump, key and death effects still sound, each with its
           peak at least 6 dB above the tune's RMS; nothing in the mix goes
           above -1 dBFS; F10 quits with status 0; the program leaves nothing
           new beside itself but its settings files and creates nothing in
           /tmp (its file calls traced by strace); the sound goes to the
           server itself, not through ALSA's PulseAudio plug-in
  nofont   with no SoundFont: effects only, and one line on standard error
           naming the package to install
  noserver a sound server named but out of reach: the game plays on
           without sound, says nothing and quits with status 0

Usage: sound_test.py GROTTAN GROTTAN_SIM WORKROOT   (data files beside GROTTAN)
Exit status 77 (skipped) when a tool is missing.
"""
import array
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

RATE = 22050
TOOLS = ["Xvfb", "pulseaudio", "pactl", "parec", "strace"]
DATA = ["set0.lev", "pick.wav", "jump.wav", "die.wav", "game.mid"]
SETTINGS = {"gr-conf.cfg", "gr-volume.cfg"}

fails = 0


def report(ok, what):
    global fails
    print(("ok: " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        fails += 1


def db(v):
    return 20 * math.log10(v / 32768.0) if v > 0 else -200.0


# ---- the tune's file ------------------------------------------------------------

def vlq(d, i):
    v = 0
    while True:
        b = d[i]
        i += 1
        v = v << 7 | (b & 0x7F)
        if not b & 0x80:
            return v, i


def read_midi(path):
    """(division, tempo, events): events are (tick, kind, bytes) in file
    order; kind is 'marker' (bytes = text), 'tempo' or a status byte."""
    d = open(path, "rb").read()
    tracks, division = struct.unpack_from(">HH", d, 10)
    i, ev, tempo = 14, [], 500000
    for _ in range(tracks):
        length = struct.unpack_from(">I", d, i + 4)[0]
        j, end, tick, status = i + 8, i + 8 + length, 0, 0
        while j < end:
            dt, j = vlq(d, j)
            tick += dt
            if d[j] == 0xFF:
                typ = d[j + 1]
                n, k = vlq(d, j + 2)
                if typ == 0x06:
                    ev.append((tick, "marker", d[k:k + n].decode()))
                elif typ == 0x51:
                    tempo = int.from_bytes(d[k:k + 3], "big")
                j = k + n
                continue
            if d[j] & 0x80:
                status = d[j]
                j += 1
            n = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
            ev.append((tick, status, bytes(d[j:j + n])))
            j += n
        i = end
    ev.sort(key=lambda e: e[0])
    return division, tempo, ev


def put_vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def write_midi(path, division, tempo, events):
    events.sort(key=lambda e: (e[0], e[1]))
    body, now = bytearray(put_vlq(0) + b"\xff\x51\x03" + tempo.to_bytes(3, "big")), 0
    for tick, _, data in events:
        body += put_vlq(tick - now) + data
        now = tick
    body += put_vlq(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(body)) + body)


def tune_parts(path):
    """Every part of the tune: (section, channel, program, first note tick,
    controller bytes, notes) where notes are (on, off, key, velocity)."""
    division, tempo, ev = read_midi(path)
    parts, section, program, open_notes = {}, None, {}, {}
    for tick, kind, data in ev:
        if kind == "marker":
            m = re.match(r"section (\d+)", data)
            if m:
                section = int(m.group(1))
            continue
        if kind == "tempo" or section is None:
            continue
        ch, k = kind & 0x0F, kind & 0xF0
        if k == 0xC0:
            program[ch] = data[0]
        elif k == 0xB0:
            parts.setdefault((section, ch), {"cc": [], "notes": []})["cc"].append(data)
        elif k == 0x90 and data[1] > 0:
            p = parts.setdefault((section, ch), {"cc": [], "notes": []})
            p.setdefault("program", program.get(ch, 0))
            open_notes[(ch, data[0])] = (p, tick, data[1])
        elif k in (0x80, 0x90) and (ch, data[0]) in open_notes:
            p, on, vel = open_notes.pop((ch, data[0]))
            p["notes"].append((on, tick, data[0], vel))
    out = []
    for (section, ch), p in parts.items():
        if p["notes"]:
            out.append((section, ch, p["program"], min(n[0] for n in p["notes"]), p["cc"], p["notes"]))
    return division, tempo, sorted(out, key=lambda x: (x[0], x[1]))


PART_SECONDS, GAP_SECONDS, LEAD_SECONDS = 1.0, 1.2, 0.5


def solo_tune(src, dst):
    """A copy of the tune whose title section plays every part alone for a
    second, a gap of silence after each. Returns the parts and the second at
    which each starts."""
    division, tempo, parts = tune_parts(src)
    tps = division * 1e6 / tempo   # ticks a second
    events = [(0, 0, b"\xff\x06" + bytes([len("section 13")]) + b"section 13")]
    starts = []
    for n, (section, ch, program, first, cc, notes) in enumerate(parts):
        t0 = LEAD_SECONDS + n * (PART_SECONDS + GAP_SECONDS)
        starts.append(t0)
        at, stop = int(t0 * tps), int((t0 + PART_SECONDS) * tps)
        events.append((at - 2, 1, bytes([0xB0 | ch, 121, 0])))
        for c in cc:
            events.append((at - 1, 1, bytes([0xB0 | ch]) + c))
        if ch != 9:
            events.append((at - 1, 1, bytes([0xC0 | ch, program])))
        for on, off, key, vel in notes:
            if first <= on < first + (stop - at):
                events.append((at + on - first, 3, bytes([0x90 | ch, key, vel])))
                events.append((min(at + off - first, stop), 2, bytes([0x80 | ch, key, 0])))
        events.append((stop, 2, bytes([0xB0 | ch, 123, 0])))   # all notes off
    end = int((LEAD_SECONDS + len(parts) * (PART_SECONDS + GAP_SECONDS)) * tps)
    events.append((end, 4, b"\xff\x06\x0asection 99"))
    write_midi(dst, division, tempo, events)
    return parts, starts


# ---- the machinery: a sound server, a display, a recorder ----------------------

class Rig:
    def __init__(self, root):
        self.work = tempfile.mkdtemp(prefix="sound.", dir=root)
        self.env = dict(os.environ, HOME=self.work + "/home", XDG_RUNTIME_DIR=self.work + "/run",
                        XDG_CONFIG_HOME=self.work + "/config", XDG_CACHE_HOME=self.work + "/cache")
        self.env.pop("GROTTAN_SOUNDFONT", None)
        os.makedirs(self.env["HOME"])
        os.makedirs(self.env["XDG_RUNTIME_DIR"], mode=0o700)
        self.xvfb = None
        log = open(self.work + "/pulse.log", "w")
        r = subprocess.run(["pulseaudio", "--start", "-n", "--exit-idle-time=-1",
                            "--load=module-native-protocol-unix",
                            "--load=module-null-sink sink_name=grottan_sink"],
                           env=self.env, stdout=log, stderr=log)
        if r.returncode != 0:
            print("skipped: the sound server would not start")
            print(open(self.work + "/pulse.log").read())
            self.close()
            sys.exit(77)
        subprocess.run(["pactl", "set-default-sink", "grottan_sink"], env=self.env, check=True)
        self.start_x()

    def start_x(self):
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()
        rfd, wfd = os.pipe()
        self.xlog = self.work + "/xvfb.log"
        xlog = open(self.xlog, "a")
        self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp", "-noreset"], pass_fds=[wfd], stdin=subprocess.DEVNULL,
                                     stdout=xlog, stderr=xlog)
        os.close(wfd)
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(rfd, 16)
            if not chunk:
                break
            display += chunk
        os.close(rfd)
        self.env["DISPLAY"] = ":" + display.decode().strip()
        self.x_lost = False

    def close(self):
        subprocess.run(["pulseaudio", "--kill"], env=self.env, stderr=subprocess.DEVNULL)
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()
        if not os.environ.get("KEEP"):
            shutil.rmtree(self.work, ignore_errors=True)

    def game_dir(self, name, exe, src, tune=None):
        d = os.path.join(self.work, name)
        os.makedirs(d)
        shutil.copy(exe, d + "/grottan")
        for f in DATA:
            shutil.copy(os.path.join(src, f), d)
        shutil.copytree(os.path.join(src, "gfxdata"), d + "/gfxdata")
        if tune:
            shutil.copy(tune, d + "/game.mid")
        return d

    def record(self, path):
        """Starts recording the sink and returns once the recording runs."""
        p = subprocess.Popen(["parec", "-d", "grottan_sink.monitor", "--format=s16le", "--channels=2",
                              "--rate=%d" % RATE, "--raw", "--latency-msec=20"], env=self.env,
                             stdout=open(path, "wb"), stderr=subprocess.DEVNULL)
        for _ in range(100):   # the monitor sends silence as well, so the file grows
            if os.path.getsize(path) > RATE:
                break
            time.sleep(0.05)
        return p


class Recording:
    """A stereo recording from the sink (the levels are over both sides),
    placed on the program's clock by one sound
    whose moment is known: `anchor(at)` says that the first sound after the
    position `after` (seconds into the recording) began at monotonic time
    `at`, the retrace it was started at."""
    def __init__(self, path):
        self.a = array.array("h", open(path, "rb").read())
        self.zero = None

    def anchor(self, at, after=0.0, level=-50.0):
        limit = 32768 * 10 ** (level / 20)
        for k in range(2 * int(after * RATE), len(self.a)):
            if abs(self.a[k]) > limit:
                self.zero = at - k // 2 / RATE
                return k // 2 / RATE
        return None

    def window(self, start, end):   # monotonic seconds
        i = 2 * max(0, int((start - self.zero) * RATE))
        j = min(len(self.a), 2 * int((end - self.zero) * RATE))
        return self.a[i:j] if j > i else array.array("h")

    def head(self, seconds):   # the first seconds of the recording
        return self.a[:2 * int(seconds * RATE)]

    @staticmethod
    def rms(a):
        return math.sqrt(sum(x * x for x in a) / len(a)) if len(a) else 0.0

    @staticmethod
    def peak(a):
        return max((abs(x) for x in a), default=0)


def run_game(rig, d, args, env_extra=None, trace=None, seconds=60):
    env = dict(rig.env, **(env_extra or {}))
    cmd = [d + "/grottan"] + args
    if trace:
        cmd = ["strace", "-f", "-qq", "-o", trace, "-e",
               "trace=open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,symlinkat"] + cmd
    started = time.monotonic()
    p = subprocess.run(cmd, cwd=d, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=seconds)
    return p, started


def wake_times(path):
    """Monotonic seconds at which each retrace wait returned, by retrace;
    None when the program left no tick log (it did not get that far)."""
    if not os.path.exists(path):
        return None
    wakes = [int(line.split()[1]) / 1e9 for line in open(path) if line.startswith("wake ")]
    return lambda r: wakes[min(r, len(wakes)) - 1]


def ended_well(p, what, rig=None):
    report(p.returncode == 0, "%s: F10 quits with status 0 (%d)" % (what, p.returncode))
    if p.returncode != 0:
        print("--- program stderr\n" + p.stderr.decode())
        err = p.stderr.decode()
        if rig and (rig.xvfb.poll() is not None or "X connection to" in err or "no display available" in err):
            print("--- the X server (%s):\n%s" % ("ended with %s" % rig.xvfb.returncode if rig.xvfb.poll()
                                                 is not None else "still running", open(rig.xlog).read()))
            rig.x_lost = True
    return p.returncode == 0


def sounds(sim, d, keys, retraces):
    out = subprocess.run([sim, "--dir", d, "--keys", keys, "--retraces", str(retraces), "--sounds", "-"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return [(int(r), op) for r, op, _ in (line.split() for line in out.splitlines())]


# ---- the three runs ---------------------------------------------------------------

def check_parts(rig, exe, src):
    tune = os.path.join(rig.work, "solo.mid")
    parts, starts = solo_tune(os.path.join(src, "game.mid"), tune)
    d = rig.game_dir("parts", exe, src, tune)
    keys = os.path.join(rig.work, "parts.keys")
    last = starts[-1] + PART_SECONDS + 0.5
    open(keys, "w").write("10 +SPACE\n14 -SPACE\n%d +F10\n" % (14 + int(last * 60) + 30))
    rec = rig.record(rig.work + "/parts.raw")
    p, _ = run_game(rig, d, ["--play", keys], {"GROTTAN_TICKLOG": rig.work + "/parts.ticks"}, seconds=last + 30)
    rec.terminate()
    rec.wait()
    if not ended_well(p, "the parts' run", rig):
        return
    r = Recording(rig.work + "/parts.raw")
    at = wake_times(rig.work + "/parts.ticks")
    # The title starts the piece at retrace 10; its first note comes
    # LEAD_SECONDS later.
    report(r.anchor(at(10) + LEAD_SECONDS) is not None, "the parts' piece is heard")
    if r.zero is None:
        return
    begin = at(10)
    # A part is measured over the whole second it plays, from its first
    # note: a part whose second holds one kick is mostly over 50 ms after
    # it, so a window opening later would weigh a few milliseconds of the
    # sound's timing against the anchor, not whether the part is heard.
    for (section, ch, program, *_), s in zip(parts, starts):
        part = r.window(begin + s, begin + s + PART_SECONDS)
        before = r.window(begin + s - 0.45, begin + s - 0.05)
        level, floor = db(r.rms(part)), db(r.rms(before))
        name = "section %d channel %d (%s)" % (section, ch + 1, "drums" if ch == 9 else "program %d" % program)
        report(level > -55 and level > floor + 10,
               "%s heard: %.1f dBFS RMS, %.1f dBFS in the gap before" % (name, level, floor))


def check_game(rig, exe, sim, src):
    d = rig.game_dir("game", exe, src)
    # A player's second game: the sections it plays were recorded the first
    # time they played through, so the tune comes from the recordings.
    tool = os.path.join(os.path.dirname(os.path.abspath(exe)), "grottan-tune")
    recorded = []
    for section in (13, 0):
        out = subprocess.run([tool, "--record", str(section)], cwd=d, env=rig.env, capture_output=True, text=True,
                             check=False)
        m = re.search(r" in (\S+\.raw) ", out.stdout)
        report(out.returncode == 0 and m is not None, "section %d recorded beforehand: %s" %
               (section, (out.stdout + out.stderr).strip()))
        if m:
            recorded.append(m.group(1))
    keys = os.path.join(rig.work, "game.keys")
    # The title for seven seconds, then the first cavern: the tune alone while
    # the miner stands, a jump with the tune, the music key, a jump, then a
    # climb up the staircase and a leap onto the left-hand ledge, whose key
    # is taken walking, well clear of the jumps; back over the top and down
    # the far side, a wait on the top letting the robot walk away, to a walk
    # into it on the floor.
    open(keys, "w").write("10 +SPACE\n14 -SPACE\n440 +ENTER\n445 -ENTER\n"
                          "f130 +SPACE\nf131 -SPACE\nf160 +H\nf161 -H\nf175 +SPACE\nf176 -SPACE\nf200 +P\n"
                          "f226 +SPACE\nf227 -SPACE\nf246 +SPACE\nf247 -SPACE\nf266 +SPACE\nf267 -SPACE\n"
                          "f280 -P +O\nf281 +SPACE\nf282 -SPACE\nf306 -O +P\nf330 -P\nf354 +P\n")
    calls = sounds(sim, d, keys, 1800)
    first = lambda op, after=0: next((r for r, o in calls if o == op and r > after), None)
    title, game, mute = first("playmod"), first("playmod", 11), first("mute")
    jump1, jump2 = first("jump"), first("jump", first("mute"))
    pick, die = first("pick", mute), first("die", mute)
    if None in (title, game, mute, jump1, jump2, pick, die):
        report(False, "the replay plays the title, the game, a jump, the music key, a key and a death: %s" % calls)
        return
    jumps_after = [r for r, o in calls if o == "jump" and jump2 <= r < pick]
    quit_at = die + 90
    with open(keys, "a") as f:
        f.write("%d +F10\n" % quit_at)
    before = set(os.listdir(d))
    rec = rig.record(rig.work + "/game.raw")
    p, _ = run_game(rig, d, ["--play", keys], {"GROTTAN_TICKLOG": rig.work + "/game.ticks"},
                    trace=rig.work + "/game.strace", seconds=quit_at / 60 + 30)
    rec.terminate()
    rec.wait()
    if not ended_well(p, "the game", rig):
        return
    r = Recording(rig.work + "/game.raw")
    at = wake_times(rig.work + "/game.ticks")
    # The title's piece has notes from its first tick: its first sound is
    # the moment the title started it.
    start = r.anchor(at(title))
    report(start is not None and start > 0.05, "the title tune is heard from its start")
    if start is None:
        return
    t = at

    tw, gw = r.window(t(title) + 0.5, t(game) - 0.2), r.window(t(game) + 0.5, t(jump1) - 0.05)
    t_rms, g_rms = db(r.rms(tw)), db(r.rms(gw))
    report(t_rms > -45, "title tune heard: %.1f dBFS RMS, peak %.1f" % (t_rms, db(r.peak(tw))))
    report(g_rms > -45, "in-game tune heard: %.1f dBFS RMS, peak %.1f" % (g_rms, db(r.peak(gw))))
    report(abs(t_rms - g_rms) <= 2, "title and in-game tunes within 2 dB RMS (%.1f dB apart)" % (t_rms - g_rms))
    # The effects reach the sink a little sooner than the tune, which the
    # recording is placed by: their windows open early.
    muted = r.window(t(mute) + 0.3, t(jump2) - 0.15)
    report(db(r.rms(muted)) < -60, "the tune after the music key is silent (%.1f dBFS)" % db(r.rms(muted)))
    tune = max(t_rms, g_rms)
    effects = [("jump", r.window(t(jump2) - 0.15, t(jumps_after[-1]) + 0.15)),
               ("key", r.window(t(pick) - 0.15, t(pick) + 0.5)),
               ("death", r.window(t(die) - 0.15, t(die) + 1.0))]
    for name, w in effects:
        pk = db(r.peak(w))
        report(pk >= tune + 6, "the %s effect peaks at %.1f dBFS, %.1f dB above the tune's RMS" % (name, pk, pk - tune))
    whole = r.window(t(title), t(quit_at))
    report(db(r.peak(whole)) <= -1, "nothing in the mix above -1 dBFS (peak %.1f dBFS)" % db(r.peak(whole)))
    mixed = r.window(t(jump1) - 0.02, t(mute))
    print("   the jump over the tune: peak %.1f dBFS" % db(r.peak(mixed)))

    new = set(os.listdir(d)) - before
    report(new <= SETTINGS, "nothing new beside the program but its settings files (%s)" % (sorted(new) or "none"))
    made = []
    for line in open(rig.work + "/game.strace"):
        m = re.search(r'^\d+\s+(\w+)\((?:AT_FDCWD, )?"([^"]*)"(.*)$', line)
        if not m:
            continue
        call, path, rest = m.groups()
        creates = call in ("creat", "mkdir", "mkdirat", "rename", "renameat", "renameat2", "link", "linkat",
                           "symlink", "symlinkat") or re.search(r"O_CREAT|O_WRONLY|O_RDWR", rest)
        if creates and "= -1" not in rest:
            made.append(path)
    # The test's own files (the tick log it asks for, the program's copy)
    # may lie under /tmp when the build does; only the program's own count.
    in_tmp = [f for f in made if (f == "/tmp" or f.startswith("/tmp/")) and not f.startswith(rig.work + "/")]
    report(not in_tmp, "nothing written in /tmp (%s)" % (in_tmp or "none"))
    here = [f[len(d) + 1:] if f.startswith(d + "/") else f for f in made]
    # A settings file is written to a temporary name beside it and renamed.
    beside = [f for f in here if not f.startswith("/") and not any(f == n or f.startswith(n + ".") for n in SETTINGS)]
    report(not beside, "no file written beside the program but the settings (%s)" % (beside or "none"))
    report("SoundFont" not in p.stderr.decode(), "a SoundFont was found")
    read = set()
    for line in open(rig.work + "/game.strace"):
        m = re.search(r'open(?:at)?\((?:AT_FDCWD, )?"([^"]*\.raw)", O_RDONLY[^)]*\) = \d+', line)
        if m:
            read.add(m.group(1))
    report(recorded and set(recorded) <= read, "the tunes were played from their recordings (%s read)" %
           (sorted(read) or "none"))
    plugin = [line for line in open(rig.work + "/game.strace")
              if "libasound_module_pcm_pulse" in line and "= -1" not in line]
    report(not plugin, "the sound goes straight to the sound server, not through ALSA's plug-in")


def check_no_server(rig, exe, sim, src):
    """A sound server named but out of reach: the ALSA driver is tried in its
    stead, finds nothing either, and the game plays on without sound."""
    d = rig.game_dir("noserver", exe, src)
    keys = os.path.join(rig.work, "noserver.keys")
    open(keys, "w").write("10 +SPACE\n14 -SPACE\n200 +ENTER\n205 -ENTER\nf40 +SPACE\nf41 -SPACE\n300 +F10\n")
    p, _ = run_game(rig, d, ["--play", keys], {"PULSE_SERVER": "unix:" + d + "/no-such-socket"}, seconds=30)
    if not ended_well(p, "with the sound server out of reach", rig):
        return
    err = [line for line in p.stderr.decode().splitlines() if line.strip()]
    report(not err, "with the sound server out of reach nothing on standard error: %s" % err)


def check_no_soundfont(rig, exe, sim, src):
    d = rig.game_dir("nofont", exe, src)
    keys = os.path.join(rig.work, "nofont.keys")
    open(keys, "w").write("10 +SPACE\n14 -SPACE\n200 +ENTER\n205 -ENTER\nf40 +SPACE\nf41 -SPACE\n")
    calls = sounds(sim, d, keys, 700)
    jump = next((r for r, o in calls if o == "jump"), None)
    if jump is None:
        report(False, "the replay without a SoundFont jumps")
        return
    with open(keys, "a") as f:
        f.write("%d +F10\n" % (jump + 60))
    rec = rig.record(rig.work + "/nofont.raw")
    p, _ = run_game(rig, d, ["--play", keys], {"GROTTAN_TICKLOG": rig.work + "/nofont.ticks",
                                               "GROTTAN_SOUNDFONT": d + "/no-such.sf2"}, seconds=30)
    rec.terminate()
    rec.wait()
    if not ended_well(p, "without a SoundFont", rig):
        return
    r = Recording(rig.work + "/nofont.raw")
    at = wake_times(rig.work + "/nofont.ticks")
    # The first sound is the jump: everything before it, the title and the
    # start of the game included, is silent.
    first = r.anchor(at(jump))
    report(first is not None, "without a SoundFont the jump sounds")
    if first is None:
        return
    j = r.window(at(jump) - 0.05, at(jump) + 1.2)
    report(db(r.peak(j)) > -40, "without a SoundFont the jump sounds (peak %.1f dBFS)" % db(r.peak(j)))
    before = r.window(at(jump) - (at(jump) - at(10)) - 0.2, at(jump) - 0.05)
    report(len(before) > 2 * RATE * (at(jump) - at(10)) * 0.9 and db(r.rms(before)) < -60,
           "without a SoundFont the title and the game are silent (%.1f dBFS over %.1f s)"
           % (db(r.rms(before)), len(before) / 2 / RATE))
    err = [line for line in p.stderr.decode().splitlines() if line.strip()]
    report(len(err) == 1 and "fluid-soundfont-gm" in err[0],
           "one line on standard error names the package: %s" % err)


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    exe, sim, root = (os.path.realpath(a) for a in sys.argv[1:])
    src = os.path.dirname(exe)
    for tool in TOOLS:
        if not shutil.which(tool):
            print("skipped: %s is not installed" % tool)
            return 77
    if not os.path.exists(os.path.join(src, "game.mid")):
        print("skipped: no game.mid beside the program")
        return 77
    os.makedirs(root, exist_ok=True)
    rig = Rig(root)
    global fails
    try:
        for check in (lambda: check_game(rig, exe, sim, src), lambda: check_no_soundfont(rig, exe, sim, src),
                      lambda: check_no_server(rig, exe, sim, src),
                      lambda: check_parts(rig, exe, src)):
            before = fails
            check()
            if rig.x_lost:
                # The X server itself went away under the program (on a busy
                # machine, never in the program's own doing so far): the run
                # is made again once on a new server, and only that one counts.
                print("note: the X server went away during that run; once more on a new one")
                fails = before
                rig.start_x()
                check()
    finally:
        rig.close()
    return 1 if fails else 0


if __name__ == "__main__":
    sys.exit(main())
