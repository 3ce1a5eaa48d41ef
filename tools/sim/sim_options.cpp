// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim_options.h"
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include "shell/state_dump.h"

// Turns the command line into a SimOptions, ending the program itself on a mistake or when only
// information was asked for. One loop walks the arguments; the value helper moves its index past
// each option's value, and number, split and absolute convert that value. Later options overwrite
// earlier ones, except that --until conditions and game options add up. Defaults for the variables
// are set before the loop, and the one for the directory after it.
static const char help_text[] =
    "Usage: grottan-sim [options] [-- game options]\n"
    "Runs the game's own start-up and mode loop over the headless back end: no\n"
    "window, no sound, no real time. Retraces pass as fast as the game waits.\n"
    "\n"
    "  --dir DIR          data directory to run in (default: the directory of\n"
    "                     grottan-sim); the program starts as DIR/grottan\n"
    "  --settings FILE    start from this settings file (default: none, so the\n"
    "                     game's defaults: speed 2, high score 0)\n"
    "  --in-place         run in DIR itself, reading and writing its gr-conf.cfg;\n"
    "                     otherwise the run gets a scratch copy of DIR (links to\n"
    "                     its files) that is removed afterwards\n"
    "  --keys FILE        key script in the replay format; lines start with a\n"
    "                     retrace number (\"120 +O\") or a frame of play (\"f12 +SPACE\")\n"
    "  --cavern N         start a game directly in cavern N (0-19), skipping the\n"
    "                     loading screen and the title; cheat mode stays off;\n"
    "                     the run stops when the game is left\n"
    "  --retraces N       stop after N retraces\n"
    "  --frames N         stop after N frames of play\n"
    "  --until COND       stop when COND holds; COND is completed (the exit was\n"
    "                     entered), dead (the miner died), over (game over),\n"
    "                     ending (the ending sequence began) or paused (the game\n"
    "                     stands paused); may be repeated or given as a comma\n"
    "                     list; status 4 if none came true\n"
    "  --state FILE       write the game state as JSON when the run stops\n"
    "  --trace FILE       write a line per frame of play with the variables of --vars\n"
    "  --vars A,B,...     variables for --trace (default: GAMEm,cPOBBYx,cPOBBYy,\n"
    "                     cPOBBYm,cAIR,SCORE,LIVES); --list-vars names them all\n"
    "  --png FILE         write the frame shown when the run stops\n"
    "  --window-png FILE  the same, with what the window paints over it (the\n"
    "                     sign of a paused game)\n"
    "  --hashes FILE      write per frame of play: line, frame, retrace, state\n"
    "                     hash, frame-buffer hash (the golden format)\n"
    "  --golden FILE      compare the hashes of every frame with FILE; the first\n"
    "                     difference is reported and the run stops with status 1\n"
    "  --spin-limit N     give up (status 3) after N key samples without a retrace\n"
    "                     (a paused game that no key will resume); default 100000\n"
    "  --retrace-limit N  give up (status 3) after N retraces when no other limit\n"
    "                     stopped the run first; default 2000000\n"
    "  --list-vars        print the names of the state variables and exit\n"
    "  -h, --help         this text\n"
    "\n"
    "FILE \"-\" is the standard output; the game's own texts go to standard error.\n"
    "Give files named in the game's options (--record) with a full path.\n"
    "Everything after \"--\" goes to the game's command line (e.g. -- --cheat).\n"
    "Frames of play count from the start of the current cavern: 0 is the set-up,\n"
    "k the k-th frame of play that was not paused.\n"
    "See docs/sim.md.\n";

namespace {
// Never returns, which is what lets the callers go on without a return or a check of their own.
[[noreturn]] void bad(const char *what, const char *arg) {
    std::fprintf(stderr, "grottan-sim: %s: %s\n(grottan-sim --help shows the options)\n", what, arg);
    std::exit(2);
}

unsigned long number(const char *opt, const char *s) {
    char *end = nullptr;
    // strtoul accepts a minus sign and wraps the value round to a huge one, so "-1" is turned away
    // here.
    if (!s || !*s || *s == '-') bad("expected a number after", opt);
    unsigned long v = std::strtoul(s, &end, 10);
    // Anything left after the digits is an error: "12x" stops at the x.
    if (*end) bad("expected a number after", opt);
    return v;
}

// The program changes its directory at start-up, so every file the runner
// names is made absolute first.
std::string absolute(const std::string &p) {
    // "-" must stay as it is, since it stands for standard output; an empty name stays empty and
    // so still means that the option is not set.
    if (p.empty() || p == "-" || p[0] == '/') return p;
    char here[PATH_MAX];
    // If the current directory cannot be found, the name is handed back relative.
    if (!getcwd(here, sizeof here)) return p;
    return std::string(here) + "/" + p;
}

std::string own_dir() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return ".";
    // readlink does not terminate the text; the call above kept one byte free for this zero.
    exe[n] = 0;
    const char *s = std::strrchr(exe, '/');
    // The part before the last slash: "/a/b/grottan-sim" gives "/a/b".
    return s ? std::string(exe, s - exe) : ".";
}

