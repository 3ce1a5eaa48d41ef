// PROVISIONAL until the front end lands.
#include "frontend/frontend.h"

void DoDemo() {}
