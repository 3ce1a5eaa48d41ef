// SPDX-License-Identifier: GPL-3.0-or-later
// Looking for pads without SDL: the device nodes SDL would read are
// /dev/input/event* with joystick capabilities (the classic js* nodes stand
// for the same devices) and, for the pads it drives itself, /dev/hidraw*.
// One that can be opened starts SDL; inotify on /dev and /dev/input says
// when a node appears or its permissions change (udev grants access to a
// pad just after it is plugged in).
#include "platform/sdl/pad_watch.h"
#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cstring>
#include <string>
#include "platform/sdl/pad_sdl.h"
#include "platform/sdl/sdl_lib.h"

namespace {
bool started = false;     // sdlpad_init has been called (and the watch ended)
bool pads_on = false;     // ... and SDL's layer runs
int watch_fd = -1;
int input_watch = -1;
std::string dev_dir, mapping_path;
bool has_mapping = false;
std::FILE *warn_to = nullptr;

bool bit(const unsigned char *bits, int n) { return (bits[n / 8] >> (n % 8) & 1) != 0; }

bool any_bit(const unsigned char *bits, int from, int to) {
    for (int n = from; n <= to; ++n)
        if (bit(bits, n)) return true;
    return false;
}

bool starts(const char *name, const char *prefix) { return std::strncmp(name, prefix, std::strlen(prefix)) == 0; }

bool event_node_is_pad(const std::string &path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    unsigned char ev[EV_MAX / 8 + 1] = {}, key[KEY_MAX / 8 + 1] = {}, abs[ABS_MAX / 8 + 1] = {};
    const bool read = ioctl(fd, EVIOCGBIT(0, sizeof ev), ev) >= 0 &&
                      ioctl(fd, EVIOCGBIT(EV_KEY, sizeof key), key) >= 0 &&
                      ioctl(fd, EVIOCGBIT(EV_ABS, sizeof abs), abs) >= 0;
    close(fd);
    return read && padwatch_pad_like(ev, key, abs);
}

// Whether a node of this name may be a pad SDL can open.
bool node_is_pad(const std::string &dir, const char *name) {
    const std::string path = dir + "/" + name;
    if (starts(name, "event")) return event_node_is_pad(path);
    if (starts(name, "js") || starts(name, "hidraw")) return access(path.c_str(), R_OK) == 0;
    return false;
}

bool dir_has_pad(const std::string &dir) {
    DIR *d = opendir(dir.c_str());
    if (!d) return false;
    bool found = false;
    while (const dirent *e = readdir(d))
        if (node_is_pad(dir, e->d_name)) {
            found = true;
            break;
        }
    closedir(d);
    return found;
}

bool any_pad() { return dir_has_pad(dev_dir + "/input") || dir_has_pad(dev_dir); }

void start_pads() {
    if (watch_fd >= 0) close(watch_fd);
    watch_fd = input_watch = -1;
    started = true;
    pads_on = sdlpad_init(has_mapping ? mapping_path.c_str() : nullptr, warn_to);
}

const uint32_t WATCHED = IN_CREATE | IN_ATTRIB | IN_MOVED_TO;

// Whether anything that may be a pad has changed since the last look.
bool nodes_changed() {
    bool changed = false;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        const ssize_t n = read(watch_fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buf + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & IN_Q_OVERFLOW) changed = true;
            if (!e->len) continue;
            if (e->wd != input_watch && std::strcmp(e->name, "input") == 0 && input_watch < 0) {
                input_watch = inotify_add_watch(watch_fd, (dev_dir + "/input").c_str(), WATCHED);
                changed = true;   // its first nodes may be there before the watch
            }
            if (starts(e->name, "event") || starts(e->name, "js") || starts(e->name, "hidraw")) changed = true;
        }
    }
    return changed;
}
}  // namespace

bool padwatch_pad_like(const unsigned char *ev, const unsigned char *key, const unsigned char *abs) {
    const bool keys = bit(ev, EV_KEY), axes = bit(ev, EV_ABS);
    // Joystick and gamepad buttons, a D-pad's buttons, the many buttons of
    // arcade sticks and wheels.
    if (keys && (any_bit(key, BTN_JOYSTICK, BTN_THUMBR) || any_bit(key, BTN_DPAD_UP, BTN_DPAD_RIGHT) ||
                 any_bit(key, BTN_TRIGGER_HAPPY1, BTN_TRIGGER_HAPPY40)))
        return true;
    if (!axes) return false;
    // Pedals, throttles and wheels; a hat alone.
    if (bit(abs, ABS_THROTTLE) || bit(abs, ABS_RUDDER) || bit(abs, ABS_WHEEL) || bit(abs, ABS_GAS) ||
        bit(abs, ABS_BRAKE) || bit(abs, ABS_HAT0X))
        return true;
    // Two absolute axes on a device that is no touchpad, tablet, touch
    // screen or mouse: SDL takes it for a joystick.
    if (!bit(abs, ABS_X) || !bit(abs, ABS_Y)) return false;
    return !(keys && (bit(key, BTN_TOUCH) || bit(key, BTN_TOOL_FINGER) || bit(key, BTN_TOOL_PEN) ||
                      bit(key, BTN_STYLUS) || bit(key, BTN_MOUSE)));
}

void padwatch_init(const char *mapping_file, std::FILE *warn, const char *dev) {
    padwatch_shutdown();
    has_mapping = mapping_file != nullptr;
    mapping_path = has_mapping ? mapping_file : "";
    warn_to = warn;
    dev_dir = dev;
    // SDL brought by another library costs nothing more, and may bring
    // pads of its own.
    if (sdl_lib_loaded()) {
        start_pads();
        return;
    }
    // The watch first, so that a pad plugged in during the look is not lost.
    watch_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch_fd < 0 || inotify_add_watch(watch_fd, dev_dir.c_str(), WATCHED) < 0) {
        start_pads();   // nothing to watch with: SDL looks for itself
        return;
    }
    input_watch = inotify_add_watch(watch_fd, (dev_dir + "/input").c_str(), WATCHED);
    if (any_pad()) start_pads();
}

void padwatch_shutdown() {
    if (watch_fd >= 0) close(watch_fd);
    watch_fd = input_watch = -1;
    if (started) sdlpad_shutdown();
    started = pads_on = false;
}

int padwatch_read(PadState *out, int max) {
    if (!started && watch_fd >= 0 && nodes_changed() && any_pad()) start_pads();
    return pads_on ? sdlpad_read(out, max) : 0;
}

bool padwatch_started() { return started; }
