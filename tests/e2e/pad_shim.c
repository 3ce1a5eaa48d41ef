// SPDX-License-Identifier: GPL-3.0-or-later
/* A gamepad for the real program in its window: loaded with LD_PRELOAD, it
 * plugs an SDL virtual joystick into the program's own SDL and moves it as
 * a control file says. The machines that run the tests have no pad and no
 * way to make a kernel device, and SDL's virtual joysticks live inside the
 * process that uses them, so the pad is made there.
 *
 * The program reads its pads by polling SDL's events until there are none
 * left; before the first poll of each read this reads the file named by
 * GROTTAN_PAD_CONTROL, one line of words:
 *   plugged              the pad is plugged in (without it, pulled out)
 *   south west north start back left right    buttons held (left and right: the D-pad)
 *   stick=N              the left stick's horizontal axis, -32768..32767
 *   trigger=N            the left trigger's axis, -32768 (at rest)..32767
 * A missing or empty file is a pad not plugged in. */
#define _GNU_SOURCE
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int (*real_poll)(SDL_Event *);
static SDL_Joystick *joy;
static int fresh = 1;

static void unplug(void) {
    SDL_JoystickID id = SDL_JoystickInstanceID(joy);
    SDL_JoystickClose(joy);
    joy = NULL;
    for (int d = 0; d < SDL_NumJoysticks(); ++d)
        if (SDL_JoystickGetDeviceInstanceID(d) == id) {
            SDL_JoystickDetachVirtual(d);
            return;
        }
}

static void plug(void) {
    SDL_VirtualJoystickDesc d;
    SDL_zero(d);
    d.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    d.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    d.naxes = SDL_CONTROLLER_AXIS_MAX;
    d.nbuttons = SDL_CONTROLLER_BUTTON_DPAD_RIGHT + 1;
    d.vendor_id = 0x1234;
    d.product_id = 0x0003;
    d.name = "Grottan window test pad";
    int device = SDL_JoystickAttachVirtualEx(&d);
    if (device >= 0) joy = SDL_JoystickOpen(device);
}

static int has(const char *line, const char *word) {
    size_t n = strlen(word);
    for (const char *p = line; (p = strstr(p, word)) != NULL; p += n)
        if ((p == line || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\n' || p[n] == 0 || p[n] == '='))
            return 1;
    return 0;
}

static int value(const char *line, const char *key, int dflt) {
    const char *p = strstr(line, key);
    return p ? atoi(p + strlen(key)) : dflt;
}

static void follow_control_file(void) {
    const char *path = getenv("GROTTAN_PAD_CONTROL");
    char line[256] = "";
    FILE *fp = path ? fopen(path, "r") : NULL;
    if (fp) {
        if (!fgets(line, sizeof line, fp)) line[0] = 0;
        fclose(fp);
    }
    if (!has(line, "plugged")) {
        if (joy) unplug();
        return;
    }
    if (!joy) plug();
    if (!joy) return;
    static const struct { const char *word; int button; } buttons[] = {
        {"south", SDL_CONTROLLER_BUTTON_A}, {"west", SDL_CONTROLLER_BUTTON_X},
        {"north", SDL_CONTROLLER_BUTTON_Y}, {"start", SDL_CONTROLLER_BUTTON_START},
        {"back", SDL_CONTROLLER_BUTTON_BACK}, {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    };
    for (size_t i = 0; i < sizeof buttons / sizeof buttons[0]; ++i)
        SDL_JoystickSetVirtualButton(joy, buttons[i].button, has(line, buttons[i].word) ? 1 : 0);
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, (Sint16)value(line, "stick=", 0));
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERLEFT, (Sint16)value(line, "trigger=", -32768));
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
}

int SDL_PollEvent(SDL_Event *e) {
    if (!real_poll) real_poll = (int (*)(SDL_Event *))dlsym(RTLD_NEXT, "SDL_PollEvent");
    if (fresh) {
        follow_control_file();
        fresh = 0;
    }
    int got = real_poll(e);
    if (!got) fresh = 1;
    return got;
}
