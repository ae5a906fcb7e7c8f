// The machine's sound over the captured span, as a 16-bit WAV file. Sample n of the machine's
// sound is heard at machine time n / rate; the file holds samples [first, first + count) of that
// stream, with silence wherever nothing was played (before, between and after songs).
#pragma once

#include <cstdint>
#include <string>

#include "outputs/output_file.h"
#include "outputs/wav_writer.h"
#include "platform/host.h"

class SoundSpan final : public SoundObserver {
 public:
  // Into `path`, a file of the capture's own. `shownAs` is the name that messages give the file
  // (the output it is written for).
  SoundSpan(const std::string& path, const std::string& shownAs, int rate, int channels, uint64_t first);

  void onSound(uint64_t at, const int16_t* samples, int frames, int rate, int channels) override;
  // Writes exactly `count` frames in all (padding or cutting) and completes the file.
  bool finish(uint64_t count, std::string& error);
  const std::string& error() const { return error_; }

 private:
  void checkFile();

  std::string shownAs_;
  std::string error_;
  OutputFile file_;
  WavWriter wav_;
  uint64_t first_;
};
