// SPDX-License-Identifier: GPL-3.0-or-later
// A window found by its title on a connection of the back end's own
// (xfind.cpp): the window manager's frames put the one asked for a few
// levels below the root.
#pragma once
#include <X11/Xlib.h>

Window xw_find_titled(Display *dpy, Window w, const char *title, int depth = 0);
