// SPDX-License-Identifier: GPL-3.0-or-later
// Re-bound keys, the gamepad, the focus and the window's own keys, folded
// into the key snapshot once per sample.
#include "platform/keybind.h"
#include <cctype>
#include <cstring>
#include <vector>
#include "flow/game.h"
#include "platform/keys.h"
#include "platform/volume.h"

const KeyRole kb_roles[] = {
    {"left", {GRK_O, -1}},
    {"right", {GRK_P, -1}},
    {"jump", {GRK_SPACE, -1}},
    {"pause", {GRK_A, GRK_S, GRK_D, GRK_F, GRK_G, -1}},
    {"music", {GRK_H, GRK_J, GRK_K, GRK_L, -1}},
    {"start", {GRK_ENTER, -1}},
    {"back", {GRK_ESC, -1}},
    {"quit", {GRK_F10, -1}},
    {"prefs", {GRK_F1, -1}},
    {"speed", {GRK_F2, -1}},
    {"levelset", {GRK_F3, -1}},
    {"melody", {GRK_F4, -1}},
    {"ending", {GRK_F12, -1}},
    {"digit1", {GRK_1, -1}}, {"digit2", {GRK_2, -1}}, {"digit3", {GRK_3, -1}},
    {"digit4", {GRK_4, -1}}, {"digit5", {GRK_5, -1}}, {"digit6", {GRK_6, -1}},
    {"digit7", {GRK_7, -1}}, {"digit8", {GRK_8, -1}}, {"digit9", {GRK_9, -1}},
    {"digit0", {GRK_0, -1}},
};
const int kb_role_count = sizeof kb_roles / sizeof kb_roles[0];

namespace {
// The game key each physical key feeds.
int target[GRK_COUNT];

// The window's own keys: they cannot be given to a role.
bool reserved(int k) {
    return k == GRK_F5 || k == GRK_F6 || k == GRK_F7 || k == GRK_F8 || k == GRK_F11;
}

bool role_has(const KeyRole &r, int k) {
    for (int i = 0; r.keys[i] >= 0; ++i)
        if (r.keys[i] == k) return true;
    return false;
}

const KeyRole *role_named(const std::string &name) {
    for (int i = 0; i < kb_role_count; ++i)
        if (name == kb_roles[i].name) return &kb_roles[i];
    return nullptr;
}

std::string trimmed(const std::string &s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

// The roles the pads hold now.
bool pad_held[PADR_COUNT];
// The key role each pad role stands for, by the key file's role names.
const char *const pad_role_names[PADR_COUNT] = {"left", "right", "jump", "start", "back", "pause"};

volatile int focus_lost = 0;   // set from the library's thread
volatile int focused = 1;
bool pause_pending = false;
bool enter_swallowed = false;
u8 was_down[GRK_COUNT];
int toggles = 0;

bool in_play() { return MODE == 2 && GAMEm == 1 && PAUSE == 0; }

// Keys the window reads for itself never reach the game, not even as "any
// key": the volume and full-screen keys, the Enter of Alt+Enter, and an Alt
// given no role, which may be the first half of Alt+Enter.
bool window_key(int k) {
    if (reserved(k)) return true;
    if (k == GRK_ENTER) return enter_swallowed;
    return (k == GRK_ALT || k == GRK_ALTGR) && target[k] == k;
}

// True on the sample in which key k goes down.
bool pressed_now(const u8 *phys, int k) { return phys[k] && !was_down[k]; }
}  // namespace

void kb_defaults() {
    for (int k = 0; k < GRK_COUNT; ++k) target[k] = k;
    pause_pending = false;
    enter_swallowed = false;
    std::memset(was_down, 0, sizeof was_down);
    toggles = 0;
    focus_lost = 0;
    focused = 1;
    pad_reset();
}

int kb_target(int k) { return (k >= 0 && k < GRK_COUNT) ? target[k] : GRK_NONE; }

bool kb_parse_line(const char *text, std::string &why) {
    std::string line = text ? text : "";
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.erase(hash);
    line = trimmed(line);
    if (line.empty()) return true;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) {
        why = "expected \"role = KEY\", found \"" + line + "\"";
        return false;
    }
    std::string name = trimmed(line.substr(0, eq));
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const KeyRole *role = role_named(name);
    if (!role) {
        why = "unknown role \"" + name + "\"";
        return false;
    }
    std::vector<int> keys;
    std::string rest = line.substr(eq + 1), word;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && !std::isspace(static_cast<unsigned char>(rest[i]))) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(rest[i])));
            continue;
        }
        if (word.empty()) continue;
        const int k = gr_key_by_name(word.c_str());
        if (k == GRK_NONE || k == GRK_OTHER) {   // "OTHER" is no key of its own
            why = "unknown key \"" + word + "\"";
            return false;
        }
        if (reserved(k)) {
            why = "key " + word + " belongs to the window and cannot be given to " + name;
            return false;
        }
        keys.push_back(k);
        word.clear();
    }
    if (keys.empty()) {
        why = "no key given for " + name;
        return false;
    }
    // The role's old keys now mean nothing (but still count as a key held).
    for (int k = 1; k < GRK_COUNT; ++k)
        if (role_has(*role, target[k])) target[k] = GRK_OTHER;
    // A key the role reads itself stays itself (so "pause = A S" keeps S as
    // S); any other feeds the role's first key.
    for (int k : keys) target[k] = role_has(*role, k) ? k : role->keys[0];
    return true;
}

