// SPDX-License-Identifier: GPL-3.0-or-later
// The cut-down SoundFont: the original's RIFF layout with an INFO list copied,
// the sample list mapped onto the original file, and preset tables rebuilt
// with only the presets, zones, instruments and samples the tune reaches.
#include "platform/soundfont.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace {

// Record sizes of the preset-data tables.
const size_t PHDR = 38, BAG = 4, MOD = 10, GEN = 4, INST = 22, SHDR = 46;
// Generator numbers of the SoundFont 2 format. The first and last link a zone to the level below
// it; the other two limit the keys and velocities it answers to.
const u16 GEN_INSTRUMENT = 41, GEN_KEYRANGE = 43, GEN_VELRANGE = 44, GEN_SAMPLE = 53;

// Pieces are kept in file order without gaps: one starts where the one before ends, and
// sf_cut_read relies on that to cross from one to the next.
struct Piece {               // a stretch of the cut-down file
    size_t at, size;
    const u8 *mem;           // in memory, or else ...
    long long file_at;       // ... at this offset of the original file
};

// The one current cut, shared by the open handles. `original` is set last by sf_cut, so an empty
// path means there is nothing to open.
std::string original;
std::vector<u8> head, tail;   // everything before the sample data, the preset data
std::vector<Piece> pieces;
size_t total = 0, sample_bytes = 0;
// Presets asked for but not found, as bank * 128 + program.
std::vector<int> missing;

u16 rd16(const u8 *p) { return static_cast<u16>(p[0] | p[1] << 8); }
// The top byte is widened to unsigned before the shift, since shifting it into the sign bit of an
// int must be avoided.
u32 rd32(const u8 *p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<u32>(p[3]) << 24; }
void wr16(std::vector<u8> &v, u16 x) { v.push_back(static_cast<u8>(x)); v.push_back(static_cast<u8>(x >> 8)); }
void wr32(std::vector<u8> &v, u32 x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<u8>(x >> (8 * i)));
}
// `tag` must have four characters; `size` counts the chunk's contents without these eight header
// bytes.
void put_tag(std::vector<u8> &v, const char *tag, u32 size) {
    v.insert(v.end(), tag, tag + 4);
    wr32(v, size);
}

// A view that owns nothing: it points into the preset data sf_cut has read, and is good only as
// long as that buffer lives.
struct Table {
    const u8 *p = nullptr;
    size_t n = 0, rec = 0;   // records, record size
    const u8 *at(size_t i) const { return p + i * rec; }
};

struct Tables {
    Table phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
};

// Both limits are inclusive, low byte first: a key range of 60 to 72 takes 72 and refuses 59. A
// zone without a range generator takes every key or velocity.
bool in_range(const u8 *gens, size_t count, int key, int vel) {
    for (size_t g = 0; g < count; ++g) {
        const u8 *r = gens + g * GEN;
        const u16 op = rd16(r);
        if (op == GEN_KEYRANGE && (key < r[2] || key > r[3])) return false;
        if (op == GEN_VELRANGE && (vel < r[2] || vel > r[3])) return false;
    }
    return true;
}

// The generator `op` of a zone, or -1.
int zone_gen(const Table &gens, size_t first, size_t last, u16 op) {
    // The first match wins. The amount is read as unsigned 16 bits, so it cannot be confused with
    // the -1 for none.
    for (size_t g = first; g < last; ++g)
        if (rd16(gens.at(g)) == op) return rd16(gens.at(g) + 2);
    return -1;
}

// The zones of a preset or instrument `i`: bag indices [first, last).
void zone_span(const Table &hdr, size_t bag_field, size_t i, size_t *first, size_t *last) {
    *first = rd16(hdr.at(i) + bag_field);
    *last = rd16(hdr.at(i + 1) + bag_field);
}

