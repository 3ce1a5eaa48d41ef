// SPDX-License-Identifier: GPL-3.0-or-later
// The score: sections of parallel voices written as note words, compiled to
// timed MIDI events. Format in docs/assets.md. In short:
//   tempo 120
//   section 13
//   voice ch=1 prog=0 vel=80 gate=90
//     c4:q e4 g4 c5:h | ( d4:e e4 )x2 r:q c4+e4+g4:w
#include <algorithm>
#include <cctype>
#include <map>
#include "assetc.h"
#include "lines.h"

namespace assetc {

namespace {

// Compiles a score into a tune: a list of MIDI events at absolute ticks, the section starts and
// the total length. run reads the lines in order and passes voice headers to voice_line and notes
// to note_word, which append events through add. Voices of a section run in parallel, so each
// starts again at the section's first tick, and the longest sets the section's end. Events
// therefore pile up out of time order and are sorted once, after the last section is closed.
// Faults throw AssetError with the line.
struct Voice {
    int channel = 0;       // 0-based
    int program = -1;      // -1: no program change
    int velocity = 90;
    int gate = 90;         // percent of the note's length that sounds
    uint32_t duration = 96;
    uint32_t tick = 0;     // from the section's start
};

// General MIDI percussion keys. The names work on whatever channel the voice has; choosing the
// drum channel is up to the score.
const std::map<std::string, int> drums = {
    {"kick", 36}, {"rim", 37}, {"snare", 38}, {"clap", 39}, {"hat", 42}, {"pedal", 44}, {"tom", 45},
    {"openhat", 46}, {"hitom", 48}, {"crash", 49}, {"ride", 51}, {"tamb", 54}, {"bell", 53}, {"shaker", 70},
};

// c4 = 60. Returns -1 when the word is not a pitch.
int pitch_of(const std::string &w) {
    // Drum names go first, as some of them begin with a note letter.
    auto d = drums.find(w);
    if (d != drums.end()) return d->second;
    if (w.empty()) return -1;
    // The table is indexed from a, but octaves start at c, so a and b hold the highest offsets.
    static const int base[7] = {9, 11, 0, 2, 4, 5, 7};   // a b c d e f g
    char l = static_cast<char>(std::tolower(static_cast<unsigned char>(w[0])));
    if (l < 'a' || l > 'g') return -1;
    int p = base[l - 'a'];
    size_t i = 1;
    // A b after the letter is a flat only if something follows it: bb3 is b flat, b3 is plain b.
    if (i < w.size() && w[i] == '#') { ++p; ++i; }
    else if (i < w.size() && w[i] == 'b' && i + 1 < w.size()) { --p; ++i; }
    if (i >= w.size()) return -1;
    bool neg = false;
    if (w[i] == '-') { neg = true; ++i; }
    if (i >= w.size() || !std::isdigit(static_cast<unsigned char>(w[i])) || i + 1 != w.size()) return -1;
    int oct = (w[i] - '0') * (neg ? -1 : 1);
    // Octave -1 starts at 0, so a4 is 5 * 12 + 9 = 69 and cb4 is 59. The top is g9 = 127; g#9
    // would be 128 and is refused.
    int m = (oct + 1) * 12 + p;
    return (m < 0 || m > 127) ? -1 : m;
}

// w h q e s t, then 3 (triplet) and/or '.' (dotted).
long duration_of(const std::string &d, int ppq) {
    static const std::map<char, int> div = {{'w', 1}, {'h', 2}, {'q', 4}, {'e', 8}, {'s', 16}, {'t', 32}};
    if (d.empty() || !div.count(d[0])) return -1;
    // With 96 ticks to a quarter, q is 96, e is 48, e3 is 32 and q. is 144. The 3 must stand
    // before the dot: e3. is accepted, e.3 is not.
    long ticks = 4L * ppq / div.at(d[0]);
    size_t i = 1;
    if (i < d.size() && d[i] == '3') { ticks = ticks * 2 / 3; ++i; }
    if (i < d.size() && d[i] == '.') { ticks = ticks * 3 / 2; ++i; }
    return i == d.size() ? ticks : -1;
}

// State of one compilation, used for a single run. file is a reference, so the name passed in must
// outlive the object.
struct Compiler {
    Tune tune;
    const std::string &file;
    // Absolute ticks. section_end is the furthest end of the voices closed so far and becomes
    // final in end_section.
    uint32_t section_start = 0, section_end = 0;
    bool in_section = false;
    Voice voice;
    bool in_voice = false;
    int beats_per_bar = 4;
    // Open repeat groups: where each began in the event list and the tick.
    struct Group { size_t first_event; uint32_t tick; };
    // A group keeps an index rather than an iterator, because the event list may move in memory as
    // it grows.
    std::vector<Group> groups;

    explicit Compiler(const std::string &f) : file(f) {}

