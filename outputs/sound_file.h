// MORVANE_WAV: the machine's sound as a WAV file, from the first song to the end of the run, with
// silence between songs. Written aside and put in place when the run ends; a write that fails is
// said in one line, the file is dropped and the run ends with status 1.
#pragma once

#include <memory>
#include <string>

#include "outputs/output_file.h"
#include "outputs/wav_writer.h"
#include "platform/host.h"

class SoundFile final : public SoundObserver {
 public:
  explicit SoundFile(std::string path) : path_(std::move(path)) {}
  // Opened with the format of the first sound played.
  void onSound(uint64_t at, const int16_t* samples, int frames, int rate, int channels) override;
  // Pads with silence up to machine time `endNs` and puts the file in place.
  void finish(int64_t endNs);

 private:
  void failed(const std::string& reason);

  std::string path_;
  OutputFile file_;
  std::unique_ptr<WavWriter> wav_;
  bool opened_ = false;
};
