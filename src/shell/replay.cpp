// SPDX-License-Identifier: GPL-3.0-or-later
// Recording and playback of the key states of every retrace. Both back ends
// call gr_after_key_sample right after filling gr_keys, so everything the
// game sees of the keyboard passes through here.
#include "shell/replay.h"
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "data/datafile.h"
#include "data/levels.h"
#include "flow/game.h"
#include "platform/backend.h"
#include "platform/keys.h"

// ---- the text format ----------------------------------------------------------

namespace {
bool parse_u64(const std::string &s, int base, u64 limit, u64 &out) {
    if (s.empty() || !std::isxdigit(static_cast<unsigned char>(s[0]))) return false;
    errno = 0;
    char *end = nullptr;
    unsigned long long v = std::strtoull(s.c_str(), &end, base);
    if (*end != 0 || errno == ERANGE || v > limit) return false;
    out = v;
    return true;
}

bool parse_u32(const std::string &s, int base, u32 &out) {
    u64 v = 0;
    if (!parse_u64(s, base, UINT32_MAX, v)) return false;
    out = static_cast<u32>(v);
    return true;
}

// "123", "123.4" (retrace, sample) or "f12" (frame of play).
bool parse_moment(const std::string &w, ReplayEvent &ev) {
    ev.by_frame = (w[0] == 'f' || w[0] == 'F');
    ev.sample = 0;
    std::string rest = ev.by_frame ? w.substr(1) : w;
    size_t dot = rest.find('.');
    if (dot != std::string::npos) {
        if (ev.by_frame || !parse_u64(rest.substr(dot + 1), 10, UINT64_MAX, ev.sample)) return false;
        rest = rest.substr(0, dot);
    }
    if (rest.empty() || !std::isdigit(static_cast<unsigned char>(rest[0]))) return false;
    return parse_u32(rest, 10, ev.at);
}

// Retrace events in time order; frame events keep the file's order, behind
// them (a lower frame number after a higher one waits for the next start of
// a cavern).
bool moment_before(const ReplayEvent &a, const ReplayEvent &b) {
    if (a.by_frame != b.by_frame) return !a.by_frame;
    if (a.by_frame) return false;
    if (a.at != b.at) return a.at < b.at;
    return a.sample < b.sample;
}
// The words of a line, split at white space. (A string stream would do it,
// but would bring the library's locales into every replayed game: some
// 500 kB more of the program's memory.)
class Words {
  public:
    explicit Words(const std::string &line) {
        size_t i = 0;
        for (;;) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i == line.size()) break;
            const size_t from = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            words_.push_back(line.substr(from, i - from));
        }
    }
    // The next word into `out`; false when there is none.
    bool next(std::string &out) {
        if (at_ == words_.size()) return false;
        out = words_[at_++];
        return true;
    }

  private:
    std::vector<std::string> words_;
    size_t at_ = 0;
};
}  // namespace

bool replay_parse(const std::string &text, ReplayScript &out, std::string &err) {
    out = ReplayScript();
    int lineno = 0;
    auto fail = [&](const std::string &what) {
        err = "line " + std::to_string(lineno) + ": " + what;
        return false;
    };
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineno;
        size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        Words words(line);
        std::string first;
        if (!words.next(first)) continue;
        std::string arg, extra;
        u32 n = 0;
        if (first == "grottan-replay") {
            if (!words.next(arg) || !parse_u32(arg, 10, n) || words.next(extra))
                return fail("expected \"grottan-replay <version>\"");
            if (n != static_cast<u32>(REPLAY_VERSION))
                return fail("format version " + arg + " is not supported (this program reads " +
                            std::to_string(REPLAY_VERSION) + ")");
            out.version = static_cast<int>(n);
        } else if (first == "levels") {
            if (!words.next(arg) || arg.size() > 8 || !parse_u32(arg, 16, n) || words.next(extra))
                return fail("expected \"levels <hex checksum>\"");
            out.has_levels = true;
            out.levels = n;
        } else if (first == "speed" || first == "melody" || first == "option" || first == "hiscore" ||
                   first == "lives") {
            if (!words.next(arg) || !parse_u32(arg, 10, n) || words.next(extra))
                return fail("expected \"" + first + " <number>\"");
            // Speed, melody and option are bytes; the lives a 16-bit count.
            u32 most = first == "hiscore" ? UINT32_MAX : first == "lives" ? 65535u : 255u;
            if (n > most) return fail(first + " " + arg + " is out of range (0 to " + std::to_string(most) + ")");
            ReplaySettings &s = out.settings;
            long &field = first == "speed" ? s.speed : first == "melody" ? s.melody
                        : first == "option" ? s.option : first == "hiscore" ? s.hiscore : s.lives;
            field = static_cast<long>(n);
        } else {
            ReplayEvent moment{};
            if (!parse_moment(first, moment))
                return fail("\"" + first + "\" is neither a setting nor a retrace or frame number");
            std::string w;
            while (words.next(w)) {
                if (w.size() < 2 || (w[0] != '+' && w[0] != '-'))
                    return fail("expected +KEY or -KEY, found \"" + w + "\"");
                std::string name = w.substr(1);
                for (char &c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                int key = gr_key_by_name(name.c_str());
                if (key == GRK_NONE) return fail("unknown key \"" + w.substr(1) + "\"");
                ReplayEvent ev = moment;
                ev.key = key;
                ev.down = (w[0] == '+');
                out.events.push_back(ev);
            }
        }
    }
    std::stable_sort(out.events.begin(), out.events.end(), moment_before);
    return true;
}