int kb_parse(const char *text, const char *source, std::FILE *warn) {
    int ignored = 0, lineno = 0;
    const char *p = text ? text : "";
    while (*p) {
        const char *end = std::strchr(p, '\n');
        const size_t n = end ? static_cast<size_t>(end - p) : std::strlen(p);
        ++lineno;
        std::string why;
        if (!kb_parse_line(std::string(p, n).c_str(), why)) {
            ++ignored;
            if (warn) std::fprintf(warn, "%s:%d: %s (line ignored)\n", source, lineno, why.c_str());
        }
        p += n;
        if (*p == '\n') ++p;
    }
    return ignored;
}

void kb_load_file(const char *path, std::FILE *warn) {
    std::FILE *fp = std::fopen(path, "rb");
    if (!fp) return;
    // A key file is a few lines; anything past 64 KiB is not read.
    static char buf[65536];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, fp);
    std::fclose(fp);
    buf[n] = 0;
    kb_parse(buf, path, warn);
}

// ---- the gamepad ------------------------------------------------------------------

void pad_reset() { std::memset(pad_held, 0, sizeof pad_held); }

void pad_feed(const PadState *pads, int count) {
    pad_reset();
    for (int i = 0; i < count; ++i) {
        const PadState &p = pads[i];
        const int x = p.axis[PADA_LEFTX];
        pad_held[PADR_LEFT] |= x < -PAD_DEAD_ZONE || p.button[PADB_LEFT];
        pad_held[PADR_RIGHT] |= x > PAD_DEAD_ZONE || p.button[PADB_RIGHT];
        pad_held[PADR_JUMP] |= p.button[PADB_SOUTH];
        pad_held[PADR_START] |= p.button[PADB_START];
        pad_held[PADR_BACK] |= p.button[PADB_BACK];
        pad_held[PADR_PAUSE] |= p.button[PADB_WEST] || p.button[PADB_NORTH];
    }
}

bool pad_holds(int role) { return role >= 0 && role < PADR_COUNT && pad_held[role]; }

// ---- the focus ---------------------------------------------------------------------

void kb_focus_out() {
    focused = 0;
    focus_lost = 1;
}
void kb_focus_in() { focused = 1; }
bool kb_focused() { return focused != 0; }

// ---- one sample ----------------------------------------------------------------------

bool kb_sample(u8 *phys) {
    const bool lost = focus_lost != 0;
    if (lost) {
        focus_lost = 0;
        std::memset(phys, 0, GRK_COUNT);
        std::memset(was_down, 0, sizeof was_down);
        enter_swallowed = false;
        // As if a pause key were pressed: held until the game has paused,
        // then let go, so it resumes as any pause does.
        if (in_play()) pause_pending = true;
    }
    if (pause_pending && !in_play()) pause_pending = false;

    if (pressed_now(phys, GRK_F5)) vol_step_music(-1);
    if (pressed_now(phys, GRK_F6)) vol_step_music(+1);
    if (pressed_now(phys, GRK_F7)) vol_step_effects(-1);
    if (pressed_now(phys, GRK_F8)) vol_step_effects(+1);
    if (pressed_now(phys, GRK_F11)) ++toggles;
    if (pressed_now(phys, GRK_ENTER) && (phys[GRK_ALT] || phys[GRK_ALTGR])) {
        ++toggles;
        enter_swallowed = true;   // until it is let go
    }
    if (!phys[GRK_ENTER]) enter_swallowed = false;
    std::memcpy(was_down, phys, sizeof was_down);

    std::memset(gr_keys, 0, GRK_COUNT);
    for (int k = 1; k < GRK_COUNT; ++k) {
        if (!phys[k] || window_key(k)) continue;
        const int t = target[k];
        if (t > 0 && t < GRK_COUNT) gr_keys[t] = 1;
    }
    // A pad holds the game key its role is read through, whatever keys the
    // role is bound to.
    if (focused) {   // a pad keeps working without the focus; it is not heard then
        for (int r = 0; r < PADR_COUNT; ++r)
            if (pad_held[r]) gr_keys[role_named(pad_role_names[r])->keys[0]] = 1;
    }
    if (pause_pending) gr_keys[role_named("pause")->keys[0]] = 1;
    return lost;
}

int kb_take_fullscreen_toggles() {
    const int n = toggles;
    toggles = 0;
    return n;
}
