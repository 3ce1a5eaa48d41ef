// SPDX-License-Identifier: GPL-3.0-or-later
// Is there an X display to open? Asked before Allegro starts, since
// allegro_init and install_timer can crash without one. Kept apart from the
// files that include <allegro.h>, whose names clash with Xlib's.
#include <X11/Xlib.h>
#include "platform/allegro/allegro_backend.h"

bool al_display_available() {
    Display *d = XOpenDisplay(nullptr);
    if (!d) return false;
    XCloseDisplay(d);
    return true;
}
