// SPDX-License-Identifier: GPL-3.0-or-later
// Whether there is anything to play sound on. The sound set-up loads the
// whole ALSA and PulseAudio chain (some 3 MB) even when it finds no device
// at the end, so without a sound server or a sound card it is not started.
#include <cstdlib>
#include <glob.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/allegro/allegro_backend.h"

namespace {
bool is_socket(const std::string &path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

bool any_match(const char *pattern) {
    glob_t g;
    const bool found = glob(pattern, 0, nullptr, &g) == 0 && g.gl_pathc > 0;
    globfree(&g);
    return found;
}
}  // namespace

bool al_sound_device_present() {
    // A sound server named outright, or the usual sockets of PulseAudio
    // (PipeWire's stand-in uses the same) and of JACK.
    const char *server = std::getenv("PULSE_SERVER");
    if (server && *server) return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string run = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
    if (is_socket(run + "/pulse/native") || is_socket("/var/run/pulse/native")) return true;
    if (any_match((run + "/jack*").c_str()) || any_match("/dev/shm/jack*")) return true;
    // A sound card the library can open itself.
    return any_match("/dev/snd/pcmC*p");
}