u32 replay_level_checksum() {
    FILE *fp = std::fopen(LevelSetFile(), "rb");
    if (!fp) return 0;
    u32 h = 2166136261u;
    int c;
    while ((c = std::fgetc(fp)) != EOF) h = (h ^ static_cast<u8>(c)) * 16777619u;
    std::fclose(fp);
    return h;
}

// ---- recording and playback ----------------------------------------------------

namespace {
void (*sample_hook)() = nullptr;

// Which key sample this is: the retrace it was taken at and how many were
// taken at that retrace before it. A paused game runs the mode loop without
// waiting, so one retrace can see many samples.
bool seen_sample = false;
u32 sample_retrace = 0;
u64 sample_index = 0;

std::string record_path;
bool record_started = false;
FILE *record_fp = nullptr;
u8 record_state[GRK_COUNT];

bool playing = false;
bool play_started = false;
std::string play_name;
ReplayScript play;
size_t play_retrace_next = 0;   // events before this one have been applied
size_t play_frame_first = 0;    // index of the first frame event
size_t play_frame_next = 0;
u8 play_state[GRK_COUNT];

// The player's own settings while the replay's are in use: every game of a
// playback is the replay's, so none of it is the player's to keep.
struct OwnSettings {
    u8 speed, melody, option;
    u32 hiscore;
    s32 lives;
};
bool player_kept = false;
OwnSettings player;

// A full disk, a failing device or the file-size limit: said once, and the
// recording stops there.
void record_failed() {
    std::fprintf(stderr, "Could not record to %s\n", record_path.c_str());
    if (record_fp) std::fclose(record_fp);
    record_fp = nullptr;
}

void record_flush() {
    if (std::fflush(record_fp) != 0 || std::ferror(record_fp)) record_failed();
}

void start_recording() {
    record_started = true;
    record_fp = std::fopen(record_path.c_str(), "w");
    if (!record_fp) {
        record_failed();
        return;
    }
    std::fprintf(record_fp, "grottan-replay %d\nlevels %08x\n", REPLAY_VERSION, replay_level_checksum());
    std::fprintf(record_fp, "speed %u\nmelody %u\noption %u\nhiscore %u\nlives %d\n", SPEED,
                 MUSICtype, KWARN, HISCORE, static_cast<int>(cheat_lives));
    std::fprintf(record_fp, "# retrace[.sample] then +KEY (down) and -KEY (up)\n");
    std::memset(record_state, 0, sizeof record_state);
    record_flush();
}

void record_sample() {
    if (!record_started) start_recording();
    if (!record_fp) return;
    bool moment_written = false;
    for (int k = 1; k < GRK_COUNT; ++k) {
        const u8 down = gr_keys[k] ? 1 : 0;
        if (down == record_state[k]) continue;
        if (!moment_written) {
            if (sample_index)
                std::fprintf(record_fp, "%u.%llu", sample_retrace, static_cast<unsigned long long>(sample_index));
            else
                std::fprintf(record_fp, "%u", sample_retrace);
            moment_written = true;
        }
        std::fprintf(record_fp, " %c%s", down ? '+' : '-', gr_key_name(k));
        record_state[k] = down;
    }
    if (!moment_written) return;
    std::fputc('\n', record_fp);
    record_flush();
}

void start_playing() {
    play_started = true;
    if (play.has_levels) {
        u32 here = replay_level_checksum();
        if (here != play.levels)
            std::fprintf(stderr,
                         "Replay %s was recorded with another level set (levels %08x, this one %08x)\n",
                         play_name.c_str(), play.levels, here);
    }
    // The run depends on the settings it started with; the replay's take the
    // place of the settings file's for this run only.
    if (!player_kept) player = {SPEED, MUSICtype, KWARN, HISCORE, cheat_lives};
    player_kept = true;
    const ReplaySettings &s = play.settings;
    if (s.speed >= 0) SPEED = static_cast<u8>(s.speed);
    if (s.melody >= 0) MUSICtype = static_cast<u8>(s.melody);
    if (s.option >= 0) KWARN = static_cast<u8>(s.option);
    if (s.hiscore >= 0) HISCORE = static_cast<u32>(s.hiscore);
    if (s.lives >= 0) cheat_lives = static_cast<s32>(s.lives);
}

void apply(const ReplayEvent &ev) {
    if (ev.key > 0 && ev.key < GRK_COUNT) play_state[ev.key] = ev.down ? 1 : 0;
}

void play_sample() {
    if (!play_started) start_playing();
    const u8 real_quit = gr_keys[GRK_F10];
    const auto &ev = play.events;
    while (play_retrace_next < play_frame_first) {
        const ReplayEvent &e = ev[play_retrace_next];
        if (e.at > sample_retrace || (e.at == sample_retrace && e.sample > sample_index)) break;
        apply(e);
        ++play_retrace_next;
    }
    // Frames of play count from the start of the current cavern; an event of
    // frame k is first seen by the waits of the k-th frame. The count goes up
    // by one from one sample to the next at most, so no frame is missed.
    if (MODE == 2) {
        while (play_frame_next < ev.size() && ev[play_frame_next].at == PLAYframe) apply(ev[play_frame_next++]);
    }
    std::memcpy(gr_keys, play_state, sizeof play_state);
    // The real keyboard is ignored, except that F10 still quits.
    if (real_quit) gr_keys[GRK_F10] = 1;
}
}  // namespace