// Copies the zones `keep` (bag indices) of one header into new tables,
// rewriting the one generator that points at the next level through `remap`.
void copy_zones(const Tables &t, bool preset, const std::vector<size_t> &keep, std::vector<u8> &bags,
                std::vector<u8> &mods, std::vector<u8> &gens, u16 link, const std::map<int, int> &remap) {
    // Presets and instruments share the same bag, generator and modulator layout, so one routine
    // serves both levels.
    const Table &bag = preset ? t.pbag : t.ibag, &gen = preset ? t.pgen : t.igen, &mod = preset ? t.pmod : t.imod;
    for (size_t b : keep) {
        // A bag holds the index of its first generator and modulator, so both are noted before the
        // zone's own records are added. With 12 bytes of generators written, the next zone starts
        // at 12 / 4 = 3.
        wr16(bags, static_cast<u16>(gens.size() / GEN));
        wr16(bags, static_cast<u16>(mods.size() / MOD));
        for (size_t g = rd16(bag.at(b)); g < rd16(bag.at(b + 1)) && g < gen.n; ++g) {
            const u8 *r = gen.at(g);
            if (rd16(r) == link) {
                wr16(gens, link);
                // `at` throws for a number that was not kept. build_pdta numbers the instruments
                // and samples reached by the zones it keeps before it copies those zones.
                wr16(gens, static_cast<u16>(remap.at(rd16(r + 2))));
            } else {
                gens.insert(gens.end(), r, r + GEN);
            }
        }
        for (size_t m = rd16(bag.at(b) + 2); m < rd16(bag.at(b + 1) + 2) && m < mod.n; ++m)
            mods.insert(mods.end(), mod.at(m), mod.at(m) + MOD);
    }
}

