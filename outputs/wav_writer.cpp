// WAV output of the virtual speaker (RIFF, PCM, 16-bit little-endian).
#include "outputs/wav_writer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "outputs/run_outputs.h"

namespace {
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
  const uint32_t dataBytes = uint32_t(frames * uint64_t(channels) * 2);
  put32(&h[4], 36 + dataBytes);
  put32(&h[16], 16);
  put16(&h[20], 1);
  put16(&h[22], uint16_t(channels));
  put32(&h[24], uint32_t(rate));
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

WavWriter::WavWriter(const std::string& path, int rate, int channels)
    : path_(path), rate_(rate), channels_(channels) {
  std::string reason;
  if (!file_.open(path, reason)) {
    fail(reason);
    return;
  }
  // The header is written again with the length when the file is complete.
  const auto h = wavHeader(rate_, channels_, 0);
  put(h.data(), h.size());
}

WavWriter::~WavWriter() {
  if (file_.isOpen()) finish(frames_);
}

void WavWriter::fail(const std::string& reason) {
  file_.discard();
  reportOutputFailure("cannot write the sound file " + path_ + ": " + reason);
}

void WavWriter::put(const void* bytes, size_t size) {
  if (!file_.isOpen()) return;
  if (!file_.write(bytes, size)) fail(std::strerror(file_.failure()));
}

void WavWriter::padTo(uint64_t frame) {
  static const std::vector<int16_t> silence(4096 * 2, 0);
  while (frames_ < frame && file_.isOpen()) {
    const uint64_t n = std::min<uint64_t>(frame - frames_, 4096 * 2 / uint64_t(channels_));
    put(silence.data(), size_t(n) * size_t(channels_) * 2);
    frames_ += n;
  }
}

void WavWriter::write(uint64_t at, const int16_t* samples, int frames) {
  if (!file_.isOpen()) return;
  padTo(at);
  const std::vector<uint8_t> bytes = pcm16Bytes(samples, size_t(frames) * size_t(channels_));
  put(bytes.data(), bytes.size());
  frames_ += uint64_t(frames);
}

void WavWriter::finish(uint64_t endFrame) {
  if (!file_.isOpen()) return;
  padTo(endFrame);
  // A device or a pipe cannot go back to the header; it keeps the one written first.
  if (file_.aside() && file_.seek(0)) {
    const auto h = wavHeader(rate_, channels_, frames_);
    put(h.data(), h.size());
  }
  std::string reason;
  if (file_.isOpen() && !file_.commit(reason)) fail(reason);
}
