// SPDX-License-Identifier: GPL-3.0-or-later
// Re-bound keys and the gamepad, seen the way the game sees them: lines of a
// key file, a physical key or pad state given to the headless back end, and
// the logical codes that then read pressed.
#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <vector>
#include "data/levels.h"
#include "flow/game.h"
#include "frontend/frontend.h"
#include "platform/gr.h"
#include "platform/headless.h"
#include "platform/keybind.h"
#include "platform/keys.h"
#include "support/fixture.h"

namespace {

// The warnings a key file gives, as text.
struct Warnings {
    // A temporary file stands in for the error stream. The destructor closes it, which also
    // deletes it, so a Warnings object must not be copied.
    std::FILE *fp = std::tmpfile();
    ~Warnings() { std::fclose(fp); }
    // Each string keeps its line break, and a warning longer than 511 characters would come back
    // as two entries, which matters to a test that counts them.
    std::vector<std::string> lines() {
        std::vector<std::string> out;
        std::rewind(fp);
        char buf[512];
        while (std::fgets(buf, sizeof buf, fp)) out.push_back(buf);
        return out;
    }
};

// Sets the whole keyboard, not just the listed keys: what is not named is let go. The closing
// gr_keyb_update takes the sample that gr_keys and gr_keyb_pressed then show, so Hold({}) is also
// the way to sample the pads with no key down.
void Hold(const std::vector<int> &keys) {
    for (int k = 1; k < GRK_COUNT; ++k) hl_set_key(k, false);
    for (int k : keys) hl_set_key(k, true);
    gr_keyb_update();
}

// A pad at rest with one button held (PADB_COUNT: none) and one axis moved
// (PADA_COUNT: none).
PadState Pad(int button, int axis = PADA_COUNT, int value = 0) {
    PadState p{};
    // The two COUNT values are one past the last index, so they must be kept from indexing the
    // arrays.
    if (button < PADB_COUNT) p.button[button] = true;
    if (axis < PADA_COUNT) p.axis[axis] = value;
    return p;
}
const int kNoButton = PADB_COUNT;

// Codes come out in rising order, so expected lists must be sorted. Code 255 is left out because
// it asks for any key at all and would appear beside nearly every other code.
std::vector<int> PressedCodes() {
    std::vector<int> out;
    for (int c = 0; c < 255; ++c)
        if (gr_keyb_pressed(c)) out.push_back(c);
    return out;
}

// One direction answers to five codes, the even ones from 16 to 24 for left and the odd ones from
// 17 to 25 for right, and the key or button of that role presses all five together.
const std::vector<int> kLeft = {16, 18, 20, 22, 24};
const std::vector<int> kRight = {17, 19, 21, 23, 25};
const std::vector<int> kNone = {};

}  // namespace

