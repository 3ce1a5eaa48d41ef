// PROVISIONAL: the music clock (tune sections, position, sounding notes).
#include "platform/gr.h"

int gr_snd_sounding(u8 *, int) { return 0; }
