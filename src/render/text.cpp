// PROVISIONAL until rendering lands.
#include "render/render.h"

u8 INK = 7, PAPER = 0;
