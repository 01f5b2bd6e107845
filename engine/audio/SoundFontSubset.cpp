/*
 * Finds the bank and program pairs a MIDI file sounds, and cuts a SoundFont 2 file down to the
 * presets for such pairs. The cut follows pointers downwards, from presets to instruments to
 * samples, then renumbers what it keeps and writes new tables and sample data with the offsets
 * adjusted. Malformed tables and features it does not carry over give an empty string instead of a
 * partial font. The list of pairs must be sorted, because presets are looked up in it by binary
 * search; the MIDI scan returns it that way.
 */
#include "engine/audio/SoundFontSubset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace eng {

// ---------------------------------------------------------------- MIDI

namespace {

// A cursor over [at, end) of a buffer it does not own. Once a read overruns, `ok` stays false and
// further bytes read as 0, so a caller can parse a whole event and test `ok` once afterwards.
struct MidiReader {
  const std::vector<uint8_t>& b;
  size_t at = 0, end = 0;
  bool ok = true;

  uint8_t byte() {
    if (at >= end) {
      ok = false;
      return 0;
    }
    return b[at++];
  }
  // At most four bytes, the limit of the MIDI file format: 0x83 0x60 gives 3 * 128 + 96 = 480, and
  // a fourth byte that still has its high bit set is an error.
  uint32_t varLen() {
    uint32_t v = 0;
    for (int i = 0; i < 4 && ok; ++i) {
      uint8_t c = byte();
      v = v << 7 | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    ok = false;
    return 0;
  }
  void skip(size_t n) {
    // Compared with what is left, not as at + n, so a huge length cannot wrap around; `at` never
    // passes `end`.
    if (n > end - at) ok = false;
    at = ok ? at + n : end;
  }
};

// Does no bounds check: callers make sure that `bytes` bytes exist at `at`.
uint32_t big(const std::vector<uint8_t>& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + size_t(i)];
  return v;
}

constexpr int kDrumChannel = 9;

}  // namespace

std::vector<MidiInstrument> instrumentsSounded(const std::vector<uint8_t>& midi) {
  if (midi.size() < 14 || std::memcmp(midi.data(), "MThd", 4) != 0) return {};
  // The header's own length field is used, so a header longer than the usual six bytes is stepped
  // over.
  const size_t headerEnd = 8 + size_t(big(midi, 4, 4));
  const int tracks = int(big(midi, 10, 2));
  std::set<MidiInstrument> sounded;
  // Across tracks: every program a channel is given, for channels with notes.
  std::array<std::set<int>, 16> programsOf, banksOf;
  std::array<bool, 16> hasNotes{};
  // A channel that is never given a program or bank plays 0, so 0 is always a candidate.
  for (auto& s : programsOf) s.insert(0);
  for (auto& s : banksOf) s.insert(0);

  size_t at = headerEnd;
  for (int t = 0; t < tracks && at + 8 <= midi.size(); ++t) {
    const size_t length = big(midi, at + 4, 4);
    const bool isTrack = std::memcmp(&midi[at], "MTrk", 4) == 0;
    // A track that claims more than the file holds is cut at the file's end, and its events up to
    // there still count.
    MidiReader r{midi, at + 8, std::min(midi.size(), at + 8 + length)};
    at = r.end;
    if (!isTrack) continue;
    // Followed per track in file order, starting at 0; what other tracks set for the same channel
    // is handled after the loop.
    std::array<int, 16> program{}, bank{};
    uint8_t status = 0;
    while (r.ok && r.at < r.end) {
      r.varLen();
      uint8_t first = r.byte();
      if (first == 0xFF) {  // meta event
        r.byte();
        r.skip(r.varLen());
        continue;
      }
      if (first == 0xF0 || first == 0xF7) {  // system exclusive
        r.skip(r.varLen());
        status = 0;
        continue;
      }
      uint8_t data1;
      if (first & 0x80) {
        status = first;
        data1 = r.byte();
      } else {
        // The byte just read is already the first data byte, and the previous status applies
        // again: 0x90 60 90, then after a delta 64 90, is two note-ons.
        data1 = first;  // running status
      }
      // Data with no status before it cannot be interpreted, so the rest of this track is dropped
      // and what was found so far is kept.
      if (!(status & 0x80)) break;
      const int kind = status & 0xF0, ch = status & 0x0F;
      // Program change and channel pressure carry one data byte; reading a second would swallow
      // the next event's delta time.
      const uint8_t data2 = kind == 0xC0 || kind == 0xD0 ? 0 : r.byte();
      if (kind == 0xC0) {
        program[size_t(ch)] = data1 & 0x7F;
        programsOf[size_t(ch)].insert(data1 & 0x7F);
      } else if (kind == 0xB0 && data1 == 0) {
        bank[size_t(ch)] = data2 & 0x7F;
        banksOf[size_t(ch)].insert(data2 & 0x7F);
      } else if (kind == 0x90 && data2 > 0) {
        hasNotes[size_t(ch)] = true;
        // Note-ons of velocity 0 are note-offs and were excluded above. Drums are filed under bank
        // 128, where SoundFonts keep percussion, whatever bank the channel was given.
        sounded.insert({ch == kDrumChannel ? 128 : bank[size_t(ch)], program[size_t(ch)]});
      }
    }
  }
  // With several tracks, one may set the program for notes that lie in another, which the
  // per-track state misses. Each combination of a sounding channel's banks and programs is added
  // instead: programs {0, 12} with bank {0} give (0, 0) and (0, 12). This may name more than is
  // played, but does not leave out a pair.
  if (tracks > 1)
    for (int ch = 0; ch < 16; ++ch) {
      if (!hasNotes[size_t(ch)]) continue;
      for (int p : programsOf[size_t(ch)])
        if (ch == kDrumChannel)
          sounded.insert({128, p});
        else
          for (int bk : banksOf[size_t(ch)]) sounded.insert({bk, p});
    }
  // The set yields the pairs sorted and without duplicates, as soundFontSubset() needs them.
  return {sounded.begin(), sounded.end()};
}

