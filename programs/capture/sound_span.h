// The virtual speaker's output over the captured span, as a 16-bit WAV file. Sample n of the
// machine's sound is heard at machine time n / rate; the file holds samples [first, first + count)
// of that stream, with silence wherever nothing was played (before, between and after songs).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/host.h"

class SoundSpan final : public SoundObserver {
 public:
  // `shownAs` is the name that messages give the file (the output it is written for).
  SoundSpan(const std::string& path, const std::string& shownAs, int rate, int channels, uint64_t first);
  ~SoundSpan() override;
  SoundSpan(const SoundSpan&) = delete;
  SoundSpan& operator=(const SoundSpan&) = delete;

  void onSound(uint64_t at, const int16_t* samples, int frames, int rate, int channels) override;
  // Writes exactly `count` frames in all (padding or cutting) and completes the header.
  bool finish(uint64_t count, std::string& error);
  const std::string& error() const { return error_; }

 private:
  void put(const void* bytes, size_t size);
  void padTo(uint64_t frame);

  std::string path_, shownAs_;
  std::FILE* file_ = nullptr;
  int rate_, channels_;
  uint64_t first_;
  uint64_t written_ = 0;  // frames in the file
  std::string error_;
};