// Works from the top down to mark what the notes reach, from presets through instrument zones to
// samples, then numbers the survivors and writes the nine tables afresh. False means a broken
// index in the tables; a preset that does not exist is no failure.
bool build_pdta(const Tables &t, const std::vector<SfNote> &notes, std::string *why) {
    // Which presets are asked for, and their notes.
    std::map<int, std::vector<const SfNote *>> wanted;   // bank * 128 + program
    // Bank 1, program 5 becomes 133; the search below takes it apart again with % 128 and / 128.
    for (const SfNote &n : notes) wanted[n.bank * 128 + n.program].push_back(&n);

    std::vector<size_t> presets;                           // phdr indices kept
    std::map<size_t, std::vector<size_t>> preset_zones;    // phdr -> pbag kept
    std::map<int, std::set<size_t>> inst_zones;            // inst -> ibag kept
    for (auto &w : wanted) {
        // The table size stands for "not found". The last record is the terminal one, so the
        // search stops before it.
        size_t found = t.phdr.n;
        for (size_t i = 0; i + 1 < t.phdr.n; ++i)
            if (rd16(t.phdr.at(i) + 20) == w.first % 128 && rd16(t.phdr.at(i) + 22) == w.first / 128) { found = i; break; }
        if (found == t.phdr.n) { missing.push_back(w.first); continue; }
        presets.push_back(found);
        size_t b0, b1;
        zone_span(t.phdr, 24, found, &b0, &b1);
        for (size_t b = b0; b < b1 && b + 1 < t.pbag.n; ++b) {
            const size_t g0 = rd16(t.pbag.at(b)), g1 = rd16(t.pbag.at(b + 1));
            // Checked before the generators are read, as the zone's range comes straight from the
            // file.
            if (g1 > t.pgen.n || g0 > g1) { *why = "a preset zone points past the generators"; return false; }
            const int ins = zone_gen(t.pgen, g0, g1, GEN_INSTRUMENT);
            if (ins < 0) {   // the preset's global zone, kept as it stands
                // Only the first zone can be global; a later one without an instrument is dropped.
                if (b == b0) preset_zones[found].push_back(b);
                continue;
            }
            // The record after the instrument is needed too, because zone_span takes the end of
            // the zones from it.
            if (ins + 1 >= static_cast<int>(t.inst.n)) { *why = "a preset points past the instruments"; return false; }
            size_t i0, i1;
            zone_span(t.inst, 20, static_cast<size_t>(ins), &i0, &i1);
            bool any = false;
            for (size_t z = i0; z < i1 && z + 1 < t.ibag.n; ++z) {
                const size_t h0 = rd16(t.ibag.at(z)), h1 = rd16(t.ibag.at(z + 1));
                if (h1 > t.igen.n || h0 > h1) { *why = "an instrument zone points past the generators"; return false; }
                const int smp = zone_gen(t.igen, h0, h1, GEN_SAMPLE);
                if (smp < 0) {   // the instrument's global zone
                    if (z == i0) inst_zones[ins].insert(z);
                    continue;
                }
                // A note has to fit the preset zone and the instrument zone alike, and one such
                // note is enough to keep the pair.
                for (const SfNote *n : w.second)
                    if (in_range(t.pgen.at(g0), g1 - g0, n->key, n->velocity) &&
                        in_range(t.igen.at(h0), h1 - h0, n->key, n->velocity)) {
                        inst_zones[ins].insert(z);
                        any = true;
                        break;
                    }
            }
            // A preset zone none of whose instrument zones is reached is left out.
            if (any) preset_zones[found].push_back(b);
        }
    }

    // The samples the kept instrument zones play, with their stereo partners.
    std::set<int> samples;
    for (auto &iz : inst_zones)
        for (size_t z : iz.second) {
            // These ranges were checked when the zone was marked.
            const int s = zone_gen(t.igen, rd16(t.ibag.at(z)), rd16(t.ibag.at(z + 1)), GEN_SAMPLE);
            if (s < 0) continue;
            if (s + 1 >= static_cast<int>(t.shdr.n)) { *why = "a zone points past the samples"; return false; }
            samples.insert(s);
            const u16 type = rd16(t.shdr.at(s) + 44), link = rd16(t.shdr.at(s) + 42);
            // Bits 2 and 4 of the type mark the right and left half of a stereo pair. The partner
            // is kept even where no zone reaches it, unless its number falls on or past the
            // terminal record.
            if ((type & 6) && static_cast<size_t>(link) + 1 < t.shdr.n) samples.insert(link);
        }
    std::map<int, int> sample_index, inst_index;
    for (int s : samples) sample_index[s] = static_cast<int>(sample_index.size());
    for (auto &iz : inst_zones) inst_index[iz.first] = static_cast<int>(inst_index.size());
    sample_bytes = 0;
    for (int s : samples) {
        // Positions count 16-bit samples, hence two bytes apiece; an empty or reversed range adds
        // nothing. The sum tells what the notes use, not the size of the cut-down file.
        const u32 start = rd32(t.shdr.at(s) + 20), end = rd32(t.shdr.at(s) + 24);
        if (end > start) sample_bytes += 2u * (end - start);
    }

    std::vector<u8> phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
    for (size_t p : presets) {
        // Name, program and bank are copied, the index of the first zone is replaced, and the rest
        // of the record follows unchanged.
        phdr.insert(phdr.end(), t.phdr.at(p), t.phdr.at(p) + 24);
        wr16(phdr, static_cast<u16>(pbag.size() / BAG));
        phdr.insert(phdr.end(), t.phdr.at(p) + 26, t.phdr.at(p) + PHDR);
        copy_zones(t, true, preset_zones[p], pbag, pmod, pgen, GEN_INSTRUMENT, inst_index);
    }
    // The terminal record's zone index marks where the last real preset ends. Without it that
    // preset's zones would have no end.
    const u8 eop[PHDR] = {'E', 'O', 'P'};
    phdr.insert(phdr.end(), eop, eop + 24);
    wr16(phdr, static_cast<u16>(pbag.size() / BAG));
    phdr.insert(phdr.end(), eop + 26, eop + PHDR);
    for (auto &iz : inst_zones) {
        inst.insert(inst.end(), t.inst.at(iz.first), t.inst.at(iz.first) + 20);
        wr16(inst, static_cast<u16>(ibag.size() / BAG));
        // The set hands the zones over in ascending order, so a global zone stays first, where the
        // format wants it.
        copy_zones(t, false, std::vector<size_t>(iz.second.begin(), iz.second.end()), ibag, imod, igen,
                   GEN_SAMPLE, sample_index);
    }
    const u8 eoi[INST] = {'E', 'O', 'I'};
    inst.insert(inst.end(), eoi, eoi + 20);
    wr16(inst, static_cast<u16>(ibag.size() / BAG));
    for (std::vector<u8> *bags : {&pbag, &ibag}) {   // each bag list ends with a terminal entry
        std::vector<u8> &gens = bags == &pbag ? pgen : igen, &mods = bags == &pbag ? pmod : imod;
        // The indices are taken before the zero records are added, so they point at those records
        // and close the last real zone.
        wr16(*bags, static_cast<u16>(gens.size() / GEN));
        wr16(*bags, static_cast<u16>(mods.size() / MOD));
        gens.insert(gens.end(), GEN, 0);
        mods.insert(mods.end(), MOD, 0);
    }
    for (int s : samples) {
        const u8 *r = t.shdr.at(s);
        // Start, end and loop positions stay as they are, because the sample data is mapped whole
        // and nothing in it moves.
        shdr.insert(shdr.end(), r, r + 42);
        const u16 type = rd16(r + 44), link = rd16(r + 42);
        auto it = sample_index.find(link);
        // The partner's old number means nothing in the new table. It is translated, or set to 0
        // for a sample that is not half of a pair or whose partner was not kept.
        wr16(shdr, static_cast<u16>((type & 6) && it != sample_index.end() ? it->second : 0));
        wr16(shdr, type);
    }
    const u8 eos[SHDR] = {'E', 'O', 'S'};
    shdr.insert(shdr.end(), eos, eos + SHDR);

    tail.clear();
    // The size is not known yet; it is filled in once the tables have been added.
    put_tag(tail, "LIST", 0);
    tail.insert(tail.end(), {'p', 'd', 't', 'a'});
    const std::pair<const char *, std::vector<u8> *> parts[] = {{"phdr", &phdr}, {"pbag", &pbag}, {"pmod", &pmod},
                                                                {"pgen", &pgen}, {"inst", &inst}, {"ibag", &ibag},
                                                                {"imod", &imod}, {"igen", &igen}, {"shdr", &shdr}};
    for (auto &p : parts) {
        put_tag(tail, p.first, static_cast<u32>(p.second->size()));
        tail.insert(tail.end(), p.second->begin(), p.second->end());
    }
    // The list's size leaves out its own tag and size field, eight bytes.
    const u32 list = static_cast<u32>(tail.size() - 8);
    std::memcpy(&tail[4], &list, 4);   // little-endian, as RIFF wants
    return true;
}

