// PROVISIONAL until the game lands.
#include "flow/game.h"

void DoGame() {}
