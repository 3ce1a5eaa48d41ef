// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/allegro/xfind.h"
#include <cstring>

namespace {

// Other programs' windows come and go while the tree is walked: a window
// listed a moment ago may be gone when its name is asked for. Those errors
// on the searching connection belong to the walk, which passes the window
// by; any other connection's errors go to the handler there was before.
Display *searching = nullptr;
XErrorHandler before = nullptr;

int on_walk_error(Display *d, XErrorEvent *e) {
    if (d == searching) return 0;
    return before ? before(d, e) : 0;
}

// The newest window first (the last child), no deeper than five levels.
Window walk(Display *dpy, Window w, const char *title, int depth) {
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
    for (unsigned i = n; i-- > 0 && !found;) found = walk(dpy, kids[i], title, depth + 1);
    if (kids) XFree(kids);
    return found;
}

}  // namespace

Window xw_find_titled(Display *dpy, Window w, const char *title, int depth) {
    XSync(dpy, False);   // errors of earlier requests are not the walk's
    searching = dpy;
    before = XSetErrorHandler(on_walk_error);
    const Window found = walk(dpy, w, title, depth);
    XSync(dpy, False);
    XSetErrorHandler(before);
    searching = nullptr;
    return found;
}