// The chunks of a LIST: tag -> (offset in `data`, size).
bool sub_chunks(const std::vector<u8> &data, std::map<std::string, std::pair<size_t, size_t>> *out) {
    // Starts past the four-byte list type that sf_cut keeps at the front of the buffer.
    for (size_t at = 4; at + 8 <= data.size();) {
        const u32 size = rd32(&data[at + 4]);
        // Written as a subtraction so that a huge size cannot wrap round; the loop condition has
        // made sure the eight bytes are there.
        if (size > data.size() - at - 8) return false;
        (*out)[std::string(reinterpret_cast<const char *>(&data[at]), 4)] = {at + 8, size};
        // Chunks are padded to an even length: a size of 5 moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return true;
}

// One reader of the cut. `pos` counts in the cut-down file and has no fixed relation to where `f`
// stands in the original.
struct Handle {
    std::FILE *f;
    long long pos;
};
}  // namespace

void sf_cut_clear() {
    original.clear();
    head.clear();
    tail.clear();
    pieces.clear();
    missing.clear();
    total = sample_bytes = 0;
}

// Collects the INFO and preset lists in memory, notes where the sample data lies, rebuilds the
// presets, and lays the result out as three pieces. The earlier cut is dropped first, so after a
// failure there is none to open.
bool sf_cut(const char *path, const std::vector<SfNote> &notes, std::string *why) {
    sf_cut_clear();
    std::string reason;
    // From here on a reason can be written without asking whether the caller wants it.
    if (!why) why = &reason;
    std::FILE *f = std::fopen(path, "rb");
    if (!f) { *why = "cannot be opened"; return false; }
    u8 riff[12];
    std::vector<u8> info, pdta;
    long long sdta_at = -1;
    u32 sdta_size = 0;
    bool ok = std::fread(riff, 1, 12, f) == 12 && !std::memcmp(riff, "RIFF", 4) && !std::memcmp(riff + 8, "sfbk", 4);
    while (ok) {
        u8 h[12];
        const long long at = std::ftell(f);
        // The normal way out: no further full chunk header, with `ok` still true.
        if (std::fread(h, 1, 8, f) != 8) break;
        const u32 size = rd32(h + 4);
        // Order matters: the list type is read only for a LIST with room for it. Otherwise the
        // file stands right after the header, and the chunk is skipped from there.
        if (std::memcmp(h, "LIST", 4) || size < 4 || std::fread(h + 8, 1, 4, f) != 4) {
            ok = std::fseek(f, static_cast<long>(size + (size & 1)), SEEK_CUR) == 0;
            continue;
        }
        std::vector<u8> *keep = !std::memcmp(h + 8, "INFO", 4) ? &info : !std::memcmp(h + 8, "pdta", 4) ? &pdta : nullptr;
        if (keep) {
            // The list type stays in front, so the vector's size is the chunk's size and INFO can
            // be written back as it is.
            keep->assign(h + 8, h + 12);
            keep->resize(size);
            ok = std::fread(keep->data() + 4, 1, size - 4, f) == size - 4 &&
                 (!(size & 1) || std::fseek(f, 1, SEEK_CUR) == 0);
        } else {
            // The contents begin after the tag, size and list type, 12 bytes on; the list type is
            // taken off the size.
            if (!std::memcmp(h + 8, "sdta", 4)) sdta_at = at + 12, sdta_size = size - 4;
            ok = std::fseek(f, at + 8 + size + (size & 1), SEEK_SET) == 0;
        }
    }
    std::fclose(f);
    if (!ok || info.empty() || pdta.empty() || sdta_at < 0) {
        *why = "is not a SoundFont (RIFF sfbk with INFO, sdta and pdta lists)";
        return false;
    }

    std::map<std::string, std::pair<size_t, size_t>> chunks;
    Tables t;
    const std::pair<const char *, std::pair<Table *, size_t>> tables[] = {
        {"phdr", {&t.phdr, PHDR}}, {"pbag", {&t.pbag, BAG}}, {"pmod", {&t.pmod, MOD}},
        {"pgen", {&t.pgen, GEN}},  {"inst", {&t.inst, INST}}, {"ibag", {&t.ibag, BAG}},
        {"imod", {&t.imod, MOD}},  {"igen", {&t.igen, GEN}},  {"shdr", {&t.shdr, SHDR}}};
    ok = sub_chunks(pdta, &chunks);
    for (auto &tb : tables) {
        auto it = chunks.find(tb.first);
        // A table must be there, hold something and divide evenly into records, or indexing it
        // would run past its end.
        if (!ok || it == chunks.end() || it->second.second % tb.second.second != 0 || it->second.second == 0) {
            *why = std::string("has no usable ") + tb.first + " table";
            return false;
        }
        tb.second.first->p = &pdta[it->second.first];
        tb.second.first->rec = tb.second.second;
        tb.second.first->n = it->second.second / tb.second.second;
    }
    // The terminal records are checked as well, since they supply the end of the last preset's
    // zones.
    for (size_t i = 0; i < t.phdr.n; ++i)
        if (rd16(t.phdr.at(i) + 24) >= t.pbag.n) { *why = "a preset points past its zones"; return false; }
    for (size_t i = 0; i < t.inst.n; ++i)
        if (rd16(t.inst.at(i) + 20) >= t.ibag.n) { *why = "an instrument points past its zones"; return false; }
    if (!build_pdta(t, notes, why)) return false;

    head.assign(riff, riff + 12);
    put_tag(head, "LIST", static_cast<u32>(info.size()));
    head.insert(head.end(), info.begin(), info.end());
    put_tag(head, "LIST", sdta_size + 4);
    head.insert(head.end(), {'s', 'd', 't', 'a'});
    // The padding byte is counted as part of the sample piece, which keeps the preset list on an
    // even offset from it.
    total = head.size() + sdta_size + (sdta_size & 1) + tail.size();
    const u32 riff_size = static_cast<u32>(total - 8);
    std::memcpy(&head[4], &riff_size, 4);
    // The pieces point into `head` and `tail`, so neither may grow from here on while the cut is
    // in use.
    pieces.push_back({0, head.size(), head.data(), 0});
    pieces.push_back({head.size(), sdta_size + (sdta_size & 1), nullptr, sdta_at});
    pieces.push_back({head.size() + sdta_size + (sdta_size & 1), tail.size(), tail.data(), 0});
    original = path;
    return true;
}

