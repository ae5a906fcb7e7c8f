// WAV file of the captured span of the virtual speaker (see sound_span.h).
#include "programs/capture/sound_span.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "outputs/wav_writer.h"

namespace {
constexpr long headerBytes = 44;
}  // namespace

SoundSpan::SoundSpan(const std::string& path, const std::string& shownAs, int rate, int channels, uint64_t first)
    : path_(path), shownAs_(shownAs), rate_(rate), channels_(channels), first_(first) {
  file_ = std::fopen(path.c_str(), "wb+e");
  if (!file_) {
    error_ = "cannot write " + shownAs_ + ": " + std::strerror(errno);
    return;
  }
  const uint8_t zero[headerBytes] = {};
  put(zero, sizeof zero);
}

SoundSpan::~SoundSpan() {
  if (file_) std::fclose(file_);
}

void SoundSpan::put(const void* bytes, size_t size) {
  if (!error_.empty()) return;
  if (std::fwrite(bytes, 1, size, file_) != size) error_ = "cannot write " + shownAs_ + ": " + std::strerror(errno);
}

void SoundSpan::padTo(uint64_t frame) {
  static const std::vector<uint8_t> silence(16384, 0);
  const size_t frameBytes = size_t(channels_) * 2;
  while (written_ < frame && error_.empty()) {
    const uint64_t n = std::min<uint64_t>(frame - written_, silence.size() / frameBytes);
    put(silence.data(), size_t(n) * frameBytes);
    written_ += n;
  }
}

void SoundSpan::onSound(uint64_t at, const int16_t* samples, int frames, int rate, int channels) {
  if (!file_ || !error_.empty()) return;
  if (rate != rate_ || channels != channels_) {
    error_ = "the sound output changed its format during the show";
    return;
  }
  uint64_t skip = 0;
  if (at < first_) {
    skip = std::min<uint64_t>(first_ - at, uint64_t(frames));
  }
  if (skip == uint64_t(frames)) return;
  const uint64_t position = at + skip - first_;
  padTo(position);
  // A block that starts behind what is written overlaps nothing real: songs follow each other.
  const size_t count = size_t(uint64_t(frames) - skip) * size_t(channels_);
  const std::vector<uint8_t> bytes = pcm16Bytes(samples + skip * uint64_t(channels_), count);
  put(bytes.data(), bytes.size());
  written_ += uint64_t(frames) - skip;
}

bool SoundSpan::finish(uint64_t count, std::string& error) {
  if (!file_) {
    error = error_;
    return false;
  }
  const size_t frameBytes = size_t(channels_) * 2;
  if (written_ > count && error_.empty()) {
    std::fflush(file_);
    if (ftruncate(fileno(file_), off_t(headerBytes + int64_t(count * frameBytes))) != 0) {
      error_ = "cannot write " + shownAs_ + ": " + std::strerror(errno);
    }
    written_ = count;
    std::fseek(file_, 0, SEEK_END);
  }
  padTo(count);
  const auto h = wavHeader(rate_, channels_, count);
  if (error_.empty()) {
    std::fseek(file_, 0, SEEK_SET);
    put(h.data(), h.size());
  }
  if (std::fclose(file_) != 0 && error_.empty()) error_ = "cannot complete " + shownAs_ + ": " + std::strerror(errno);
  file_ = nullptr;
  error = error_;
  return error_.empty();
}
