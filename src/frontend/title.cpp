// PROVISIONAL until the front end lands.
#include "frontend/frontend.h"
#include "platform/gr.h"

void Titles() { gr_gfx_flush(); }
