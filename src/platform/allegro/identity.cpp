// SPDX-License-Identifier: GPL-3.0-or-later
// The window's name, class and icon, so the desktop shows it as Grottan and
// ties it to grottan.desktop (StartupWMClass=Grottan) instead of "allegro";
// and the library's configuration kept out of the program's directory.
#include <allegro.h>
#include "platform/allegro/allegro_backend.h"

extern "C" {
// The XPM the X driver makes the window's icon when it creates the window
// in allegro_init; the library's own points at Allegro's logo. The miner's
// is drawn by the build (tools/icon) into icons/window_icon.c.
extern void *allegro_icon;
extern const char **grottan_window_icon;
// Allegro's X driver: WM_CLASS (instance, class) of the window it creates
// in allegro_init, so asked for before; exported and declared in xalleg.h,
// whose Xlib names clash with allegro.h's.
void xwin_set_window_name(const char *name, const char *group);
}

void al_identity_before_init() {
    allegro_icon = static_cast<void *>(grottan_window_icon);
    xwin_set_window_name("grottan", "Grottan");
}

void al_identity_icon(const char *search_title) { al_desk_set_icon(search_title, grottan_window_icon); }

void al_identity_after_init() {
    set_window_title("Grottan");
    // What the program tells the library (the sound set-up does) stays in
    // memory: Allegro would write it to an allegro.cfg beside the program,
    // where an installed game writes nothing.
    set_config_data("", 0);
}
