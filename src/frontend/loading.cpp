// PROVISIONAL until the front end lands: waits for any key, then the title.
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"

u8 LOADp = 0;

void DoLoading() {
    do {
        gr_gfx_flush();
        gr_keyb_update();
    } while (!gr_keyb_pressed(255) && !gr_sys_quit_requested());
    MODE = 0;
}