// ---------------------------------------------------------------- SoundFont 2

namespace {

uint32_t le(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}

void putLe(std::string& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(char(v >> (8 * i)));
}

void setLe(std::string& rec, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) rec[at + size_t(i)] = char(v >> (8 * i));
}

struct Chunk {
  // Both are views into the font's bytes, which must outlive the chunk.
  std::string_view id;
  std::string_view body;
};

/// The chunks inside `body` (a RIFF form or LIST after its type); nullopt when one overruns it.
std::optional<std::vector<Chunk>> chunksOf(std::string_view body) {
  std::vector<Chunk> out;
  size_t at = 0;
  while (at + 8 <= body.size()) {
    const size_t size = le(body, at + 4, 4);
    // Tested against the remaining bytes so that the addition cannot overflow.
    if (size > body.size() - at - 8) return std::nullopt;
    out.push_back({body.substr(at, 4), body.substr(at + 8, size)});
    // Chunks are padded to an even length that the size field leaves out: a size of 5 advances 8 +
    // 5 + 1 = 14 bytes.
    at += 8 + size + (size & 1);
  }
  return out;
}

const Chunk* find(const std::vector<Chunk>& chunks, std::string_view id) {
  for (const Chunk& c : chunks)
    if (c.id == id) return &c;
  return nullptr;
}

/// A pdta table: fixed-size records, the last a terminal one.
struct Table {
  std::string_view body;
  size_t recordSize = 0;
  // Includes the terminal record, so real entries are those with i + 1 < count().
  size_t count() const { return body.size() / recordSize; }
  std::string_view record(size_t i) const { return body.substr(i * recordSize, recordSize); }
  uint32_t field(size_t i, size_t offset, int bytes) const { return le(body, i * recordSize + offset, bytes); }
};

void appendChunk(std::string& out, std::string_view id, std::string_view body) {
  out.append(id);
  // The stored size is the unpadded one, matching how chunksOf() steps.
  putLe(out, uint32_t(body.size()), 4);
  out.append(body);
  if (body.size() & 1) out.push_back('\0');
}

std::string list(std::string_view type, const std::string& chunks) {
  std::string out = "LIST";
  putLe(out, uint32_t(4 + chunks.size()), 4);
  out.append(type);
  out.append(chunks);
  return out;
}