// A line replaces a role's keys and does not add to them, and the order of lines for different
// roles does not matter. With "jump = O" and "left = LEFT", O reads as 57 alone, LEFT gives the
// five left codes, and Space, which lost its role, gives none. Pause is special in having two
// default keys with codes of their own: "pause = TAB" silences S, while "pause = A S" leaves S
// reading as 31.
TEST(KeyFile, LinesDecideWhichCodesAKeyPresses) {
    struct Case {
        const char *file;
        std::vector<int> held;
        std::vector<int> codes;   // every logical code 0..254 that reads pressed
    } cases[] = {
        {"", {GRK_O}, kLeft},
        {"", {GRK_P}, kRight},
        {"", {GRK_Q, GRK_I}, kNone},
        {"", {GRK_LEFT}, kNone},
        {"left = LEFT", {GRK_LEFT}, kLeft},
        {"left = LEFT", {GRK_O}, kNone},                          // O means nothing now
        {"left = z\nright = x", {GRK_X}, kRight},                 // names in any case
        {"  Jump=UP   # the arrow", {GRK_UP}, {57}},
        {"jump = O\nleft = LEFT", {GRK_O}, {57}},
        {"left = LEFT\njump = O", {GRK_O}, {57}},                 // in either order
        {"jump = O\nleft = LEFT", {GRK_LEFT, GRK_SPACE}, kLeft},   // Space was jump's
        {"right = P RIGHT", {GRK_RIGHT}, kRight},
        {"right = P RIGHT", {GRK_P}, kRight},
        {"pause = TAB", {GRK_TAB}, {30}},
        {"pause = TAB", {GRK_S}, kNone},
        {"pause = A S", {GRK_S}, {31}},                          // a pause key stays itself
        {"music = M", {GRK_M}, {35}},
        {"start = SPACE\njump = ENTER", {GRK_SPACE}, {28}},      // swapped
        {"start = SPACE\njump = ENTER", {GRK_ENTER}, {57}},
        {"back = BACKSPACE", {GRK_BACKSPACE}, {1}},
        {"quit = Q", {GRK_Q}, {68}},
        {"prefs = F9\nspeed = 1\nlevelset = 2\nmelody = 3", {GRK_1, GRK_2, GRK_3, GRK_F9}, {59, 60, 61, 62}},
        {"ending = END\nending = Z", {GRK_Z}, {88}},             // the last line counts
        {"digit4 = Z", {GRK_Z}, {5}},
        {"digit4 = Z", {GRK_4}, kNone},
        {"digit0 = Z", {GRK_Z}, {11}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("file \"") + c.file + "\"");
        fx_reset();
        kb_parse(c.file, "keys", nullptr);
        Hold(c.held);
        EXPECT_EQ(PressedCodes(), c.codes);
        // A physical key counts as any key even when it plays no role: LEFT with an empty file
        // presses no code from 0 to 254, yet 255 reads pressed.
        EXPECT_EQ(gr_keyb_pressed(255), c.held.empty() ? 0 : 1);   // still "any key"
    }
}

TEST(KeyFile, EveryRoleCanBeMovedToAnotherKey) {
    // Each role, given to Z alone, is read through its first code.
    for (int r = 0; r < kb_role_count; ++r) {
        const KeyRole &role = kb_roles[r];
        SCOPED_TRACE(role.name);
        fx_reset();
        const std::string line = std::string(role.name) + " = Z";
        ASSERT_EQ(kb_parse(line.c_str(), "keys", nullptr), 0);
        // The role's default key must fall silent once Z has taken over, or the role would have
        // two keys.
        Hold({role.keys[0]});
        EXPECT_EQ(PressedCodes(), kNone);
        Hold({GRK_Z});
        // Roles press different numbers of codes, so this asks only for some code. The next check
        // pins down which role it is: Z has to stand for that role's first default key.
        EXPECT_FALSE(PressedCodes().empty());
        EXPECT_EQ(kb_target(GRK_Z), role.keys[0]);
    }
}