const std::vector<int> &sf_cut_missing() { return missing; }
size_t sf_cut_size() { return total; }
size_t sf_cut_sample_bytes() { return sample_bytes; }

// Every handle opens the original for itself and starts at 0, so several can read side by side.
// Null without a cut or when the file will not open; the handle is given back through
// sf_cut_close.
void *sf_cut_open() {
    if (original.empty()) return nullptr;
    std::FILE *f = std::fopen(original.c_str(), "rb");
    if (!f) return nullptr;
    return new Handle{f, 0};
}

bool sf_cut_read(void *handle, void *buf, size_t n) {
    Handle *h = static_cast<Handle *>(handle);
    // All or nothing: a read reaching past the end is refused outright instead of being cut short.
    if (h->pos < 0 || static_cast<size_t>(h->pos) > total || n > total - static_cast<size_t>(h->pos)) return false;
    u8 *out = static_cast<u8 *>(buf);
    size_t at = static_cast<size_t>(h->pos);
    for (const Piece &p : pieces) {
        if (!n) break;
        if (at >= p.at + p.size) continue;
        // With a head of 100 bytes, 50 bytes from position 90 take 10 here and the other 40 from
        // the start of the sample data.
        const size_t off = at - p.at, take = std::min(n, p.size - off);
        if (p.mem) {
            // The file is sought for every stretch, because its own position is not kept in step
            // with `pos`.
            std::memcpy(out, p.mem + off, take);
        } else if (std::fseek(h->f, static_cast<long>(p.file_at + static_cast<long long>(off)), SEEK_SET) != 0 ||
                   std::fread(out, 1, take, h->f) != take) {
            return false;
        }
        out += take;
        at += take;
        n -= take;
    }
    // Reached only when no file read failed, so a failed read leaves the position where it was.
    h->pos = static_cast<long long>(at);
    return n == 0;
}

bool sf_cut_seek(void *handle, long long offset, int origin) {
    Handle *h = static_cast<Handle *>(handle);
    // Anything but SEEK_SET and SEEK_CUR counts from the end: with 1000 bytes in all, -100 leads
    // to 900.
    const long long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? h->pos : static_cast<long long>(total);
    const long long to = base + offset;
    // The end itself is a valid place to stand; a refused seek does not move the handle.
    if (to < 0 || to > static_cast<long long>(total)) return false;
    h->pos = to;
    return true;
}

long long sf_cut_tell(void *handle) { return static_cast<Handle *>(handle)->pos; }

// Ends the handle's life along with its file; the cut stays for other handles.
void sf_cut_close(void *handle) {
    Handle *h = static_cast<Handle *>(handle);
    std::fclose(h->f);
    delete h;
}