// Generator numbers that point into the next table down.
constexpr uint32_t kGenInstrument = 41;
constexpr uint32_t kGenSampleId = 53;
// Sample types whose sampleLink names another sample (right, left, linked).
constexpr uint32_t kLinkedTypes = 2 | 4 | 8;
constexpr uint32_t kRomSample = 0x8000;

/// The zones of records [first, last) of a header table (phdr or inst) whose bag index is at
/// `bagField`: bags, their generators and modulators copied with generator `pointer` renumbered
/// through `renumber`. Appends to the three output tables; false on an index out of range.
struct ZoneTables {
  // A bag record holds its first generator index at byte 0 and its first modulator index at byte
  // 2. A zone ends where the next bag's indexes begin, so reading bag b also needs bag b + 1.
  Table bags, mods, gens;
};

// On false the output tables may already hold part of the zones, so the caller has to discard
// them.
bool copyZones(const ZoneTables& in, uint32_t firstBag, uint32_t endBag, uint32_t pointer,
               const std::map<uint32_t, uint32_t>& renumber, std::string& bags, std::string& mods, std::string& gens) {
  if (endBag < firstBag || endBag >= in.bags.count()) return false;
  for (uint32_t b = firstBag; b < endBag; ++b) {
    const uint32_t gen0 = in.bags.field(b, 0, 2), gen1 = in.bags.field(b + 1, 0, 2);
    const uint32_t mod0 = in.bags.field(b, 2, 2), mod1 = in.bags.field(b + 1, 2, 2);
    if (gen1 < gen0 || gen1 >= in.gens.count() || mod1 < mod0 || mod1 >= in.mods.count()) return false;
    // The new indexes are the record counts written so far, so they must be stored before this
    // zone's own records are appended.
    putLe(bags, uint32_t(gens.size() / 4), 2);
    putLe(bags, uint32_t(mods.size() / 10), 2);
    for (uint32_t m = mod0; m < mod1; ++m) mods.append(in.mods.record(m));
    for (uint32_t g = gen0; g < gen1; ++g) {
      std::string rec(in.gens.record(g));
      if (in.gens.field(g, 0, 2) == pointer) {
        auto it = renumber.find(in.gens.field(g, 2, 2));
        if (it == renumber.end()) return false;
        setLe(rec, 2, it->second, 2);
      }
      gens.append(rec);
    }
  }
  return true;
}

/// What the zones of header records `chosen` point to through generator `pointer`.
std::set<uint32_t> pointedTo(const Table& headers, size_t bagField, const ZoneTables& z, const std::set<uint32_t>& chosen,
                             uint32_t pointer) {
  std::set<uint32_t> out;
  for (uint32_t h : chosen) {
    const uint32_t firstBag = headers.field(h, bagField, 2), endBag = headers.field(h + 1, bagField, 2);
    // Indexes out of range just end the walk here; copyZones() is what rejects them later.
    for (uint32_t b = firstBag; b < endBag && b + 1 < z.bags.count(); ++b)
      for (uint32_t g = z.bags.field(b, 0, 2); g < z.bags.field(b + 1, 0, 2) && g < z.gens.count(); ++g)
        if (z.gens.field(g, 0, 2) == pointer) out.insert(z.gens.field(g, 2, 2));
  }
  return out;
}

// New numbers follow ascending old ones, {3, 7, 9} becoming 0, 1, 2. The tables are written by
// iterating the same sets, so a record's position equals its number.
std::map<uint32_t, uint32_t> numbering(const std::set<uint32_t>& kept) {
  std::map<uint32_t, uint32_t> out;
  for (uint32_t k : kept) out.emplace(k, uint32_t(out.size()));
  return out;
}

}  // namespace

