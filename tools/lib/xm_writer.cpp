// Writes an xm::Module as an XM 1.04 file: the 336-byte song header, packed patterns, and
// instruments with their sample headers and delta-coded sample data, all little-endian.
#include "tools/lib/xm_writer.h"

#include <stdexcept>
#include <string_view>

namespace xm {

namespace {

// Sizes fixed by the format (FastTracker 2 writes exactly these).
constexpr std::uint32_t kSongHeaderSize = 276;  // counted from the header-size field itself
// The declared size counts its own length field: 4 bytes of size, 1 of packing type, 2 of row
// count and 2 of packed size make 9.
constexpr std::uint32_t kPatternHeaderSize = 9;
// writeInstrument writes 241 bytes of named fields: 4 size, 22 name, 1 type, 2 sample count, 4
// sample header size, 96 note map, 48 and 48 envelopes, then 20 bytes of counts, points, types,
// vibrato and fadeout. The last 22 bytes are reserved padding.
constexpr std::uint32_t kInstrumentHeaderSize = 263;
// 4 length, 4 loop start and 4 loop length, then six single bytes and a 22-byte name make 40.
constexpr std::uint32_t kSampleHeaderSize = 40;
constexpr std::size_t kMaxEnvelopePoints = 12;

// Every check ends here, so the caller only ever sees the first rule that failed.
[[noreturn]] void fail(const std::string& what) { throw std::invalid_argument(what); }

template <class Int>
std::string str(Int v) {
  return std::to_string(v);
}

// Names are written into fixed-width fields, so a longer name is rejected here rather than cut
// short by Bytes::text.
void checkName(std::string_view owner, const std::string& name, std::size_t limit) {
  if (name.size() > limit)
    fail(std::string(owner) + ": name \"" + name + "\" is longer than " + str(limit) + " characters");
}

// Instrument 0 means none, so any value from 0 to the instrument count passes.
void checkCell(const Module& m, std::size_t p, std::size_t r, std::size_t c, const Cell& cell) {
  const std::string where = "pattern " + str(p) + " row " + str(r) + " channel " + str(c);
  if (cell.note > kNoteOff) fail(where + ": note " + str(cell.note) + " is not 1..96 or 97 (key off)");
  if (cell.instrument > m.instruments.size())
    fail(where + ": instrument " + str(cell.instrument) + " does not exist (the module has " +
         str(m.instruments.size()) + ")");
  // 0 means absent. The gaps 0x01..0x0F and 0x51..0x5F are rejected, so 0x55 fails while 0x50 and
  // 0x60 pass.
  if (cell.volume != 0 && (cell.volume < 0x10 || (cell.volume > 0x50 && cell.volume < 0x60)))
    fail(where + ": volume column byte " + str(cell.volume) + " is not 0x10..0x50 or 0x60..0xFF");
  if (cell.effect > 35) fail(where + ": effect " + str(cell.effect) + " is beyond Z (35)");
}

void checkSample(const std::string& where, const Sample& s) {
  checkName(where, s.name, 22);
  if (s.bits != 8 && s.bits != 16) fail(where + ": sample width " + str(s.bits) + " is not 8 or 16 bits");
  if (s.bits == 8)
    for (std::int16_t v : s.data)
      if (v < -128 || v > 127) fail(where + ": 8-bit sample value " + str(v) + " is outside -128..127");
  // The sample header stores the length in bytes in 32 bits, and 16-bit frames take two bytes
  // each.
  if (s.data.size() * static_cast<std::size_t>(s.bits / 8) > 0xFFFFFFFFu) fail(where + ": sample too long");
  if (s.volume > 64) fail(where + ": volume " + str(s.volume) + " is above 64");
  // The cast lets a value outside the three declared loop types be caught.
  if (static_cast<unsigned>(s.loop) > 2) fail(where + ": unknown loop type");
  if (s.loop != LoopType::None) {
    if (s.loopLength == 0) fail(where + ": a looped sample needs a loop length of at least 1");
    // The sum is taken in 64 bits so that a huge loopStart cannot wrap around and pass: 0xFFFFFFFF
    // + 2 would become 1 in 32 bits.
    if (static_cast<std::uint64_t>(s.loopStart) + s.loopLength > s.data.size())
      fail(where + ": loop " + str(s.loopStart) + "+" + str(s.loopLength) + " runs past the sample's " +
           str(s.data.size()) + " frames");
  }
}

void checkEnvelope(const std::string& where, const Envelope& e) {
  const auto n = static_cast<int>(e.points.size());
  if (n == 0) {
    if (e.sustainPoint >= 0 || e.loopStart >= 0) fail(where + ": sustain or loop set on an empty envelope");
    return;
  }
  if (e.points.size() > kMaxEnvelopePoints) fail(where + ": " + str(n) + " envelope points, at most 12");
  if (e.points[0].tick != 0) fail(where + ": the first envelope point must be at tick 0");
  for (int i = 0; i < n; ++i) {
    if (e.points[static_cast<std::size_t>(i)].value > 64)
      fail(where + ": envelope point " + str(i) + " value is above 64");
    if (i > 0 && e.points[static_cast<std::size_t>(i)].tick <= e.points[static_cast<std::size_t>(i - 1)].tick)
      fail(where + ": envelope point " + str(i) + " does not come after the one before");
  }
  if (e.sustainPoint >= n) fail(where + ": sustain point " + str(e.sustainPoint) + " does not exist");
  // Both loop ends must be -1 or both set. Example: 2..1 fails, while -1..-1 passes because -1 is
  // below the point count and not above itself.
  if ((e.loopStart >= 0) != (e.loopEnd >= 0) || e.loopEnd >= n || e.loopStart > e.loopEnd)
    fail(where + ": envelope loop " + str(e.loopStart) + ".." + str(e.loopEnd) + " is not a range of its points");
}

// Little-endian byte sink.
class Bytes {
 public:
  // Only the low byte is kept, which is what u16 and u32 rely on when they split a value.
  void u8(unsigned v) { out_.push_back(static_cast<std::uint8_t>(v)); }
  void u16(unsigned v) {
    u8(v & 0xFF);
    u8((v >> 8) & 0xFF);
  }
  // The low half goes first, keeping the little-endian order at every width.
  void u32(std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  }
  void zeros(std::size_t n) { out_.insert(out_.end(), n, 0); }
  // Fixed-width text field, padded with `pad`.
  void text(const std::string& s, std::size_t width, std::uint8_t pad) {
    // Bytes past the width are dropped, and short text is filled with `pad` up to the width.
    for (std::size_t i = 0; i < width; ++i) u8(i < s.size() ? static_cast<std::uint8_t>(s[i]) : pad);
  }
  void append(const std::vector<std::uint8_t>& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  std::vector<std::uint8_t>& data() { return out_; }

 private:
  std::vector<std::uint8_t> out_;
};

// A cell with all five fields is stored as is (its first byte, the note, is below 0x80);
// any other cell as a byte with bit 7 set and one bit per field present, then those fields.
void packCell(Bytes& b, const Cell& c) {
  // Five fields plain take 5 bytes, while the packed form would take 6. Example: a cell with only
  // a note and an instrument becomes 0x83 followed by two bytes. An empty cell becomes the single
  // byte 0x80.
  const bool has[5] = {c.note != 0, c.instrument != 0, c.volume != 0, c.effect != 0, c.param != 0};
  const std::uint8_t values[5] = {c.note, c.instrument, c.volume, c.effect, c.param};
  if (has[0] && has[1] && has[2] && has[3] && has[4]) {
    for (std::uint8_t v : values) b.u8(v);
    return;
  }
  unsigned mask = 0x80;
  for (int i = 0; i < 5; ++i)
    if (has[i]) mask |= 1u << i;
  b.u8(mask);
  for (int i = 0; i < 5; ++i)
    if (has[i]) b.u8(values[i]);
}

void writePattern(Bytes& b, const Pattern& p) {
  // The cells are packed into their own buffer first because the header must give the packed size
  // before the data.
  Bytes packed;
  for (const auto& row : p.rows)
    for (const Cell& c : row) packCell(packed, c);
  b.u32(kPatternHeaderSize);
  b.u8(0);  // packing type: always 0
  b.u16(static_cast<unsigned>(p.rows.size()));
  // 256 rows of 32 cells at most 5 bytes each is 40960 bytes, which fits the 16-bit field.
  b.u16(static_cast<unsigned>(packed.data().size()));
  b.append(packed.data());
}

void writeEnvelopePoints(Bytes& b, const Envelope& e) {
  // The format always has room for 12 points, so unused slots are zero-filled: 12 × 4 = 48 bytes.
  for (std::size_t i = 0; i < kMaxEnvelopePoints; ++i) {
    if (i < e.points.size()) {
      b.u16(e.points[i].tick);
      b.u16(e.points[i].value);
    } else {
      b.u16(0);
      b.u16(0);
    }
  }
}

// All sample headers come before any sample data. Both loops go over the samples in the same
// order, so each header matches its data.
void writeInstrument(Bytes& b, const Instrument& ins) {
  const Envelope& env = ins.volumeEnvelope;
  b.u32(kInstrumentHeaderSize);
  b.text(ins.name, 22, 0);
  b.u8(0);  // instrument type: always 0
  b.u16(static_cast<unsigned>(ins.samples.size()));
  b.u32(kSampleHeaderSize);
  for (std::uint8_t s : ins.sampleForNote) b.u8(s);
  writeEnvelopePoints(b, env);
  // The panning envelope is written as 48 zero bytes from an empty Envelope.
  writeEnvelopePoints(b, Envelope{});  // panning envelope: unused
  b.u8(static_cast<unsigned>(env.points.size()));
  b.u8(0);
  // Unused indices are written as 0. The type bits written below say whether they count.
  b.u8(env.sustainPoint < 0 ? 0 : static_cast<unsigned>(env.sustainPoint));
  b.u8(env.loopStart < 0 ? 0 : static_cast<unsigned>(env.loopStart));
  b.u8(env.loopEnd < 0 ? 0 : static_cast<unsigned>(env.loopEnd));
  b.zeros(3);  // panning sustain and loop
  // Bit 0 turns the envelope on, bit 1 enables sustain and bit 2 enables the loop.
  unsigned envType = 0;
  if (!env.points.empty()) envType |= 1;
  if (env.sustainPoint >= 0) envType |= 2;
  if (env.loopStart >= 0) envType |= 4;
  b.u8(envType);
  b.u8(0);     // panning envelope type
  b.zeros(4);  // auto-vibrato type, sweep, depth, rate
  b.u16(ins.fadeout);
  // 263 − 241 leaves 22 reserved zero bytes.
  b.zeros(kInstrumentHeaderSize - 241);  // reserved up to the declared header size

  for (const Sample& s : ins.samples) {
    // The header gives lengths and loop points in bytes. Example: a 16-bit loop starting at frame
    // 100 is written as 200.
    const std::uint32_t unit = static_cast<std::uint32_t>(s.bits / 8);
    const bool looped = s.loop != LoopType::None;
    b.u32(static_cast<std::uint32_t>(s.data.size()) * unit);
    b.u32(looped ? s.loopStart * unit : 0);
    b.u32(looped ? s.loopLength * unit : 0);
    b.u8(s.volume);
    // The signed finetune keeps its two's-complement byte: −16 becomes 0xF0.
    b.u8(static_cast<std::uint8_t>(s.finetune));
    // The loop type sits in the low bits, and 0x10 marks 16-bit data.
    b.u8(static_cast<unsigned>(s.loop) | (s.bits == 16 ? 0x10u : 0u));
    b.u8(s.panning);
    b.u8(static_cast<std::uint8_t>(s.relativeNote));
    b.u8(0);  // reserved
    b.text(s.name, 22, 0);
  }
  // Sample data is stored as differences from the previous frame, wrapping at the sample width.
  for (const Sample& s : ins.samples) {
    // Each sample's deltas start from 0, so every sample decodes on its own.
    std::int32_t previous = 0;
    for (std::int16_t v : s.data) {
      // Example: going from 100 to −100 gives −200. In 16 bits that is 0xFF38. In 8 bits it is
      // 0x38, and 100 + 56 wraps back to −100.
      const std::uint32_t delta = static_cast<std::uint32_t>(v - previous);
      if (s.bits == 16)
        b.u16(delta & 0xFFFF);
      else
        b.u8(delta & 0xFF);
      previous = v;
    }
  }
}

}  // namespace

void validateModule(const Module& m) {
  checkName("module", m.name, 20);
  checkName("module tracker", m.tracker, 20);
  if (m.channels < 1 || m.channels > 32) fail("module: " + str(m.channels) + " channels, must be 1..32");
  if (m.speed < 1 || m.speed > 31) fail("module: speed " + str(m.speed) + " is not 1..31");
  if (m.bpm < 32 || m.bpm > 255) fail("module: BPM " + str(m.bpm) + " is not 32..255");
  // The header holds a fixed table of 256 order bytes.
  if (m.orders.empty() || m.orders.size() > 256) fail("module: " + str(m.orders.size()) + " orders, must be 1..256");
  if (m.patterns.empty() || m.patterns.size() > 256)
    fail("module: " + str(m.patterns.size()) + " patterns, must be 1..256");
  if (m.instruments.size() > 128) fail("module: " + str(m.instruments.size()) + " instruments, at most 128");
  if (m.restart < 0 || static_cast<std::size_t>(m.restart) >= m.orders.size())
    fail("module: restart position " + str(m.restart) + " is not one of the " + str(m.orders.size()) + " orders");
  for (std::size_t i = 0; i < m.orders.size(); ++i)
    if (m.orders[i] >= m.patterns.size()) fail("order " + str(i) + ": pattern " + str(m.orders[i]) + " does not exist");

  for (std::size_t p = 0; p < m.patterns.size(); ++p) {
    const auto& rows = m.patterns[p].rows;
    if (rows.empty() || rows.size() > 256)
      fail("pattern " + str(p) + ": " + str(rows.size()) + " rows, must be 1..256");
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // packCell writes every cell, so each row must have exactly one cell per channel for a
      // reader to find the row boundaries.
      if (rows[r].size() != static_cast<std::size_t>(m.channels))
        fail("pattern " + str(p) + " row " + str(r) + ": " + str(rows[r].size()) + " cells for " + str(m.channels) +
             " channels");
      for (std::size_t c = 0; c < rows[r].size(); ++c) checkCell(m, p, r, c, rows[r][c]);
    }
  }

