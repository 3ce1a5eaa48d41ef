// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop tells a window: the monitor it is on (RandR), the work
// area its panels leave (_NET_WORKAREA), and full screen asked of the window
// manager (_NET_WM_STATE_FULLSCREEN) instead of taken with an
// override-redirect window and grabs, which a Wayland compositor's X server
// never gives the keyboard.
//
// A connection of its own, opened when first needed; kept apart from the
// files that include <allegro.h>, whose names clash with Xlib's.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <cstdio>
#include <cstring>
#include <vector>
#include "platform/allegro/allegro_backend.h"
#include "platform/allegro/xfind.h"

extern "C" void _xwin_flush_buffers(void);   // Allegro's connection, sent

namespace {
Display *dpy = nullptr;

bool connect() {
    if (!dpy) dpy = XOpenDisplay(nullptr);
    return dpy != nullptr;
}

Window window_titled(const char *title) {
    if (!connect()) return 0;
    _xwin_flush_buffers();   // the title just given is on the server
    XSync(dpy, False);
    return xw_find_titled(dpy, DefaultRootWindow(dpy), title);
}

// Long property of the root window, or nullptr; XFree the result.
long *root_longs(const char *name, unsigned long *count) {
    Atom a = XInternAtom(dpy, name, True), type;
    if (a == None) return nullptr;
    int format;
    unsigned long after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), a, 0, 1024, False, XA_CARDINAL, &type, &format, count,
                           &after, &data) != Success || !data)
        return nullptr;
    if (format != 32 || *count == 0) {
        XFree(data);
        return nullptr;
    }
    return reinterpret_cast<long *>(data);
}

// A window manager that follows the desktop conventions is running.
bool has_manager() {
    unsigned long n = 0;
    Atom a = XInternAtom(dpy, "_NET_SUPPORTING_WM_CHECK", True), type;
    if (a == None) return false;
    int format;
    unsigned long after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, DefaultRootWindow(dpy), a, 0, 1, False, XA_WINDOW, &type, &format, &n, &after,
                           &data) != Success || !data)
        return false;
    XFree(data);
    return n == 1;
}
}  // namespace

bool al_desk_monitor(const char *title, int *x, int *y, int *w, int *h) {
    if (!connect()) return false;
    const Window root = DefaultRootWindow(dpy);
    // Where the window's middle is; the screen's middle when it is not found.
    int cx = DisplayWidth(dpy, DefaultScreen(dpy)) / 2, cy = DisplayHeight(dpy, DefaultScreen(dpy)) / 2;
    if (Window win = title ? window_titled(title) : 0) {
        XWindowAttributes a;
        Window child;
        int rx, ry;
        if (XGetWindowAttributes(dpy, win, &a) && XTranslateCoordinates(dpy, win, root, 0, 0, &rx, &ry, &child)) {
            cx = rx + a.width / 2;
            cy = ry + a.height / 2;
        }
    }
    *x = 0;
    *y = 0;
    *w = DisplayWidth(dpy, DefaultScreen(dpy));
    *h = DisplayHeight(dpy, DefaultScreen(dpy));
    int ev, err, n = 0;
    if (!XRRQueryExtension(dpy, &ev, &err)) return true;
    int major = 0, minor = 0;
    if (!XRRQueryVersion(dpy, &major, &minor) || major * 100 + minor < 105) return true;
    XRRMonitorInfo *m = XRRGetMonitors(dpy, root, True, &n);
    if (!m) return true;
    // The monitor that holds the middle (the smallest, where monitors
    // overlap); else the one nearest to it.
    int best = -1;
    long best_distance = 0, best_area = 0;
    for (int i = 0; i < n; ++i) {
        if (m[i].width <= 0 || m[i].height <= 0) continue;
        const long dx = cx < m[i].x ? m[i].x - cx : cx >= m[i].x + m[i].width ? cx - (m[i].x + m[i].width - 1) : 0;
        const long dy = cy < m[i].y ? m[i].y - cy : cy >= m[i].y + m[i].height ? cy - (m[i].y + m[i].height - 1) : 0;
        const long d = dx * dx + dy * dy, area = static_cast<long>(m[i].width) * m[i].height;
        if (best < 0 || d < best_distance || (d == best_distance && area < best_area)) {
            best = i;
            best_distance = d;
            best_area = area;
        }
    }
    if (best >= 0) {
        *x = m[best].x;
        *y = m[best].y;
        *w = m[best].width;
        *h = m[best].height;
    }
    XRRFreeMonitors(m);
    return true;
}

bool al_desk_work_area(int *w, int *h) {
    if (!connect()) return false;
    unsigned long n = 0, nd = 0;
    long *area = root_longs("_NET_WORKAREA", &n);
    if (!area) return false;
    long *desk = root_longs("_NET_CURRENT_DESKTOP", &nd);
    unsigned long i = desk ? static_cast<unsigned long>(desk[0]) : 0;
    if (desk) XFree(desk);
    if (4 * i + 3 >= n) i = 0;
    const bool ok = n >= 4 && area[4 * i + 2] > 0 && area[4 * i + 3] > 0;
    if (ok) {
        *w = static_cast<int>(area[4 * i + 2]);
        *h = static_cast<int>(area[4 * i + 3]);
    }
    XFree(area);
    return ok;
}

bool al_desk_fullscreen(const char *title, bool on, int x, int y) {
    const Window win = window_titled(title);
    if (!win) return false;
    const Window root = DefaultRootWindow(dpy);
    if (!has_manager()) {
        // Nobody to ask: the window covers the monitor by itself.
        if (on) XMoveWindow(dpy, win, x, y);
        XSync(dpy, False);
        return true;
    }
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = win;
    e.xclient.message_type = XInternAtom(dpy, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = on ? 1 : 0;   // _NET_WM_STATE_ADD / _REMOVE
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(dpy, "_NET_WM_STATE_FULLSCREEN", False));
    e.xclient.data.l[2] = 0;
    e.xclient.data.l[3] = 1;            // asked for by an application
    XSendEvent(dpy, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(dpy, False);
    return true;
}

// _NET_WM_ICON, which docks and task bars read before the WM_HINTS icon:
// the same picture, from the XPM the build made (one character a pixel).
bool al_desk_set_icon(const char *title, const char *const *xpm) {
    const Window win = window_titled(title);
    int w = 0, h = 0, colours = 0, chars = 0;
    if (!win || !xpm || std::sscanf(xpm[0], "%d %d %d %d", &w, &h, &colours, &chars) != 4 || chars != 1 ||
        w <= 0 || h <= 0 || w > 256 || h > 256)
        return false;
    unsigned long argb_of[256] = {};
    for (int i = 1; i <= colours; ++i) {
        const unsigned char code = static_cast<unsigned char>(xpm[i][0]);
        unsigned rgb = 0;
        if (std::sscanf(xpm[i] + 1, " c #%6x", &rgb) == 1) argb_of[code] = 0xff000000ul | rgb;
    }
    // Width, height, then the pixels, each in a long (CARDINAL of format 32).
    std::vector<unsigned long> data;
    data.reserve(2 + static_cast<size_t>(w) * h);
    data.push_back(static_cast<unsigned long>(w));
    data.push_back(static_cast<unsigned long>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) data.push_back(argb_of[static_cast<unsigned char>(xpm[1 + colours + y][x])]);
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(data.data()), static_cast<int>(data.size()));
    XSync(dpy, False);
    return true;
}

void al_desk_close() {
    if (dpy) XCloseDisplay(dpy);
    dpy = nullptr;
}
