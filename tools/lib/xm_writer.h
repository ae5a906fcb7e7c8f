// In-memory model of a FastTracker 2 extended module (XM 1.04) and the writer that turns it
// into a file's bytes. The model holds only what the format can express; writeModule checks it
// first and throws std::invalid_argument naming the first thing the format cannot hold.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace xm {

// Cell note values: 1 is C-0, 49 is C-4 (8363 Hz for a sample with no tuning), 96 is B-7.
constexpr std::uint8_t kNoNote = 0;
constexpr std::uint8_t kNoteC4 = 49;
constexpr std::uint8_t kLastNote = 96;
constexpr std::uint8_t kNoteOff = 97;

// One channel of one pattern row. A zero field is absent (effect 0 with param 0 is "no effect").
struct Cell {
  std::uint8_t note = kNoNote;  // 0, 1..96 or kNoteOff
  std::uint8_t instrument = 0;  // 0 or 1..number of instruments
  std::uint8_t volume = 0;      // volume column byte: 0x10..0x50 set volume 0..64, 0x60..0xFF effects
  std::uint8_t effect = 0;      // 0..35: '0'..'9' then 'A'..'Z'
  std::uint8_t param = 0;

  bool operator==(const Cell&) const = default;
};

// rows[r][c]: every row has exactly one cell per channel; 1..256 rows.
struct Pattern {
  std::vector<std::vector<Cell>> rows;

  Pattern() = default;
  Pattern(int rowCount, int channels)
      : rows(static_cast<std::size_t>(rowCount), std::vector<Cell>(static_cast<std::size_t>(channels))) {}
  Cell& at(int row, int channel) {
    return rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(channel));
  }
};

enum class LoopType : std::uint8_t { None = 0, Forward = 1, PingPong = 2 };

struct Sample {
  std::string name;                // at most 22 characters
  int bits = 16;                   // 8 or 16; 8-bit data must lie in -128..127
  std::vector<std::int16_t> data;  // PCM frames, mono
  LoopType loop = LoopType::None;
  std::uint32_t loopStart = 0;   // in frames
  std::uint32_t loopLength = 0;  // in frames; at least 1 when looped
  std::uint8_t volume = 64;      // 0..64
  std::int8_t finetune = 0;      // 1/128 semitone steps
  std::int8_t relativeNote = 0;  // semitones added to the played note
  std::uint8_t panning = 128;    // 0 left .. 255 right
};

struct EnvelopePoint {
  std::uint16_t tick = 0;
  std::uint8_t value = 0;  // 0..64
};

// Empty points: envelope off. Otherwise 1..12 points, the first at tick 0, ticks increasing.
struct Envelope {
  std::vector<EnvelopePoint> points;
  int sustainPoint = -1;  // -1: none
  int loopStart = -1;     // -1: no loop; else loopStart <= loopEnd
  int loopEnd = -1;
};

struct Instrument {
  std::string name;                              // at most 22 characters
  std::vector<Sample> samples;                   // 1..16
  std::array<std::uint8_t, 96> sampleForNote{};  // which sample each note plays
  Envelope volumeEnvelope;
  std::uint16_t fadeout = 0;  // 0..0xFFF, volume lost per tick after key off
};

struct Module {
  std::string name;  // at most 20 characters
  // Players choose their FastTracker 2 compatible playback from this field, so the writer keeps
  // FT2's own signature unless told otherwise.
  std::string tracker = "FastTracker v2.00";
  int channels = 4;  // 1..32
  int speed = 6;     // ticks per row, 1..31
  int bpm = 125;     // 32..255; a tick lasts 2.5 / bpm seconds
  int restart = 0;   // order index played after the last order
  bool linearFrequencies = true;
  std::vector<std::uint8_t> orders;     // 1..256 pattern indices
  std::vector<Pattern> patterns;        // 1..256
  std::vector<Instrument> instruments;  // 0..128
};

// Throws std::invalid_argument with a message naming the offending part of the module.
void validateModule(const Module& module);

// Validates, then returns the complete XM 1.04 file with packed pattern data and delta-coded
// samples. The result depends on nothing but the module.
std::vector<std::uint8_t> writeModule(const Module& module);

}  // namespace xm
