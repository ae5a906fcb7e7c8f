// The 16-bit PCM WAV format of the machine's sound, written as the sound plays: samples land at
// their frame position in the stream, silence fills every gap, and the header's lengths are
// written once the file is complete (where the file can seek; a pipe keeps the first header).
// The MORVANE_WAV file (sound_file.h) and the capture's sound both write through it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "outputs/output_file.h"

// The 44-byte header of a 16-bit PCM WAV file that holds `frames` frames.
std::array<uint8_t, 44> wavHeader(int rate, int channels, uint64_t frames);
// 16-bit samples as the file stores them: little-endian bytes.
std::vector<uint8_t> pcm16Bytes(const int16_t* samples, size_t count);

class WavWriter {
 public:
  // Into `file`, open already, which the caller commits. The file holds the stream's frames
  // from `first` on.
  WavWriter(OutputFile& file, int rate, int channels, uint64_t first = 0);
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;

  int rate() const { return rate_; }
  int channels() const { return channels_; }
  // Frames from stream position `at`; a position behind what is written already appends (songs
  // follow each other, so nothing real overlaps).
  void write(uint64_t at, const int16_t* samples, int frames);
  // Pads with silence up to stream position `end` and completes the header; with `exact`, frames
  // written past `end` are cut off first. A failure is the file's (OutputFile::failure).
  void finish(uint64_t end, bool exact = false);

 private:
  void padTo(uint64_t frame);
  void put(const void* bytes, size_t size) { file_.write(bytes, size); }

  OutputFile& file_;
  int rate_;
  int channels_;
  uint64_t first_;
  uint64_t frames_ = 0;  // in the file
};
