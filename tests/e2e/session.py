# SPDX-License-Identifier: GPL-3.0-or-later
"""One end-to-end session: a private X server (and, for the sound checks, a
private PulseAudio with a null sink), the game run from a scratch copy of
the build directory, keys sent with xdotool, window dumps with xwd.

With wayland=True the game runs on a Wayland desktop instead: Weston's X11
back end draws into the private X server (the "outer" one, which holds the
keyboard and the screen the player sees), and the game is a client of
Weston's Xwayland; keys go in through the outer server's keyboard.

Every process the session starts is remembered by its id and stopped by
that id when the session ends, also when a check failed."""
import ctypes
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

import images

SCREEN_W, SCREEN_H = 320, 240

# The files a player's copy of the game holds, as the build lays them out.
GAME_FILES = ["grottan", "set0.lev", "pick.wav", "jump.wav", "die.wav", "game.mid"]
GAME_DIRS = ["gfxdata"]

# The game takes one key snapshot per retrace (60 a second); a key held for
# 150 ms is seen by several of them, and so by at least one pass of a mode
# that waits three retraces a frame, with room for a busy machine.
KEY_HOLD = 0.15


class CheckFailed(AssertionError):
    pass


def wait_for(what, condition, timeout, interval=0.02):
    """Polls condition() until it returns something true; returns it, or
    fails naming `what` after `timeout` seconds."""
    end = time.monotonic() + timeout
    while True:
        got = condition()
        if got:
            return got
        if time.monotonic() > end:
            raise CheckFailed("timed out after %.1f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def need_tools(*names):
    missing = [n for n in names if shutil.which(n) is None]
    if missing:
        raise CheckFailed("missing programs: %s (scripts/install-deps.sh installs them)"
                          % " ".join(missing))


class Game:
    """A started grottan: its process, its output files and its copy."""

    def __init__(self, proc, directory, out_path, err_path, started):
        self.proc, self.dir = proc, directory
        self.out_path, self.err_path = out_path, err_path
        self.started = started
        self.window = None

    def stdout(self):
        with open(self.out_path, "rb") as f:
            return f.read().decode("latin-1")

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read().decode("latin-1")

    def settings(self):
        path = os.path.join(self.dir, "gr-conf.cfg")
        if not os.path.exists(path):
            return None
        with open(path, "rb") as f:
            return f.read()


class Session:
    def __init__(self, build_dir, artifacts, sound=False, wayland=False, screen="1024x768x24"):
        self.build = build_dir
        self.screen = screen
        self.artifacts = artifacts
        os.makedirs(artifacts, exist_ok=True)
        self.tmp = tempfile.mkdtemp(prefix="grottan-e2e-")
        self.procs = []          # (name, Popen) of everything started, in order
        self.display = None
        self.pulse_socket = None
        self.home = os.path.join(self.tmp, "home")
        os.makedirs(self.home)
        self.copies = 0
        self.outer_display = None   # Weston's own X server, when there is one
        self.held = {}              # key -> how it was pressed ("xtest" or a window id)
        try:
            self._start_x()
            if wayland:
                self._start_weston()
            if sound:
                self._start_pulse()
        except BaseException:
            self.close()
            raise

    # --- the session's own servers ------------------------------------------

    def _spawn(self, name, argv, **kw):
        p = subprocess.Popen(argv, **kw)
        self.procs.append((name, p))
        return p

    def _start_x(self):
        need_tools("Xvfb", "xdotool", "xwd")
        rfd, wfd = os.pipe()
        log = open(os.path.join(self.tmp, "xvfb.log"), "wb")
        # -displayfd: the server picks a free display and writes its number.
        p = self._spawn("Xvfb", ["Xvfb", "-displayfd", str(wfd), "-screen", "0", self.screen,
                                 "-nolisten", "tcp", "-noreset"],
                        pass_fds=(wfd,), stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        os.close(wfd)
        got = b""
        end = time.monotonic() + 15
        while not got.endswith(b"\n"):
            if time.monotonic() > end or p.poll() is not None:
                os.close(rfd)
                raise CheckFailed("Xvfb did not start (see %s)" % log.name)
            chunk = os.read(rfd, 16)
            if not chunk:
                break
            got += chunk
        os.close(rfd)
        if not got.strip().isdigit():
            raise CheckFailed("Xvfb gave no display number (see %s)" % log.name)
        self.display = ":" + got.strip().decode()

    def _start_weston(self):
        need_tools("weston", "Xwayland", "xdpyinfo")
        self.outer_display = self.display
        run = os.path.join(self.tmp, "wayland")
        os.makedirs(run, mode=0o700)
        log = os.path.join(self.tmp, "weston.log")
        env = self._env()
        env["XDG_RUNTIME_DIR"] = run
        self._spawn("weston", ["weston", "--backend=x11-backend.so", "--xwayland", "--use-pixman",
                               "--width=1024", "--height=768", "--socket=grottan-e2e",
                               "--log=" + log],
                    env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                    stdin=subprocess.DEVNULL)

        def xwayland_display():
            try:
                with open(log) as f:
                    m = re.search(r"xserver listening on display (:\d+)", f.read())
            except OSError:
                return None
            return m.group(1) if m else None
        self.display = wait_for("Weston's Xwayland (see %s)" % log, xwayland_display, 15, 0.05)
        # The first client starts Xwayland; it answers once it is up.
        wait_for("Xwayland to answer",
                 lambda: subprocess.run(["xdpyinfo"], env=self._env(), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL).returncode == 0, 15, 0.1)
        # The outer server sends keys to the window under its pointer:
        # Weston's, in the middle of which the pointer is put.
        self._xdotool("mousemove", "512", "384", display=self.outer_display)

    def _start_pulse(self):
        need_tools("pulseaudio", "parec", "pactl")
        run = os.path.join(self.tmp, "pulse")
        os.makedirs(run)
        self.pulse_socket = os.path.join(run, "native")
        env = self._env()
        log = open(os.path.join(self.tmp, "pulse.log"), "wb")
        self._spawn("pulseaudio",
                    ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n",
                     "--use-pid-file=no", "--log-target=stderr",
                     "--load=module-null-sink sink_name=e2e",
                     "--load=module-native-protocol-unix socket=%s auth-anonymous=1"
                     % self.pulse_socket],
                    env=env, stdout=log, stderr=log, stdin=subprocess.DEVNULL)
        wait_for("PulseAudio to answer",
                 lambda: subprocess.run(["pactl", "info"], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL).returncode == 0,
                 15, 0.05)
        # The game plays to the server itself; where it falls back on ALSA,
        # ALSA plays into the null sink through the pulse plug-in: the
        # child's HOME holds this .asoundrc.
        with open(os.path.join(self.home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type pulse }\nctl.!default { type pulse }\n")

    def _env(self, display=True, which=None):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "PULSE_SERVER", "XAUTHORITY", "WAYLAND_DISPLAY")}
        env["HOME"] = self.home
        env["XDG_CACHE_HOME"] = os.path.join(self.home, ".cache")
        env["XDG_CONFIG_HOME"] = os.path.join(self.home, ".config")
        env["XDG_RUNTIME_DIR"] = os.path.join(self.tmp, "pulse") if self.pulse_socket else self.tmp
        env["PULSE_RUNTIME_PATH"] = env["XDG_RUNTIME_DIR"]
        if self.pulse_socket:
            env["PULSE_SERVER"] = "unix:" + self.pulse_socket
        if display and (which or self.display):
            env["DISPLAY"] = which or self.display
        return env

    def close(self):
        """Stops everything this session started, newest first, by id."""
        self.release_all()
        for name, p in reversed(self.procs):
            if p.poll() is None:
                p.send_signal(signal.SIGTERM)
                try:
                    p.wait(3)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait(3)
        self.procs = []
        shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    # --- the game -----------------------------------------------------------

    def game_copy(self, leave_out=()):
        """A fresh scratch copy of the built game, without the files named."""
        self.copies += 1
        d = os.path.join(self.tmp, "game%d" % self.copies)
        os.makedirs(d)
        for f in GAME_FILES:
            if f not in leave_out:
                shutil.copy2(os.path.join(self.build, f), d)
        for sub in GAME_DIRS:
            shutil.copytree(os.path.join(self.build, sub), os.path.join(d, sub))
        for f in leave_out:
            path = os.path.join(d, f)
            if os.path.exists(path):
                os.remove(path)
        return d

    def start_game(self, directory, args=(), display=True, env=None):
        out = os.path.join(directory, "stdout.txt")
        err = os.path.join(directory, "stderr.txt")
        started = time.monotonic()
        e = self._env(display)
        e.update(env or {})
        p = self._spawn("grottan", [os.path.join(directory, "grottan")] + list(args),
                        env=e, stdout=open(out, "wb"), stderr=open(err, "wb"),
                        stdin=subprocess.DEVNULL, cwd=self.tmp)
        return Game(p, directory, out, err, started)

    def windows(self):
        r = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Grottan$"],
                           env=self._env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        return [int(w) for w in r.stdout.split()]

    def wait_window(self, game, timeout):
        """The game's window id once it is mapped; fails after timeout s from
        the start of the program."""
        def look():
            if game.proc.poll() is not None:
                raise CheckFailed("the game ended with status %s before its window appeared;"
                                  " stderr: %r" % (game.proc.returncode, game.stderr()))
            w = self.windows()
            return w[0] if w else None
        left = timeout - (time.monotonic() - game.started)
        game.window = wait_for("the window", look, max(left, 0.0), 0.01)
        game.window_after = time.monotonic() - game.started
        return game.window

    def wait_exit(self, game, timeout=10):
        try:
            return game.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise CheckFailed("the game did not end within %d s" % timeout)

    # --- keys ---------------------------------------------------------------

    def _xdotool(self, *args, check=True, display=None):
        subprocess.run(["xdotool"] + list(args), env=self._env(which=display), check=check,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def _focused(self):
        r = subprocess.run(["xdotool", "getwindowfocus", "-f"], env=self._env(),
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        out = r.stdout.strip()
        return int(out) if out.isdigit() else None

    # xdotool sends a key to a window through the XTEST extension, as the
    # keyboard would, when that window has the focus, and as an event sent to
    # the window otherwise. Each key is let go the way it was pressed: an
    # XTEST press let go by an event to a window (gone after F10, made anew
    # after F11) would stay held on the server for the next program.
    def key_down(self, game, *keys):
        for key in keys:
            if self.outer_display:
                self._xdotool("keydown", key, display=self.outer_display)
                self.held[key] = "outer"
            elif self._focused() == game.window:
                self._xdotool("keydown", key)
                self.held[key] = "xtest"
            else:
                self._xdotool("keydown", "--window", str(game.window), key)
                self.held[key] = game.window

    def key_up(self, game, *keys):
        for key in keys:
            self._release(key, self.held.pop(key, game.window))

    def _release(self, key, how):
        # The window may be gone by now: F10 quits while it is still held.
        if how == "outer":
            self._xdotool("keyup", key, check=False, display=self.outer_display)
        elif how == "xtest":
            self._xdotool("keyup", key, check=False)
        else:
            self._xdotool("keyup", "--window", str(how), key, check=False)

    def release_all(self):
        """Lets go of every key still held, the way it was pressed."""
        for key, how in list(self.held.items()):
            self._release(key, how)
        self.held = {}

    def tap(self, game, *keys, hold=KEY_HOLD):
        """Presses the keys in order, holds them, lets them go in the
        opposite order."""
        self.key_down(game, *keys)
        time.sleep(hold)
        self.key_up(game, *reversed(keys))

    def close_button(self, game):
        """What a window manager does when the close button is clicked: a
        WM_DELETE_WINDOW message to the window (ICCCM). Sent through Xlib
        directly, since without a window manager nobody turns wmctrl's or
        xdotool's requests into it."""
        x = ctypes.CDLL("libX11.so.6")
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XInternAtom.restype = ctypes.c_ulong
        x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                 ctypes.c_void_p]
        x.XFlush.argtypes = [ctypes.c_void_p]
        x.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

        class XEvent(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        d = x.XOpenDisplay(self.display.encode())
        if not d:
            raise CheckFailed("could not open display %s" % self.display)
        try:
            ev = XEvent()
            ev.xclient.type = 33   # ClientMessage
            ev.xclient.display = d
            ev.xclient.window = game.window
            ev.xclient.message_type = x.XInternAtom(d, b"WM_PROTOCOLS", 0)
            ev.xclient.format = 32
            ev.xclient.l[0] = x.XInternAtom(d, b"WM_DELETE_WINDOW", 0)
            ev.xclient.l[1] = 0    # CurrentTime
            if not x.XSendEvent(d, game.window, 0, 0, ctypes.byref(ev)):
                raise CheckFailed("XSendEvent refused the close request")
            x.XFlush(d)
        finally:
            x.XCloseDisplay(d)

    # --- pictures -----------------------------------------------------------

    def shot(self, game):
        """The window as the player sees it, the magnification undone: a
        320 x 240 picture. Fails if the window is not a whole-factor
        magnification of 320 x 240 or a block is not of one colour."""
        r = subprocess.run(["xwd", "-id", str(game.window), "-silent"], env=self._env(),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise CheckFailed("xwd failed: %s" % r.stderr.decode(errors="replace").strip())
        big = images.read_xwd(r.stdout)
        k = big.width // SCREEN_W
        if k < 1 or big.width != SCREEN_W * k or big.height != SCREEN_H * k:
            raise CheckFailed("window of %dx%d is no whole magnification of %dx%d"
                              % (big.width, big.height, SCREEN_W, SCREEN_H))
        pic, mixed = images.unmagnify(big, k, SCREEN_W, SCREEN_H)
        if mixed:
            self.save("bad-magnification.png", big)
            raise CheckFailed("%d blocks of the %dx magnified window are not one colour" % (mixed, k))
        game.factor = k
        return pic

    def screen_shot(self):
        """The whole screen as it is shown, at its own size: on a Wayland
        desktop, the outer server's, where Weston draws."""
        r = subprocess.run(["xwd", "-root", "-silent"], env=self._env(which=self.outer_display),
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if r.returncode != 0:
            raise CheckFailed("xwd failed: %s" % r.stderr.decode(errors="replace").strip())
        return images.read_xwd(r.stdout)

    def cover(self, seconds):
        """Another program's window over the top left of the screen for a
        moment, then gone: what lay under it must be drawn again."""
        need_tools("xmessage")
        p = subprocess.Popen(["xmessage", "-geometry", "700x500+0+0", "covering the game"],
                             env=self._env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            time.sleep(seconds)
        finally:
            p.terminate()
            p.wait(3)

    def save(self, name, pic):
        path = os.path.join(self.artifacts, name)
        images.write_png(path, pic)
        return path

    # --- sound --------------------------------------------------------------

    def record(self, seconds):
        """Mono 16-bit samples at 22050 Hz from the null sink's monitor."""
        p = self._spawn("parec", ["parec", "-d", "e2e.monitor", "--raw", "--format=s16le",
                                  "--channels=1", "--rate=22050"],
                        env=self._env(), stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        time.sleep(seconds)
        p.send_signal(signal.SIGTERM)
        data, _ = p.communicate(5)
        return data