    // order settles events on the same tick: 0 section marker, 1 program change, 2 note off, 3
    // note on.
    void add(uint32_t tick, int order, Bytes data) { tune.events.push_back({tick, order, std::move(data)}); }

    // Does nothing when no voice is open, so callers need not check. It must run before voice is
    // reset, or the length of the old voice would be lost.
    void end_voice(int line) {
        if (!in_voice) return;
        if (!groups.empty()) throw AssetError(file, line, "a repeat group is still open at the end of the voice");
        section_end = std::max(section_end, section_start + voice.tick);
        in_voice = false;
    }
    void end_section(int line) {
        end_voice(line);
        if (!in_section) return;
        uint32_t ppq = static_cast<uint32_t>(tune.ppq);
        // A section ends on a beat so that the next marker stands on one.
        section_end = (std::max(section_end, section_start + 1) + ppq - 1) / ppq * ppq;
        // The next section takes its start from this length.
        tune.length = section_end;
        in_section = false;
    }

    // Handles one word of a voice. Bar lines, group marks and velocity changes take no time
    // themselves; a closing group adds the time of its extra passes, and a note, chord or rest
    // moves voice.tick on by its duration.
    void note_word(const std::string &w, int line) {
        if (w == "|") {
            // A bar line must fall on a whole bar from the section's start.
            uint32_t bar = static_cast<uint32_t>(tune.ppq * beats_per_bar);
            if (voice.tick % bar != 0)
                throw AssetError(file, line, "bar line at beat " + std::to_string(voice.tick / tune.ppq) +
                                                 ", not on a bar of " + std::to_string(beats_per_bar) + " beats");
            return;
        }
        // The parenthesis must be a word of its own; in (c4 it would be read as part of a note and
        // refused.
        if (w == "(") {
            groups.push_back({tune.events.size(), voice.tick});
            return;
        }
        if (w[0] == ')') {
            if (groups.empty()) throw AssetError(file, line, "')' without '('");
            long times = 1;
            if (w.size() > 1) {
                if (w[1] != 'x') throw AssetError(file, line, "a group closes with ')' or ')xN'");
                times = parse_number(w.substr(2), file, line);
                if (times < 1 || times > 999) throw AssetError(file, line, "repeat count must be 1..999");
            }
            Group g = groups.back();
            groups.pop_back();
            uint32_t span = voice.tick - g.tick;
            // Events are unsorted until the end of run, so the tail from first_event is exactly
            // this group, with inner groups already expanded. It has to be a copy, since add grows
            // the list being read.
            std::vector<MidiEvent> body(tune.events.begin() + static_cast<long>(g.first_event), tune.events.end());
            for (long k = 1; k < times; ++k)
                for (const MidiEvent &e : body) add(e.tick + span * static_cast<uint32_t>(k), e.order, e.data);
            // The first pass has already moved the tick, so only the extra ones count: a span of
            // 96 with x3 puts copies at +96 and +192 and adds 192.
            voice.tick += span * static_cast<uint32_t>(times - 1);
            return;
        }
        if (w[0] == '!') {
            long v = parse_number(w.substr(1), file, line);
            if (v < 1 || v > 127) throw AssetError(file, line, "velocity must be 1..127");
            voice.velocity = static_cast<int>(v);
            return;
        }
        // A word without a colon keeps the last duration, so in c4:q e4 both are quarters. A rest
        // sets it too.
        std::string head = w, dur;
        size_t colon = w.find(':');
        if (colon != std::string::npos) {
            head = w.substr(0, colon);
            dur = w.substr(colon + 1);
            long d = duration_of(dur, tune.ppq);
            if (d < 0) throw AssetError(file, line, "unknown duration '" + dur + "' (w h q e s t, 3 triplet, . dotted)");
            voice.duration = static_cast<uint32_t>(d);
        }
        std::vector<int> pitches;
        if (head != "r") {
            size_t pos = 0;
            // The <= lets an empty last piece through to pitch_of, so c4+ or a bare :q is refused
            // instead of passing as a shorter chord.
            while (pos <= head.size()) {
                size_t plus = head.find('+', pos);
                if (plus == std::string::npos) plus = head.size();
                int p = pitch_of(head.substr(pos, plus - pos));
                if (p < 0) throw AssetError(file, line, "not a note: '" + head.substr(pos, plus - pos) + "'");
                pitches.push_back(p);
                pos = plus + 1;
            }
        }
        uint32_t start = section_start + voice.tick;
        // 96 ticks at gate 90 sound for 86, rounded down. At least 1 tick keeps the note off
        // behind its note on.
        uint32_t sound = std::max<uint32_t>(1, voice.duration * static_cast<uint32_t>(voice.gate) / 100);
        for (int p : pitches) {
            // At gate 100 the note off falls on the next note's tick; its lower order puts it
            // first, so a repeated pitch is not cut off as it starts.
            add(start, 3, {static_cast<uint8_t>(0x90 | voice.channel), static_cast<uint8_t>(p),
                           static_cast<uint8_t>(voice.velocity)});
            add(start + sound, 2, {static_cast<uint8_t>(0x80 | voice.channel), static_cast<uint8_t>(p), 64});
        }
        voice.tick += voice.duration;
    }

