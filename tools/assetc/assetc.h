// SPDX-License-Identifier: GPL-3.0-or-later
// The asset compiler: turns the readable sources under assets/ into the
// exact binary files the game loads. Every parser here reports a fault as
// an AssetError whose text starts with "file:line: ".
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetc {

typedef std::vector<uint8_t> Bytes;

struct AssetError : std::runtime_error {
    AssetError(const std::string &file, int line, const std::string &msg);
};

// ---- graphics sources (.gfx) -----------------------------------------------
// Compiles the text of one graphics source; `name` is used in messages.
// `expected` is the exact size of the output (or -1 to accept any size).
Bytes compile_gfx(const std::string &text, const std::string &name, long expected);

// ---- the palette -----------------------------------------------------------
// 768 bytes, components 0..63, from "color" and "ramp" lines.
Bytes compile_palette(const std::string &text, const std::string &name);

// ---- caverns (.cave) -------------------------------------------------------
static const int CAVE_RECORD = 746;
// One 746-byte record of the level-set file.
Bytes compile_cave(const std::string &text, const std::string &name);
// The source of one record, which compile_cave turns back into the same
// bytes; a record the source cannot express throws an AssetError.
std::string write_cave(const Bytes &record, const std::string &name);

// ---- the score and the MIDI writer -----------------------------------------
struct MidiEvent {
    uint32_t tick;
    int order;            // ties at one tick: meta first, then offs, then ons
    Bytes data;           // status byte and data bytes, or FF type len data
};
struct Tune {
    int ppq = 96;
    int bpm = 120;
    std::vector<MidiEvent> events;
    std::vector<std::pair<int, uint32_t>> sections;   // number, first tick
    uint32_t length = 0;                              // ticks
};
Tune compile_score(const std::string &text, const std::string &name);
// A standard MIDI file, format 0, from a tune.
Bytes write_midi(const Tune &tune);

// ---- samples ----------------------------------------------------------------
static const int SAMPLE_RATE = 22050;
std::vector<int16_t> synth_pick();
std::vector<int16_t> synth_jump();
std::vector<int16_t> synth_die();
// A 16-bit mono PCM WAV file; false when it cannot be written.
bool write_wav(const std::string &path, const std::vector<int16_t> &pcm);

// ---- review pictures ---------------------------------------------------------
// Writes an 8-bit RGB PNG of w x h palette indices, each pixel scale x scale.
bool write_png(const std::string &path, const Bytes &indices, int w, int h,
               const Bytes &palette, int scale);
// Lays out the frames of one gfxdata file (by its base name, e.g. "hrobo")
// in a grid ready for write_png; `bank` colours small pixel values.
// Returns false when the name is unknown.
bool layout_gfx(const std::string &base, const Bytes &data, int bank,
                Bytes &out, int &w, int &h);

// ---- the whole build -----------------------------------------------------------
// Compiles every source under `src` into `out`; returns the number of
// warnings (missing graphics sources). Throws AssetError on faults.
int build_all(const std::string &src, const std::string &out);

// Helpers shared by the parsers.
std::string read_text(const std::string &path, bool &ok);
bool write_bytes(const std::string &path, const Bytes &b);
long parse_number(const std::string &tok, const std::string &file, int line);

}  // namespace assetc
