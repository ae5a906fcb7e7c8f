// WAV output of the machine's sound (RIFF, PCM, 16-bit little-endian).
#include "outputs/wav_writer.h"

#include <algorithm>

namespace {
constexpr long headerBytes = 44;

// Least significant byte first, as WAV stores it: 0x12345678 becomes 78 56 34 12.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
}  // namespace

std::array<uint8_t, 44> wavHeader(int rate, int channels, uint64_t frames) {
  std::array<uint8_t, 44> h = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // Each frame holds one 16-bit sample per channel: 44100 stereo frames give 176400 data bytes and
  // a RIFF size of 176436.
  const uint32_t dataBytes = uint32_t(frames * uint64_t(channels) * 2);
  put32(&h[4], 36 + dataBytes);
  put32(&h[16], 16);
  put16(&h[20], 1);
  put16(&h[22], uint16_t(channels));
  put32(&h[24], uint32_t(rate));
  // Bytes per second: 44100 Hz stereo gives 44100 × 2 × 2 = 176400.
  put32(&h[28], uint32_t(rate * channels * 2));
  put16(&h[32], uint16_t(channels * 2));
  put16(&h[34], 16);
  h[36] = 'd';
  h[37] = 'a';
  h[38] = 't';
  h[39] = 'a';
  put32(&h[40], dataBytes);
  return h;
}

std::vector<uint8_t> pcm16Bytes(const int16_t* samples, size_t count) {
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) put16(&bytes[i * 2], uint16_t(samples[i]));
  return bytes;
}

WavWriter::WavWriter(OutputFile& file, int rate, int channels, uint64_t first)
    : file_(file), rate_(rate), channels_(channels), first_(first) {
  // Written again with the lengths when the file is complete.
  const auto h = wavHeader(rate_, channels_, 0);
  // This header has zero lengths, so a file that cannot seek still starts with a well-formed
  // header, and the samples begin at byte 44.
  put(h.data(), h.size());
}

void WavWriter::padTo(uint64_t frame) {
  static const std::vector<int16_t> silence(4096 * 2, 0);
  while (frames_ < frame && file_.failure() == 0) {
    // Chunks are capped by the 8192 zero samples: 4096 frames in stereo, 8192 in mono. The loop
    // stops once the file has failed.
    const uint64_t n = std::min<uint64_t>(frame - frames_, 4096 * 2 / uint64_t(channels_));
    put(silence.data(), size_t(n) * size_t(channels_) * 2);
    frames_ += n;
  }
}

void WavWriter::write(uint64_t at, const int16_t* samples, int frames) {
  // Frames before first_ are dropped: with first_ 1000, at 900 and 300 frames, 100 are skipped and
  // 200 are written from file frame 0. When `at` lies behind frames_, padTo adds nothing and the
  // samples are appended.
  const uint64_t skip = at < first_ ? std::min<uint64_t>(first_ - at, uint64_t(frames)) : 0;
  if (skip == uint64_t(frames) || file_.failure() != 0) return;
  padTo(at + skip - first_);
  const size_t count = size_t(uint64_t(frames) - skip) * size_t(channels_);
  const std::vector<uint8_t> bytes = pcm16Bytes(samples + skip * uint64_t(channels_), count);
  put(bytes.data(), bytes.size());
  frames_ += uint64_t(frames) - skip;
}

void WavWriter::finish(uint64_t end, bool exact) {
  const uint64_t count = end > first_ ? end - first_ : 0;
  const long frameBytes = long(channels_) * 2;
  // The cut keeps the 44-byte header and `count` whole frames; seekToEnd moves back to the new end
  // so the padding is appended there.
  if (exact && frames_ > count && file_.truncate(headerBytes + long(count) * frameBytes)) {
    frames_ = count;
    file_.seekToEnd();
  }
  padTo(count);
  // A device or a pipe cannot go back to the header; it keeps the one written first.
  if (file_.seekable() && file_.seek(0)) {
    const auto h = wavHeader(rate_, channels_, frames_);
    put(h.data(), h.size());
  }
}
