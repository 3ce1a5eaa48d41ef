// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepads, read through SDL's game controller layer: the mapping turns
// whatever axes and buttons a device has into the places of a common pad, so
// a trigger is a trigger and never a stick.
#include "platform/sdl/pad_sdl.h"
#include <SDL.h>
#include <cstring>
#include <string>
#include "platform/sdl/sdl_lib.h"

namespace {
bool started = false;
std::FILE *warn_to = nullptr;
std::string mapping_path;
SDL_GameController *open_pads[PAD_MAX];
SDL_JoystickID open_ids[PAD_MAX];
int open_count = 0;
// Joysticks already warned about, so a pad plugged in again says it once.
SDL_JoystickGUID unmapped[16];
int unmapped_count = 0;

const SDL_GameControllerButton sdl_button[PADB_COUNT] = {
    SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_B, SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK, SDL_CONTROLLER_BUTTON_GUIDE, SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
};
const SDL_GameControllerAxis sdl_axis[PADA_COUNT] = {
    SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
    SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
    SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
};

int slot_of(SDL_JoystickID id) {
    for (int i = 0; i < open_count; ++i)
        if (open_ids[i] == id) return i;
    return -1;
}

void warn_unmapped(int device) {
    // A device with a mapping that SDL was told to leave alone says nothing.
    if (char *m = SDL_GameControllerMappingForDeviceIndex(device)) {
        SDL_free(m);
        return;
    }
    const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(device);
    for (int i = 0; i < unmapped_count; ++i)
        if (std::memcmp(&unmapped[i], &guid, sizeof guid) == 0) return;
    if (unmapped_count < 16) unmapped[unmapped_count++] = guid;
    if (!warn_to) return;
    char text[33];
    SDL_JoystickGetGUIDString(guid, text, sizeof text);
    const char *name = SDL_JoystickNameForIndex(device);
    std::fprintf(warn_to,
                 "grottan: the joystick \"%s\" (%s) has no controller mapping and is not used; "
                 "a mapping line for it in %s lets it play\n",
                 name ? name : "?", text, mapping_path.empty() ? "grottan-pads.cfg" : mapping_path.c_str());
}

// A device SDL lists now, taken up if it is a controller not yet open.
void take_up(int device) {
    if (!SDL_IsGameController(device)) {
        warn_unmapped(device);
        return;
    }
    if (slot_of(SDL_JoystickGetDeviceInstanceID(device)) >= 0 || open_count >= PAD_MAX) return;
    SDL_GameController *pad = SDL_GameControllerOpen(device);
    if (!pad) return;
    open_pads[open_count] = pad;
    open_ids[open_count] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
    ++open_count;
}

void let_go(SDL_JoystickID id) {
    const int i = slot_of(id);
    if (i < 0) return;
    SDL_GameControllerClose(open_pads[i]);
    --open_count;
    open_pads[i] = open_pads[open_count];
    open_ids[i] = open_ids[open_count];
}

// The player's mappings: SDL's own line format, '#' comments and blank lines
// allowed. A line for another system is passed over; a line without a
// platform counts here (SDL's file reader would drop it).
void load_mappings(const char *path) {
    std::FILE *fp = path ? std::fopen(path, "rb") : nullptr;
    if (!fp) return;
    char buf[4096];
    int lineno = 0;
    while (std::fgets(buf, sizeof buf, fp)) {
        ++lineno;
        std::string line = buf;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        line.erase(0, first);
        const size_t at = line.find("platform:");
        if (at != std::string::npos) {
            const std::string platform = line.substr(at + 9, line.find(',', at) - at - 9);
            if (SDL_strcasecmp(platform.c_str(), SDL_GetPlatform()) != 0) continue;
        }
        if (SDL_GameControllerAddMapping(line.c_str()) < 0 && warn_to)
            std::fprintf(warn_to, "%s:%d: %s (line ignored)\n", path, lineno, SDL_GetError());
    }
    std::fclose(fp);
}
}  // namespace

bool sdlpad_init(const char *mapping_file, std::FILE *warn) {
    sdlpad_shutdown();
    warn_to = warn;
    mapping_path = mapping_file ? mapping_file : "";
    // SIGINT and SIGTERM stay the game's own; and a pad is heard whatever
    // window has the focus (the game itself decides what it hears then).
    std::string why;
    if (!sdl_lib_load(&why)) {
        if (warn) std::fprintf(warn, "grottan: the gamepads cannot be read: %s\n", why.c_str());
        return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
    started = true;
    // SDL has read SDL_GAMECONTROLLERCONFIG already, and a mapping from it
    // stays in force over the file's.
    load_mappings(mapping_file);
    for (int d = 0; d < SDL_NumJoysticks(); ++d) take_up(d);
    return true;
}

void sdlpad_shutdown() {
    while (open_count > 0) let_go(open_ids[0]);
    unmapped_count = 0;
    if (started) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        SDL_Quit();
    }
    started = false;
}

int sdlpad_read(PadState *out, int max) {
    if (!started) return 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_CONTROLLERDEVICEADDED) take_up(e.cdevice.which);
        else if (e.type == SDL_JOYDEVICEADDED && !SDL_IsGameController(e.jdevice.which)) warn_unmapped(e.jdevice.which);
        else if (e.type == SDL_CONTROLLERDEVICEREMOVED) let_go(e.cdevice.which);
    }
    int n = 0;
    for (int i = 0; i < open_count && n < max; ++i) {
        SDL_GameController *pad = open_pads[i];
        if (!SDL_GameControllerGetAttached(pad)) continue;
        PadState &s = out[n++];
        for (int b = 0; b < PADB_COUNT; ++b) s.button[b] = SDL_GameControllerGetButton(pad, sdl_button[b]) != 0;
        for (int a = 0; a < PADA_COUNT; ++a) s.axis[a] = SDL_GameControllerGetAxis(pad, sdl_axis[a]);
    }
    return n;
}

int sdlpad_count() { return open_count; }
