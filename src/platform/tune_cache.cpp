// SPDX-License-Identifier: GPL-3.0-or-later
// Recordings of the tune's starts, made while they are synthesised and
// played from the file afterwards.
#include "platform/tune_cache.h"
#include <fcntl.h>
#include <glob.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "platform/dirs.h"
#include "platform/music.h"
#include "platform/synth.h"

namespace {

typedef unsigned long long frames_t;
typedef unsigned long long u64;

// Longer recordings are not made: no start of the tune comes near it.
const frames_t MAX_SECONDS = 300;
// What the recordings may take together: all seven sections of the tune are
// 36 MB, so this keeps a few SoundFonts' worth; the ones played longest ago
// go first.
const long long MAX_BYTES = 160ll << 20;

// The file: this header, then the frames, 16-bit stereo interleaved in the
// byte order of the machine that wrote them.
struct Header {
    char magic[8];
    u64 key;
    u32 rate;
    u32 order;          // ORDER as its writer stored it
    u64 frames;         // recorded
    u64 loop_from;      // the first frame of the looping part's second pass
};
const char MAGIC[8] = {'G', 'R', 'T', 'U', 'N', 'E', '1', '\n'};
const u32 ORDER = 0x01020304;
const off_t DATA = sizeof(Header);

// A start's recording as worked out from the clock: the frames to record,
// and where the looping part's passes begin.
struct Plan {
    u64 key = 0;
    u32 rate = 0;
    u64 before = 0;         // ticks of the parts that play once
    u32 len = 0;            // ticks of a pass of the looping part
    frames_t loop_from = 0; // its second pass begins here
    frames_t end = 0;       // and its third here: the recording ends
};

std::string dir;
bool holding = false;
bool fresh = true;          // nothing taken up yet: the first follow takes the clock as it stands
u32 generation = 0;
Plan plan;

// Frames read from the file at a time: the output asks for a few hundred a
// retrace, and a read each time would be a system call each time.
const int READ_AHEAD = 8192;

struct Replay {
    int fd = -1;
    frames_t at = 0;        // frames since the start
    bool broken = false;    // a read failed: silence from there
    u64 pass = ~0ull;       // the pass whose bounds are below
    frames_t pass_start = 0, pass_end = 0;
    frames_t buf_from = 0;  // the file's frames in `buf`
    int buf_frames = 0;
} replay;
s16 buf[2 * READ_AHEAD];

// Copies `n` frames of the file from frame `from` (they lie in its data)
// into `out`, through the read-ahead buffer.
bool read_frames(frames_t from, int n, s16 *out) {
    while (n > 0) {
        if (from < replay.buf_from || from >= replay.buf_from + static_cast<frames_t>(replay.buf_frames)) {
            const int want = static_cast<int>(std::min<frames_t>(READ_AHEAD, plan.end - from));
            const ssize_t got = pread(replay.fd, buf, static_cast<size_t>(want) * 4, DATA + static_cast<off_t>(from * 4));
            if (got != static_cast<ssize_t>(want) * 4) return false;
            replay.buf_from = from;
            replay.buf_frames = want;
        }
        const int off = static_cast<int>(from - replay.buf_from);
        const int k = std::min(n, replay.buf_frames - off);
        std::memcpy(out, buf + 2 * off, static_cast<size_t>(k) * 4);
        out += 2 * k;
        from += static_cast<frames_t>(k);
        n -= k;
    }
    return true;
}

struct Recording {
    int fd = -1;
    frames_t frames = 0;
    std::string part, path;
} rec;

struct Fnv {
    u64 h = 1469598103934665603ull;
    void add(const void *p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char *>(p)[i]) * 1099511628211ull;
    }
    template <class T> void add(const T &v) { add(&v, sizeof v); }
};