  for (std::size_t i = 0; i < m.instruments.size(); ++i) {
    const Instrument& ins = m.instruments[i];
    const std::string where = "instrument " + str(i + 1);
    checkName(where, ins.name, 22);
    if (ins.samples.empty() || ins.samples.size() > 16)
      fail(where + ": " + str(ins.samples.size()) + " samples, must be 1..16");
    // Every one of the 96 note slots must name an existing sample, even notes that are never
    // played.
    for (std::size_t n = 0; n < ins.sampleForNote.size(); ++n)
      if (ins.sampleForNote[n] >= ins.samples.size())
        fail(where + ": note " + str(n + 1) + " maps to missing sample " + str(ins.sampleForNote[n]));
    checkEnvelope(where, ins.volumeEnvelope);
    if (ins.fadeout > 0xFFF) fail(where + ": fadeout " + str(ins.fadeout) + " is above 4095");
    for (std::size_t s = 0; s < ins.samples.size(); ++s) checkSample(where + " sample " + str(s), ins.samples[s]);
  }
}

std::vector<std::uint8_t> writeModule(const Module& m) {
  // Validating first means no bytes are produced for a module the format cannot hold.
  validateModule(m);
  Bytes b;
  // The signature, the 20-byte name, 0x1A, the 20-byte tracker and the 2-byte version take 60
  // bytes before the header size field.
  b.text("Extended Module: ", 17, 0);
  b.text(m.name, 20, 0);
  b.u8(0x1A);
  b.text(m.tracker, 20, ' ');
  b.u16(0x0104);
  // 276 = the 4-byte size field + eight 16-bit fields + the 256-byte order table.
  b.u32(kSongHeaderSize);
  b.u16(static_cast<unsigned>(m.orders.size()));
  b.u16(static_cast<unsigned>(m.restart));
  b.u16(static_cast<unsigned>(m.channels));
  b.u16(static_cast<unsigned>(m.patterns.size()));
  b.u16(static_cast<unsigned>(m.instruments.size()));
  b.u16(m.linearFrequencies ? 1 : 0);
  b.u16(static_cast<unsigned>(m.speed));
  b.u16(static_cast<unsigned>(m.bpm));
  // The order table is always 256 bytes, and unused entries are 0.
  for (std::size_t i = 0; i < 256; ++i) b.u8(i < m.orders.size() ? m.orders[i] : 0);
  for (const Pattern& p : m.patterns) writePattern(b, p);
  for (const Instrument& ins : m.instruments) writeInstrument(b, ins);
  // Moving the buffer out avoids copying the whole file.
  return std::move(b.data());
}

}  // namespace xm
