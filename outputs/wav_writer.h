// A 16-bit PCM WAV file written as the machine's speaker plays: samples land at their frame
// position on the machine clock, and silence fills every gap. The file is written aside and put
// in place when the run ends; a write that fails is said in one line, the file is dropped and
// the run ends with status 1.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "outputs/output_file.h"

// The 44-byte header of a 16-bit PCM WAV file that holds `frames` frames.
std::array<uint8_t, 44> wavHeader(int rate, int channels, uint64_t frames);
// 16-bit samples as the file stores them: little-endian bytes.
std::vector<uint8_t> pcm16Bytes(const int16_t* samples, size_t count);

class WavWriter {
 public:
  WavWriter(const std::string& path, int rate, int channels);
  ~WavWriter();
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  int rate() const { return rate_; }
  // Writes frames starting at frame position `at`; a position behind what is written already
  // appends.
  void write(uint64_t at, const int16_t* samples, int frames);
  // Pads with silence up to `endFrame` and completes the header.
  void finish(uint64_t endFrame);

 private:
  void padTo(uint64_t frame);
  void put(const void* bytes, size_t size);
  void fail(const std::string& reason);

  std::string path_;
  OutputFile file_;
  int rate_;
  int channels_;
  uint64_t frames_ = 0;
};
