// SPDX-License-Identifier: GPL-3.0-or-later
// The SDL functions the pads call, each forwarded to the library once
// sdl_lib_load has loaded it (lazy_lib.h).
#include "platform/sdl/sdl_lib.h"
#include <SDL.h>
#include "platform/lazy_lib.h"

// Keeps one table of SDL functions and expands it twice: into the forwarding definitions the pad
// code calls, and into the list of names sdl_lib_load checks after opening the library. A row
// gives return type, name, parameters and the bare arguments to pass on. Loading must have
// succeeded before the pads call SDL, which is why sdlpad_init loads first. A further SDL function
// for the pads needs a row here, which brings it into both the forwarding and the check.
#define SDL_FUNCTIONS(X)                                                                                       \
    X(SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value))                             \
    X(int, SDL_InitSubSystem, (Uint32 flags), (flags))                                                         \
    X(void, SDL_QuitSubSystem, (Uint32 flags), (flags))                                                        \
    X(void, SDL_Quit, (void), ())                                                                              \
    X(const char *, SDL_GetError, (void), ())                                                                  \
    X(const char *, SDL_GetPlatform, (void), ())                                                               \
    X(int, SDL_strcasecmp, (const char *a, const char *b), (a, b))                                             \
    X(void, SDL_free, (void *p), (p))                                                                          \
    X(int, SDL_PollEvent, (SDL_Event * e), (e))                                                                \
    X(int, SDL_NumJoysticks, (void), ())                                                                       \
    X(const char *, SDL_JoystickNameForIndex, (int device), (device))                                          \
    X(SDL_JoystickGUID, SDL_JoystickGetDeviceGUID, (int device), (device))                                     \
    X(void, SDL_JoystickGetGUIDString, (SDL_JoystickGUID guid, char *text, int size), (guid, text, size))      \
    X(SDL_JoystickID, SDL_JoystickGetDeviceInstanceID, (int device), (device))                                 \
    X(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * j), (j))                                         \
    X(SDL_bool, SDL_IsGameController, (int device), (device))                                                  \
    X(char *, SDL_GameControllerMappingForDeviceIndex, (int device), (device))                                 \
    X(int, SDL_GameControllerAddMapping, (const char *line), (line))                                           \
    X(SDL_GameController *, SDL_GameControllerOpen, (int device), (device))                                    \
    X(void, SDL_GameControllerClose, (SDL_GameController * c), (c))                                            \
    X(SDL_Joystick *, SDL_GameControllerGetJoystick, (SDL_GameController * c), (c))                            \
    X(SDL_bool, SDL_GameControllerGetAttached, (SDL_GameController * c), (c))                                  \
    X(Uint8, SDL_GameControllerGetButton, (SDL_GameController * c, SDL_GameControllerButton b), (c, b))        \
    X(Sint16, SDL_GameControllerGetAxis, (SDL_GameController * c, SDL_GameControllerAxis a), (c, a))

// Expanded at file scope, so these definitions carry SDL's own names and the callers can go on
// including <SDL.h> as usual.
SDL_FUNCTIONS(LAZY_FORWARD)

bool sdl_lib_load(std::string *why) {
    // The null pointer closes the list, as no count is passed along with it.
    static const char *const names[] = {SDL_FUNCTIONS(LAZY_NAME) nullptr};
    // Success is remembered for the life of the process; after a failure the next call tries
    // again.
    static bool loaded = false;
    std::string reason;
    // The names are looked at only once the library has opened, so `reason` comes from the step
    // that failed.
    if (!loaded) loaded = lazy_open(GROTTAN_SDL2_SONAME, &reason) && lazy_all_defined(names, &reason);
    // The name and ": " join as adjacent string literals, so the macro must stay a literal. `why`
    // may be null and is left alone on success.
    if (!loaded && why) *why = GROTTAN_SDL2_SONAME ": " + reason;
    return loaded;
}

// Asks about the process, not about the `loaded` flag above, so it can be true before sdl_lib_load
// has ever been called.
bool sdl_lib_loaded() { return lazy_loaded(GROTTAN_SDL2_SONAME); }