std::string soundFontSubset(std::string_view sf2, const std::vector<MidiInstrument>& instruments) {
  if (sf2.size() < 12 || sf2.substr(0, 4) != "RIFF" || sf2.substr(8, 4) != "sfbk") return {};
  const size_t riffSize = std::min<size_t>(le(sf2, 4, 4), sf2.size() - 8);
  auto top = chunksOf(sf2.substr(12, riffSize - 4));
  if (!top) return {};
  std::optional<std::vector<Chunk>> info, sdta, pdta;
  for (const Chunk& c : *top) {
    if (c.id != "LIST" || c.body.size() < 4) continue;
    const std::string_view type = c.body.substr(0, 4);
    auto inner = chunksOf(c.body.substr(4));
    if (type == "INFO") info = inner;
    if (type == "sdta") sdta = inner;
    if (type == "pdta") pdta = inner;
  }
  // "sm24" holds the extra low bytes of 24-bit samples, which would have to be cut in step with
  // "smpl"; such fonts are refused.
  if (!info || !sdta || !pdta || find(*sdta, "sm24")) return {};
  const Chunk* smpl = find(*sdta, "smpl");
  const std::array<std::pair<const char*, size_t>, 9> layout = {{{"phdr", 38}, {"pbag", 4}, {"pmod", 10}, {"pgen", 4},
                                                                 {"inst", 22}, {"ibag", 4}, {"imod", 10}, {"igen", 4},
                                                                 {"shdr", 46}}};
  std::array<Table, 9> t;
  for (size_t i = 0; i < layout.size(); ++i) {
    const Chunk* c = find(*pdta, layout[i].first);
    if (!c || c->body.size() % layout[i].second || c->body.size() < layout[i].second) return {};  // at least the terminal record
    t[i] = {c->body, layout[i].second};
  }
  if (!smpl) return {};
  const Table &phdr = t[0], &inst = t[4], &shdr = t[8];
  const ZoneTables presetZones{t[1], t[2], t[3]}, instZones{t[5], t[6], t[7]};

  std::set<uint32_t> presets;
  // Bytes 22 and 20 of a preset header are its bank and program. If several presets share a pair,
  // they are all kept.
  for (uint32_t p = 0; p + 1 < phdr.count(); ++p)
    if (std::binary_search(instruments.begin(), instruments.end(),
                           MidiInstrument{int(phdr.field(p, 22, 2)), int(phdr.field(p, 20, 2))}))
      presets.insert(p);
  std::set<uint32_t> insts = pointedTo(phdr, 24, presetZones, presets, kGenInstrument);
  std::set<uint32_t> samples = pointedTo(inst, 20, instZones, insts, kGenSampleId);
  // Checking the highest index is enough as the sets are sorted. It must lie before the terminal
  // record, because record h + 1 is read to find where h ends.
  if ((!insts.empty() && *insts.rbegin() + 1 >= inst.count()) || (!samples.empty() && *samples.rbegin() + 1 >= shdr.count()))
    return {};
  // Loops over a copy, so partners added here are not followed in turn. Half of a stereo pair
  // brings in the other half even if no zone names it.
  for (uint32_t s : std::set<uint32_t>(samples)) {
    // The data of a ROM sample is in the synthesizer's hardware and not in the file, so there is
    // nothing to copy.
    if (shdr.field(s, 44, 2) & kRomSample) return {};
    if (shdr.field(s, 44, 2) & kLinkedTypes) {
      const uint32_t link = shdr.field(s, 42, 2);
      if (link + 1 < shdr.count()) samples.insert(link);
    }
  }
  // Has to come after the linked samples are added, since one more sample would shift the numbers.
  const auto instNumber = numbering(insts), sampleNumber = numbering(samples);

  // Presets, then instruments, each with its zones; the terminal records close each table.
  std::string phdrOut, pbag, pmod, pgen, instOut, ibag, imod, igen, shdrOut, smplOut;
  auto headers = [](const Table& in, const std::set<uint32_t>& kept, size_t bagField, const ZoneTables& z,
                    uint32_t pointer, const std::map<uint32_t, uint32_t>& renumber, std::string& out,
                    std::string& bags, std::string& mods, std::string& gens) {
    for (uint32_t h : kept) {
      std::string rec(in.record(h));
      // The bag count before this header's zones are copied is the index of its first zone.
      setLe(rec, bagField, uint32_t(bags.size() / 4), 2);
      out.append(rec);
      if (!copyZones(z, in.field(h, bagField, 2), in.field(h + 1, bagField, 2), pointer, renumber, bags, mods, gens))
        return false;
    }
    std::string terminal(in.record(in.count() - 1));
    setLe(terminal, bagField, uint32_t(bags.size() / 4), 2);
    out.append(terminal);
    // A closing bag holding the final totals gives the last real zone its end, just as the
    // terminal header does for the last header's zones.
    putLe(bags, uint32_t(gens.size() / 4), 2);
    putLe(bags, uint32_t(mods.size() / 10), 2);
    mods.append(z.mods.record(z.mods.count() - 1));
    gens.append(z.gens.record(z.gens.count() - 1));
    return true;
  };
  if (!headers(phdr, presets, 24, presetZones, kGenInstrument, instNumber, phdrOut, pbag, pmod, pgen) ||
      !headers(inst, insts, 20, instZones, kGenSampleId, sampleNumber, instOut, ibag, imod, igen))
    return {};

  // Each sample keeps its data and the points after it up to where the next one began (the
  // silence the format puts between samples), so it reads exactly as it did.
  std::vector<uint32_t> starts;
  // Starts of the whole font's samples, not just the kept ones, because the gap after a sample
  // ends at whichever comes next.
  for (uint32_t s = 0; s + 1 < shdr.count(); ++s) starts.push_back(shdr.field(s, 20, 4));
  std::sort(starts.begin(), starts.end());
  const uint32_t totalPoints = uint32_t(smpl->body.size() / 2);
  for (uint32_t s : samples) {
    std::string rec(shdr.record(s));
    const uint32_t start = shdr.field(s, 20, 4), end = shdr.field(s, 24, 4);
    // Looks for the first start after this sample's last point. With start 100, end 150 and
    // another sample at 196, the search is for 149 and finds 196, so 46 points of gap are kept; a
    // neighbour starting right at 150 is found too. The test for 0 keeps end - 1 from wrapping.
    auto next = std::upper_bound(starts.begin(), starts.end(), std::max(start, end == 0 ? 0 : end - 1));
    const uint32_t stop = std::min(totalPoints, next == starts.end() ? totalPoints : *next);
    // Loop points outside the sample's own data are a damaged font's: the synthesizer's
    // repair of them depends on where the sample lies, so such a font is loaded whole.
    const uint32_t loopStart = shdr.field(s, 28, 4), loopEnd = shdr.field(s, 32, 4);
    if (start > end || end > stop || loopStart < start || loopEnd < start || loopStart > stop || loopEnd > stop)
      return {};
    const uint32_t base = uint32_t(smplOut.size() / 2);
    smplOut.append(smpl->body.substr(size_t(start) * 2, size_t(stop - start) * 2));
    // The four positions, start, end and the loop's two, move by the same distance: with start
    // 1000 and base 300, a loop start of 1200 becomes 500.
    for (size_t field : {20u, 24u, 28u, 32u}) setLe(rec, field, base + (shdr.field(s, field, 4) - start), 4);
    const uint32_t link = shdr.field(s, 42, 2);
    auto linked = sampleNumber.find(link);
    // The link gets the partner's new number, or 0 when the type has no link or the partner was
    // not kept.
    setLe(rec, 42, (shdr.field(s, 44, 2) & kLinkedTypes) && linked != sampleNumber.end() ? linked->second : 0, 2);
    shdrOut.append(rec);
  }
  shdrOut.append(shdr.record(shdr.count() - 1));

  std::string infoBody, sdtaBody, pdtaBody;
  for (const Chunk& c : *info) appendChunk(infoBody, c.id, c.body);
  appendChunk(sdtaBody, "smpl", smplOut);
  const std::array<std::pair<const char*, const std::string*>, 9> tables = {
      {{"phdr", &phdrOut}, {"pbag", &pbag}, {"pmod", &pmod}, {"pgen", &pgen}, {"inst", &instOut}, {"ibag", &ibag},
       {"imod", &imod}, {"igen", &igen}, {"shdr", &shdrOut}}};
  for (const auto& [id, body] : tables) appendChunk(pdtaBody, id, *body);
  const std::string body = "sfbk" + list("INFO", infoBody) + list("sdta", sdtaBody) + list("pdta", pdtaBody);
  std::string out = "RIFF";
  // The RIFF size counts what follows its own eight-byte header, so it includes the "sfbk" type.
  putLe(out, uint32_t(body.size()), 4);
  out += body;
  return out;
}

}  // namespace eng