std::vector<std::string> split(const std::string &s) {
    std::vector<std::string> out;
    size_t pos = 0;
    // The test includes the end of the string, and each turn moves pos past the comma or past the
    // end. For "A,B" pos goes 0, 2, 4, and 4 is beyond the size of 3.
    while (pos <= s.size()) {
        size_t c = s.find(',', pos);
        if (c == std::string::npos) c = s.size();
        // Empty pieces are dropped, so "A,,B" gives A and B, and an empty string gives an empty
        // list.
        if (c > pos) out.push_back(s.substr(pos, c - pos));
        pos = c + 1;
    }
    return out;
}
}  // namespace

void sim_parse_options(int argc, char **argv, SimOptions &o) {
    // --vars replaces this whole list; it does not add to it.
    o.vars = {"GAMEm", "cPOBBYx", "cPOBBYy", "cPOBBYm", "cAIR", "SCORE", "LIVES"};
    int i = 1;
    auto value = [&](const char *opt) -> const char * {
        // i is captured by reference, so the step below also moves the main loop on and the value
        // is not read again as an option. The next argument is taken whatever it looks like, even
        // if it starts with dashes.
        if (i + 1 >= argc) bad("a value must follow", opt);
        return argv[++i];
    };
    for (; i < argc; ++i) {
        const char *a = argv[i];
        if (!std::strcmp(a, "--")) {
            // The rest is passed on unread, so a game option with the same name as one of these
            // causes no clash. The inner loop uses up all the arguments.
            for (++i; i < argc; ++i) o.game_args.push_back(argv[i]);
            break;
        } else if (!std::strcmp(a, "-h") || !std::strcmp(a, "--help")) {
            std::fputs(help_text, stdout);
            std::exit(0);
        } else if (!std::strcmp(a, "--list-vars")) {
            // Leaves at once: options further along are not looked at, and mistakes in them are
            // not reported.
            for (int k = 0; k < state_entry_count; ++k) std::printf("%s\n", state_entries[k].name);
            std::exit(0);
        } else if (!std::strcmp(a, "--dir")) {
            o.dir = absolute(value(a));
        } else if (!std::strcmp(a, "--settings")) {
            o.settings = absolute(value(a));
        } else if (!std::strcmp(a, "--in-place")) {
            o.in_place = true;
        } else if (!std::strcmp(a, "--keys")) {
            o.keys = absolute(value(a));
        } else if (!std::strcmp(a, "--cavern")) {
            unsigned long n = number(a, value(a));
            // By now argv[i] is the value itself, so the message quotes the number that was given.
            // The test comes before the cast to int, so a huge number cannot slip through by being
            // cut short.
            if (n > 19) bad("caverns are numbered 0 to 19", argv[i]);
            o.cavern = static_cast<int>(n);
        } else if (!std::strcmp(a, "--retraces")) {
            o.retraces = number(a, value(a));
        } else if (!std::strcmp(a, "--frames")) {
            o.frames = number(a, value(a));
        } else if (!std::strcmp(a, "--until")) {
            // Each condition is one flag, joined with or: "dead,over" and two separate --until
            // options give the same result, and a condition named twice changes nothing.
            for (const std::string &c : split(value(a))) {
                if (c == "completed") o.until |= UNTIL_COMPLETED;
                else if (c == "dead") o.until |= UNTIL_DEAD;
                else if (c == "over") o.until |= UNTIL_OVER;
                else if (c == "ending") o.until |= UNTIL_ENDING;
                else if (c == "paused") o.until |= UNTIL_PAUSED;
                else bad("unknown condition", c.c_str());
            }
        } else if (!std::strcmp(a, "--state")) {
            o.state = absolute(value(a));
        } else if (!std::strcmp(a, "--trace")) {
            o.trace = absolute(value(a));
        } else if (!std::strcmp(a, "--vars")) {
            // Every name is looked up here, so a misspelt variable ends the program before the
            // game starts.
            o.vars = split(value(a));
            for (const std::string &v : o.vars)
                if (!state_find(v.c_str())) bad("no such state variable", v.c_str());
        } else if (!std::strcmp(a, "--png")) {
            o.png = absolute(value(a));
        } else if (!std::strcmp(a, "--window-png")) {
            o.window_png = absolute(value(a));
        } else if (!std::strcmp(a, "--hashes")) {
            o.hashes = absolute(value(a));
        } else if (!std::strcmp(a, "--golden")) {
            o.golden = absolute(value(a));
        } else if (!std::strcmp(a, "--retrace-limit")) {
            o.retrace_limit = number(a, value(a));
        } else if (!std::strcmp(a, "--spin-limit")) {
            o.spin_limit = number(a, value(a));
        } else {
            bad("unknown option", a);
        }
    }
    // Done last, so the program's own location is looked up only when no directory was given.
    if (o.dir.empty()) o.dir = own_dir();
}