    // Opens a voice from its name=value fields. An unknown name and a value out of range end in
    // the same error.
    void voice_line(const std::vector<std::string> &t, int line) {
        end_voice(line);
        if (!in_section) throw AssetError(file, line, "voice outside a section");
        // Back to the defaults and tick 0, so nothing, such as a velocity set with !, carries over
        // from the previous voice.
        voice = Voice();
        bool have_ch = false;
        for (size_t i = 1; i < t.size(); ++i) {
            size_t eq = t[i].find('=');
            if (eq == std::string::npos) throw AssetError(file, line, "expected name=value, got '" + t[i] + "'");
            std::string k = t[i].substr(0, eq);
            long v = parse_number(t[i].substr(eq + 1), file, line);
            if (k == "ch" && v >= 1 && v <= 16) { voice.channel = static_cast<int>(v - 1); have_ch = true; }
            else if (k == "prog" && v >= 0 && v <= 127) voice.program = static_cast<int>(v);
            else if (k == "vel" && v >= 1 && v <= 127) voice.velocity = static_cast<int>(v);
            else if (k == "gate" && v >= 1 && v <= 100) voice.gate = static_cast<int>(v);
            else throw AssetError(file, line, "bad voice field '" + t[i] + "'");
        }
        if (!have_ch) throw AssetError(file, line, "a voice needs ch=1..16");
        if (voice.program >= 0)
            add(section_start, 1, {static_cast<uint8_t>(0xC0 | voice.channel), static_cast<uint8_t>(voice.program)});
        in_voice = true;
    }

    void run(const std::string &text) {
        bool have_tempo = false;
        // Remembered for faults found only after the last line, such as a group left open.
        int last = 1;
        for (const Line &ln : split_lines(text)) {
            last = ln.number;
            if (is_comment(ln.text)) continue;
            std::vector<std::string> t = split_words(ln.text);
            if (t.empty()) continue;
            if (t[0] == "tempo") {
                if (have_tempo || in_section) throw AssetError(file, ln.number, "one tempo, before the first section");
                if (t.size() != 2) throw AssetError(file, ln.number, "tempo takes beats per minute");
                long b = parse_number(t[1], file, ln.number);
                if (b < 20 || b > 400) throw AssetError(file, ln.number, "tempo must be 20..400");
                tune.bpm = static_cast<int>(b);
                have_tempo = true;
            } else if (t[0] == "section") {
                // Closing the old section first is what brings tune.length up to date for the new
                // start.
                end_section(ln.number);
                if (t.size() != 2) throw AssetError(file, ln.number, "section takes its number");
                long n = parse_number(t[1], file, ln.number);
                if (n < 0 || n > 999) throw AssetError(file, ln.number, "section number must be 0..999");
                for (auto &s : tune.sections)
                    if (s.first == n) throw AssetError(file, ln.number, "section " + t[1] + " given twice");
                section_start = section_end = tune.length;
                tune.sections.push_back({static_cast<int>(n), section_start});
                std::string mark = "section " + std::to_string(n);
                // A marker meta event. Its length fits one byte, as the longest text, section 999,
                // has 11 characters.
                Bytes meta = {0xFF, 0x06, static_cast<uint8_t>(mark.size())};
                meta.insert(meta.end(), mark.begin(), mark.end());
                add(section_start, 0, meta);
                in_section = true;
            } else if (t[0] == "meter") {
                if (t.size() != 2) throw AssetError(file, ln.number, "meter takes the beats in a bar");
                long b = parse_number(t[1], file, ln.number);
                if (b < 1 || b > 16) throw AssetError(file, ln.number, "meter must be 1..16 beats");
                // Stays in force for later sections until another meter line, and does not close
                // the open voice.
                beats_per_bar = static_cast<int>(b);
            } else if (t[0] == "voice") {
                voice_line(t, ln.number);
            } else {
                if (!in_voice) throw AssetError(file, ln.number, "notes outside a voice");
                for (const std::string &w : t) note_word(w, ln.number);
            }
        }
        end_section(last);
        if (tune.sections.empty()) throw AssetError(file, last, "the score has no section");
        // The MIDI writer subtracts neighbouring ticks as unsigned numbers, so they must ascend. A
        // stable sort keeps equal events, such as the notes of a chord, in the order they were
        // written.
        std::stable_sort(tune.events.begin(), tune.events.end(), [](const MidiEvent &a, const MidiEvent &b) {
            return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
        });
    }
};

}  // namespace

Tune compile_score(const std::string &text, const std::string &name) {
    Compiler c(name);
    c.run(text);
    return c.tune;
}

}  // namespace assetc
