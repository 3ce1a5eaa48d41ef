// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/allegro/xfind.h"
#include <cstring>

// The newest window first (the last child), no deeper than five levels.
Window xw_find_titled(Display *dpy, Window w, const char *title, int depth) {
    char *name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        const bool match = std::strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    if (depth > 4) return 0;
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned i = n; i-- > 0 && !found;) found = xw_find_titled(dpy, kids[i], title, depth + 1);
    if (kids) XFree(kids);
    return found;
}