// The first frame by which `ticks` of the tune have been played, by the
// synthesiser's own reckoning of frames into ticks.
frames_t first_frame(u64 ticks, u32 rate) {
    frames_t hi = 1;
    while (mus_frames_to_ticks(hi, rate) < ticks) hi *= 2;
    frames_t lo = 0;
    while (lo < hi) {
        const frames_t mid = lo + (hi - lo) / 2;
        if (mus_frames_to_ticks(mid, rate) < ticks) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// The plan of the clock's current start; false when it cannot be recorded:
// nothing plays, no part loops, or the loop is silent or empty.
bool make_plan(Plan *p) {
    const std::string identity = syn_identity();
    if (!mus_playing() || identity.empty()) return false;
    *p = Plan();
    p->rate = static_cast<u32>(syn_rate());
    Fnv h;
    h.add("grottan tune recording 1", 24);
    h.add(identity.data(), identity.size());
    h.add(mus_division());
    h.add(mus_tempo());
    bool looping = false;
    MusPart part;
    for (int i = 0; mus_part(i, &part); ++i) {
        h.add(part.start);
        h.add(part.end);
        h.add(static_cast<u8>(part.loop));
        h.add(static_cast<u8>(part.silent));
        if (part.loop) {
            if (part.silent || part.end <= part.start) return false;
            p->len = part.end - part.start;
            looping = true;
            break;
        }
        p->before += part.end - part.start;
    }
    if (!looping) return false;
    for (int i = 0; i < mus_event_count(); ++i) {
        const MusEvent &e = mus_events()[i];
        h.add(e.tick);
        h.add(e.status);
        h.add(e.d1);
        h.add(e.d2);
    }
    p->key = h.h;
    p->loop_from = first_frame(p->before + p->len, p->rate);
    p->end = first_frame(p->before + 2ull * p->len, p->rate);
    return p->end > p->loop_from && p->end <= MAX_SECONDS * p->rate;
}

std::string file_for(const Plan &p) {
    char name[40];
    std::snprintf(name, sizeof name, "tune-%016llx.raw", p.key);
    return dir_join(dir, name);
}

void close_replay() {
    if (replay.fd >= 0) close(replay.fd);
    replay = Replay();
}

void give_up_recording() {
    if (rec.fd < 0) return;
    close(rec.fd);
    unlink(rec.part.c_str());
    rec = Recording();
}

bool open_replay(const Plan &p, frames_t at) {
    close_replay();
    const int fd = open(file_for(p).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    Header h;
    struct stat st;
    const bool good = pread(fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) && fstat(fd, &st) == 0 &&
                      std::memcmp(h.magic, MAGIC, sizeof MAGIC) == 0 && h.key == p.key && h.rate == p.rate &&
                      h.order == ORDER && h.frames == p.end && h.loop_from == p.loop_from &&
                      st.st_size == DATA + static_cast<off_t>(h.frames * 4);
    if (!good) {
        close(fd);
        return false;
    }
    posix_fadvise(fd, DATA, 0, POSIX_FADV_WILLNEED);
    futimens(fd, nullptr);   // its time says when it was last played, for trim()
    replay.fd = fd;
    replay.at = at;
    return true;
}

// Removes the recordings played longest ago until the rest fit in
// MAX_BYTES; `kept`, just made, stays.
void trim(const std::string &kept) {
    glob_t g;
    if (glob(dir_join(dir, "tune-*.raw").c_str(), 0, nullptr, &g) != 0) return;
    struct Entry {
        std::string path;
        long long bytes;
        timespec when;
    };
    std::vector<Entry> all;
    long long total = 0;
    for (size_t i = 0; i < g.gl_pathc; ++i) {
        struct stat st;
        if (stat(g.gl_pathv[i], &st) != 0 || !S_ISREG(st.st_mode)) continue;
        all.push_back({g.gl_pathv[i], static_cast<long long>(st.st_size), st.st_mtim});
        total += st.st_size;
    }
    globfree(&g);
    std::sort(all.begin(), all.end(), [](const Entry &a, const Entry &b) {
        return a.when.tv_sec != b.when.tv_sec ? a.when.tv_sec < b.when.tv_sec : a.when.tv_nsec < b.when.tv_nsec;
    });
    for (const Entry &e : all) {
        if (total <= MAX_BYTES) break;
        if (e.path == kept || unlink(e.path.c_str()) != 0) continue;
        total -= e.bytes;
    }
}

// Parts left by a program that stopped while recording.
void clear_stale_parts(const Plan &p) {
    glob_t g;
    if (glob((file_for(p) + ".*.part").c_str(), 0, nullptr, &g) == 0)
        for (size_t i = 0; i < g.gl_pathc; ++i) {
            const char *pid = std::strrchr(g.gl_pathv[i], '.');
            while (pid > g.gl_pathv[i] && pid[-1] != '.') --pid;
            const long n = std::strtol(pid, nullptr, 10);
            if (n > 0 && kill(static_cast<pid_t>(n), 0) != 0 && errno == ESRCH) unlink(g.gl_pathv[i]);
        }
    globfree(&g);
}

void begin_recording(const Plan &p) {
    dir_make(dir);
    clear_stale_parts(p);
    rec.path = file_for(p);
    rec.part = rec.path + "." + std::to_string(getpid()) + ".part";
    rec.fd = open(rec.part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    rec.frames = 0;
    const Header blank = Header();
    if (rec.fd >= 0 && write(rec.fd, &blank, sizeof blank) != static_cast<ssize_t>(sizeof blank)) give_up_recording();
    if (rec.fd < 0) rec = Recording();
}

bool write_all(int fd, const void *data, size_t n) {
    const char *p = static_cast<const char *>(data);
    while (n > 0) {
        const ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Takes `frames` more of the synthesiser's output; once the whole plan is
// written, the recording is kept and the tune goes on from it.
void record(const s16 *out, int frames) {
    const frames_t n = std::min<frames_t>(static_cast<frames_t>(frames), plan.end - rec.frames);
    if (!write_all(rec.fd, out, static_cast<size_t>(n) * 4)) {
        give_up_recording();
        return;
    }
    rec.frames += n;
    if (rec.frames < plan.end) return;
    Header h = Header();
    std::memcpy(h.magic, MAGIC, sizeof MAGIC);
    h.key = plan.key;
    h.rate = plan.rate;
    h.order = ORDER;
    h.frames = plan.end;
    h.loop_from = plan.loop_from;
    const bool kept = pwrite(rec.fd, &h, sizeof h, 0) == static_cast<ssize_t>(sizeof h) && close(rec.fd) == 0 &&
                      rename(rec.part.c_str(), rec.path.c_str()) == 0;
    if (!kept) unlink(rec.part.c_str());
    else trim(rec.path);
    rec = Recording();
    if (kept && open_replay(plan, syn_frames())) syn_skip();
}

// Where frame `at` of the start is in the file, and how many frames from
// there run on in it.
void locate(frames_t at, frames_t *from, frames_t *run) {
    if (at < plan.end) {
        *from = at;
        *run = plan.end - at;
        return;
    }
    const u64 pass = (mus_frames_to_ticks(at, plan.rate) - plan.before) / plan.len;
    if (pass != replay.pass) {
        replay.pass = pass;
        replay.pass_start = first_frame(plan.before + pass * plan.len, plan.rate);
        replay.pass_end = first_frame(plan.before + (pass + 1) * plan.len, plan.rate);
    }
    // Passes differ by a frame at most in length; a longer one repeats the
    // recorded pass's last frame.
    const frames_t recorded = plan.end - plan.loop_from, into = at - replay.pass_start;
    *from = plan.loop_from + std::min(into, recorded - 1);
    *run = into < recorded ? std::min(recorded - into, replay.pass_end - at) : 1;
}

void play_back(s16 *out, int frames) {
    while (frames > 0) {
        frames_t from, run;
        locate(replay.at, &from, &run);
        const int n = static_cast<int>(std::min<frames_t>(run, static_cast<frames_t>(frames)));
        const size_t bytes = static_cast<size_t>(n) * 4;
        if (holding || replay.broken || !read_frames(from, n, out)) {
            replay.broken = replay.broken || !holding;
            std::memset(out, 0, bytes);
        }
        out += 2 * n;
        frames -= n;
        replay.at += static_cast<frames_t>(n);
    }
}
}  // namespace

void tc_set_dir(const std::string &d) { dir = d; }

std::string tc_default_dir() {
    const char *env = std::getenv(TC_DIR_ENV);
    if (env && std::strcmp(env, "off") == 0) return "";
    if (env && env[0] == '/') return env;
    return dir_cache(std::getenv("XDG_CACHE_HOME"), std::getenv("HOME"));
}

bool tc_follow() {
    if (!syn_ready() || (!fresh && generation == mus_generation())) return false;
    fresh = false;
    generation = mus_generation();
    give_up_recording();
    close_replay();
    const bool plays = !dir.empty() && syn_soloed() < 0 && make_plan(&plan);
    if (plays && open_replay(plan, 0)) {
        syn_skip();
        return true;
    }
    syn_follow();
    if (plays && !holding) begin_recording(plan);
    return true;
}

void tc_render(s16 *out, int frames) {
    if (frames <= 0) return;
    if (replay.fd >= 0) {
        play_back(out, frames);
        return;
    }
    syn_render(out, frames);
    if (rec.fd >= 0) record(out, frames);
}

void tc_hold(bool on) {
    holding = on;
    if (on) give_up_recording();
    syn_hold(on);
}

void tc_close() {
    give_up_recording();
    close_replay();
    holding = false;
    fresh = true;
}

bool tc_replaying() { return replay.fd >= 0; }
std::string tc_path() {
    Plan p;
    return !dir.empty() && make_plan(&p) ? file_for(p) : "";
}