void replay_record_to(const char *path) {
    if (record_fp) std::fclose(record_fp);
    record_fp = nullptr;
    record_path = path;
    record_started = false;
}

bool replay_play_from(const char *path) {
    FILE *fp = open_data_file(path);
    // A replay is small; a limit keeps a huge file from filling the memory.
    static const size_t kMaxReplay = 16u << 20;
    std::string text;
    char buf[4096];
    size_t n;
    while (fp && (n = std::fread(buf, 1, sizeof buf, fp)) > 0 && text.size() <= kMaxReplay) text.append(buf, n);
    if (!fp || std::ferror(fp)) {
        if (fp) std::fclose(fp);
        std::fprintf(stderr, "Could not load %s\n", path);
        return false;
    }
    std::fclose(fp);
    if (text.size() > kMaxReplay) {
        std::fprintf(stderr, "%s: too large for a replay\n", path);
        return false;
    }
    ReplayScript s;
    std::string err;
    if (!replay_parse(text, s, err)) {
        std::fprintf(stderr, "%s: %s\n", path, err.c_str());
        return false;
    }
    replay_play_script(s);
    play_name = path;
    return true;
}

void replay_play_script(const ReplayScript &s) {
    play = s;
    play_name = "script";
    playing = true;
    play_started = false;
    play_retrace_next = 0;
    play_frame_first = 0;
    while (play_frame_first < play.events.size() && !play.events[play_frame_first].by_frame) ++play_frame_first;
    play_frame_next = play_frame_first;
    std::memset(play_state, 0, sizeof play_state);
    seen_sample = false;
}

void replay_clear() {
    if (record_fp) std::fclose(record_fp);
    record_fp = nullptr;
    record_path.clear();
    record_started = false;
    playing = false;
    play_started = false;
    play = ReplayScript();
    seen_sample = false;
    player_kept = false;
}

void replay_restore_player_settings() {
    if (!player_kept) return;
    player_kept = false;
    SPEED = player.speed;
    MUSICtype = player.melody;
    KWARN = player.option;
    HISCORE = player.hiscore;
    cheat_lives = player.lives;
}

bool replay_due_this_retrace() {
    return playing && play_retrace_next < play_frame_first && play.events[play_retrace_next].at == sample_retrace;
}
void replay_set_sample_hook(void (*hook)()) { sample_hook = hook; }

void gr_after_key_sample() {
    // A retrace count that went back means a new run of the program (the
    // headless back end starts again from 0).
    if (!seen_sample || gr_retraces != sample_retrace) {
        if (seen_sample && gr_retraces < sample_retrace) {
            play_retrace_next = 0;
            play_frame_next = play_frame_first;
            std::memset(play_state, 0, sizeof play_state);
        }
        seen_sample = true;
        sample_retrace = gr_retraces;
        sample_index = 0;
    } else {
        ++sample_index;
    }
    if (playing) play_sample();
    if (!record_path.empty()) record_sample();
    if (sample_hook) sample_hook();
}
