// WAV output of the virtual speaker (RIFF, PCM, 16-bit little-endian).
#include "platform/wav_writer.h"

#include <algorithm>
#include <vector>

namespace {
// Lowest byte first: put32(p, 0x12345678) stores 78 56 34 12.
void put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
}  // namespace

// With rate 44100, 2 channels and 1000 frames: data is 4000 bytes, the RIFF size is 4036, the byte
// rate is 176,400 and the block align is 4.
std::array<uint8_t, 44> wavHeader(int rate, int channels, uint64_t frames) {
  std::array<uint8_t, 44> h = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
  // The size is cut to 32 bits, as the header's fields are.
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

// When the file cannot be opened, file_ stays null, so write() and finish() return at once and
// nothing more is reported.
WavWriter::WavWriter(const std::string& path, int rate, int channels) : rate_(rate), channels_(channels) {
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    std::fprintf(stderr, "morvane: cannot write the sound file %s\n", path.c_str());
    failed_ = true;
    return;
  }
  // The first header counts 0 frames and only reserves the 44 bytes; finish() writes it again with
  // the real count.
  writeHeader();
}

WavWriter::~WavWriter() {
  if (file_) finish(frames_);
}

void WavWriter::writeHeader() {
  const auto h = wavHeader(rate_, channels_, frames_);
  // Seeking back to the end afterwards keeps later writes appending.
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(h.data(), 1, h.size(), file_);
  std::fseek(file_, 0, SEEK_END);
}

// Silence goes out at most 8192 samples per fwrite, so 4096 stereo frames. Nothing is written when
// `frame` is not past frames_.
void WavWriter::padTo(uint64_t frame) {
  static const std::vector<int16_t> silence(4096 * 2, 0);
  while (frames_ < frame) {
    const uint64_t n = std::min<uint64_t>(frame - frames_, 4096 * 2 / uint64_t(channels_));
    std::fwrite(silence.data(), 2, size_t(n) * size_t(channels_), file_);
    frames_ += n;
  }
}

void WavWriter::write(uint64_t at, const int16_t* samples, int frames) {
  if (!file_) return;
  // A gap before `at` becomes silence; an `at` behind frames_ still appends at the current end.
  padTo(at);
  const std::vector<uint8_t> bytes = pcm16Bytes(samples, size_t(frames) * size_t(channels_));
  std::fwrite(bytes.data(), 1, bytes.size(), file_);
  frames_ += uint64_t(frames);
}

void WavWriter::finish(uint64_t endFrame) {
  if (!file_) return;
  // Padding to endFrame comes before the header, so the header counts the silence too.
  padTo(endFrame);
  writeHeader();
  if (std::fclose(file_) != 0 && !failed_) std::fputs("morvane: the sound file could not be completed\n", stderr);
  // Cleared so the destructor's finish() does nothing a second time.
  file_ = nullptr;
}