TEST(KeyFile, BadLinesWarnOnceAndChangeNothing) {
    struct Case {
        const char *line;
        const char *warning;   // part of the warning line
    } cases[] = {
        {"left = NOSUCHKEY", "unknown key \"NOSUCHKEY\""},
        {"left = LEFT NOSUCHKEY", "unknown key \"NOSUCHKEY\""},   // not even LEFT
        {"fly = O", "unknown role \"fly\""},
        {"left O", "expected \"role = KEY\""},
        {"left =", "no key given"},
        {"left = F11", "F11 belongs to the window"},
        {"jump = F5", "F5 belongs to the window"},
        {"left = OTHER", "unknown key \"OTHER\""},
        {"left = NONE", "unknown key \"NONE\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        fx_reset();
        Warnings w;
        // The comment and the blank line put the bad line third, so the ":3:" expected below shows
        // that both are counted but draw no warning.
        const std::string text = std::string("# my keys\n\n") + c.line + "\n";
        EXPECT_EQ(kb_parse(text.c_str(), "grottan-keys.cfg", w.fp), 1);
        std::fflush(w.fp);
        const std::vector<std::string> lines = w.lines();
        ASSERT_EQ(lines.size(), 1u);
        // With a start position of 0, rfind can match only at the beginning, so this tests the
        // prefix and nothing further along.
        EXPECT_EQ(lines[0].rfind("grottan-keys.cfg:3: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.warning), std::string::npos) << lines[0];
        // Every key still stands for itself, so a line with one bad name is dropped whole: "left =
        // LEFT NOSUCHKEY" does not bind LEFT either.
        for (int k = 0; k < GRK_COUNT; ++k) EXPECT_EQ(kb_target(k), k);
    }
}

TEST(KeyFile, IsReadFromDiskAndAMissingOneIsSilent) {
    fx_reset();
    const std::string path = fx_data_dir() + "/grottan-keys.cfg";
    std::FILE *fp = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(fp);
    // The first line ends in a carriage return and a line feed, and the carriage return must not
    // become part of the key name LEFT.
    std::fputs("left = LEFT\r\nright = RIGHT\n", fp);   // a file written on another system
    std::fclose(fp);
    Warnings w;
    kb_load_file(path.c_str(), w.fp);
    // Loading the missing file second also shows that it leaves the bindings of the first load in
    // place, as the checks below rely on them.
    kb_load_file((path + ".none").c_str(), w.fp);
    std::fflush(w.fp);
    EXPECT_TRUE(w.lines().empty());
    Hold({GRK_LEFT});
    EXPECT_EQ(PressedCodes(), kLeft);
    Hold({GRK_RIGHT});
    EXPECT_EQ(PressedCodes(), kRight);
}

TEST(Gamepad, EachButtonAndAxisPlaysItsRoleOrNone) {
    struct Case {
        const char *name;
        PadState pad;
        std::vector<int> codes;
        int snapshot_key;   // what a replay records (GRK_NONE: nothing held)
    } cases[] = {
        {"stick left", Pad(kNoButton, PADA_LEFTX, -20000), kLeft, GRK_O},
        {"stick right, all the way", Pad(kNoButton, PADA_LEFTX, 32767), kRight, GRK_P},
        {"stick left, all the way", Pad(kNoButton, PADA_LEFTX, -32768), kLeft, GRK_O},
        {"stick just past the dead zone", Pad(kNoButton, PADA_LEFTX, PAD_DEAD_ZONE + 1), kRight, GRK_P},
        {"stick at the dead zone's edge", Pad(kNoButton, PADA_LEFTX, -PAD_DEAD_ZONE), kNone, GRK_NONE},
        {"stick off centre inside it", Pad(kNoButton, PADA_LEFTX, 6000), kNone, GRK_NONE},
        {"stick up", Pad(kNoButton, PADA_LEFTY, -32768), kNone, GRK_NONE},
        {"D-pad left", Pad(PADB_LEFT), kLeft, GRK_O},
        {"D-pad right", Pad(PADB_RIGHT), kRight, GRK_P},
        {"D-pad up", Pad(PADB_UP), kNone, GRK_NONE},
        {"D-pad down", Pad(PADB_DOWN), kNone, GRK_NONE},
        {"south", Pad(PADB_SOUTH), {57}, GRK_SPACE},
        {"start", Pad(PADB_START), {28}, GRK_ENTER},
        {"back", Pad(PADB_BACK), {1}, GRK_ESC},
        {"west", Pad(PADB_WEST), {30}, GRK_A},
        {"north", Pad(PADB_NORTH), {30}, GRK_A},
        {"east", Pad(PADB_EAST), kNone, GRK_NONE},
        {"guide", Pad(PADB_GUIDE), kNone, GRK_NONE},
        {"left shoulder", Pad(PADB_LEFTSHOULDER), kNone, GRK_NONE},
        {"right shoulder", Pad(PADB_RIGHTSHOULDER), kNone, GRK_NONE},
        {"left stick click", Pad(PADB_LEFTSTICK), kNone, GRK_NONE},
        {"right stick click", Pad(PADB_RIGHTSTICK), kNone, GRK_NONE},
        {"left trigger", Pad(kNoButton, PADA_TRIGGERLEFT, 32767), kNone, GRK_NONE},
        {"right trigger", Pad(kNoButton, PADA_TRIGGERRIGHT, 16384), kNone, GRK_NONE},
        {"right stick left", Pad(kNoButton, PADA_RIGHTX, -32768), kNone, GRK_NONE},
        {"right stick right", Pad(kNoButton, PADA_RIGHTX, 32767), kNone, GRK_NONE},
        {"right stick up", Pad(kNoButton, PADA_RIGHTY, -32768), kNone, GRK_NONE},
    };
    // The dead zone's edge is itself silent: a deflection of exactly PAD_DEAD_ZONE presses nothing
    // and one more step plays the direction. Up and down, the right stick and the triggers have no
    // role however far they move.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fx_reset();
        hl_set_pads(&c.pad, 1);
        Hold({});
        EXPECT_EQ(PressedCodes(), c.codes);
        // A pad shows up in the snapshot as the default key of its role, such as GRK_O for left,
        // and as that key alone.
        for (int k = 1; k < GRK_COUNT; ++k) EXPECT_EQ(gr_keys[k], k == c.snapshot_key ? 1 : 0) << gr_key_name(k);
        // Unlike a keyboard key, a pad button or axis without a role is not any key either, so
        // east or a trigger would not end a wait.
        EXPECT_EQ(gr_keyb_pressed(255), c.codes.empty() ? 0 : 1);
    }
}

TEST(Gamepad, PadsPlayTheGameKeysWhateverTheKeyFileAndTogether) {
    fx_reset();
    // Here the keyboard's Space means start. If the south button were passed through these
    // bindings as Space it would read as 28, but it has to stay 57.
    kb_parse("left = LEFT\njump = UP\nstart = SPACE\npause = TAB", "keys", nullptr);
    PadState pads[3] = {Pad(PADB_LEFT), Pad(PADB_SOUTH), Pad(PADB_START)};
    pads[2].button[PADB_NORTH] = true;
    hl_set_pads(pads, 3);
    Hold({});
    // The three pads add up: the first gives the five left codes, the second 57, and the third 28
    // and 30 from its two buttons.
    EXPECT_EQ(PressedCodes(), (std::vector<int>{16, 18, 20, 22, 24, 28, 30, 57}));
    // The pads let go: nothing stays held.
    hl_set_pads(pads, 0);
    // The array still has its buttons down. It is the count of 0 that takes the pads away, as when
    // they are unplugged.
    Hold({});
    EXPECT_EQ(PressedCodes(), kNone);
    EXPECT_EQ(gr_keyb_pressed(255), 0);
}

TEST(WindowKeys, FullScreenKeysAreNoGameKeys) {
    struct Case {
        const char *name;
        std::vector<std::vector<int>> samples;   // held keys, one sample each
        int toggles;
        bool enter_seen;   // logical 28 in the last sample
    } cases[] = {
        {"F11", {{GRK_F11}, {GRK_F11}, {}}, 1, false},
        {"Alt+Enter", {{GRK_ALT}, {GRK_ALT, GRK_ENTER}}, 1, false},
        {"AltGr+Enter", {{GRK_ALTGR}, {GRK_ALTGR, GRK_ENTER}}, 1, false},
        {"Alt let go first", {{GRK_ALT}, {GRK_ALT, GRK_ENTER}, {GRK_ENTER}}, 1, false},
        {"Enter, then Alt", {{GRK_ENTER}, {GRK_ENTER, GRK_ALT}}, 0, true},
        {"Enter again", {{GRK_ALT, GRK_ENTER}, {}, {GRK_ENTER}}, 1, true},
        {"Enter alone", {{GRK_ENTER}}, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fx_reset();
        // The samples follow one another without a reset, since the result depends on what was
        // down before. F11 held through two samples toggles once, and Enter already down when Alt
        // joins it stays an ordinary Enter.
        for (const auto &held : c.samples) Hold(held);
        EXPECT_EQ(kb_take_fullscreen_toggles(), c.toggles);
        // An Enter that took part in a toggle stays hidden until it is let go: in "Alt let go
        // first" it is still down alone in the last sample and must not read as 28. After an empty
        // sample, a new press counts again.
        EXPECT_EQ(gr_keyb_pressed(28), c.enter_seen ? 1 : 0);
        EXPECT_EQ(gr_keyb_pressed(255), c.enter_seen ? 1 : 0) << "the window's keys are no \"any key\"";
        // Taking the toggles also clears them, so one press cannot switch the window twice.
        EXPECT_EQ(kb_take_fullscreen_toggles(), 0);
    }
}

namespace {
// A new game, then each key pressed for a frame and let go for one.
void PlayTapping(const std::vector<int> &taps) {
    // With GAMEm at 0, the first DoGame sets up the new game, so the taps start with the frame
    // after it.
    MODE = 2;
    GAMEm = 0;
    DoGame();
    for (int k : taps) {
        Hold({k});
        DoGame();
        // The frame with nothing held makes the next tap a fresh press, and it means the place is
        // reached with no key down that could end the wait.
        Hold({});
        DoGame();
    }
}
}  // namespace

TEST(WindowKeys, NeverCountAsAnyKey) {
    struct Keys {
        const char *name;
        std::vector<std::vector<int>> samples;   // held keys, one sample each
    } keys[] = {
        {"F5", {{GRK_F5}, {GRK_F5}}},
        {"F6", {{GRK_F6}}},
        {"F7", {{GRK_F7}}},
        {"F8", {{GRK_F8}, {GRK_F8}}},
        {"F11", {{GRK_F11}, {GRK_F11}}},
        {"Alt+Enter", {{GRK_ALT}, {GRK_ALT, GRK_ENTER}, {GRK_ENTER}}},
        {"AltGr+Enter", {{GRK_ALTGR}, {GRK_ALTGR, GRK_ENTER}}},
    };
    // Where the game waits for any key, and what shows that it was not seen.
    struct Place {
        const char *name;
        void (*before)();               // reaches the place
        void (*pass)();                 // one pass of its mode
        bool (*still_waiting)();
    } places[] = {
        {"a paused game", [] { PlayTapping({GRK_A}); }, [] { DoGame(); }, [] { return PAUSE == 1; }},
        {"the cheat code half typed", [] { PlayTapping({GRK_4, GRK_1}); }, [] { DoGame(); },
         [] { return CHEATp == 2; }},
        {"the demo",
         [] {
             // DEMOm at 0 and one pass start the demo. The keys are let go first so that none of
             // them ends it at once.
             MODE = 1;
             DEMOm = 0;
             Hold({});
             DoDemo();
         },
         [] { DoDemo(); }, [] { return MODE == 1; }},
    };
    for (const Keys &k : keys) {
        for (const Place &p : places) {
            SCOPED_TRACE(std::string(k.name) + " in " + p.name);
            fx_reset();
            for (int level = 0; level < NUM_CAVERNS; ++level) fx_plain_cavern(level);
            p.before();
            // Without this, a place that was never reached would be reported as a window key
            // ending the wait.
            ASSERT_TRUE(p.still_waiting());
            for (const auto &held : k.samples) {
                Hold(held);
                p.pass();
                // Checked after each sample, since a later one can be the risky one: in Alt+Enter
                // the last sample holds Enter alone, which must still be ignored.
                EXPECT_TRUE(p.still_waiting());
            }
            // This is the counter-check: Z has no role by default, yet it ends the pause and the
            // demo and breaks off the cheat code. It shows that the place really was listening
            // while the window's keys were held.
            Hold({GRK_Z});   // a key of the game's own
            p.pass();
            EXPECT_FALSE(p.still_waiting());
        }
        // The loading screen samples the keys itself, once a retrace.
        SCOPED_TRACE(std::string(k.name) + " on the loading screen");
        fx_reset();
        u32 at = 5;
        for (const auto &held : k.samples) {
            // DoLoading does not return between samples, so the keys are planned ahead, one
            // retrace for each sample. Alt+Enter becomes Alt from 5, Alt and Enter from 6, and
            // Enter alone from 7.
            for (int key : held) hl_key_hold(at, at + 1, key);
            ++at;
        }
        // Z comes long after the last window key, so the retrace count at the end tells which of
        // them ended the loading screen.
        hl_key_hold(40, 42, GRK_Z);
        MODE = 3;
        DoLoading();
        EXPECT_EQ(MODE, 0);
        EXPECT_GE(hl_retraces(), 40u) << "left by Z, not by " << k.name;
    }
}
