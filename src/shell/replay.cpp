// PROVISIONAL: recording and playback of key states.
#include "platform/backend.h"

void gr_after_key_sample() {}
