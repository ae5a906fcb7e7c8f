// Where the chosen frames go: raw RGB24 into an ffmpeg pipe or a file, or PNG files in a folder.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/capture/ffmpeg_process.h"
#include "tools/capture/frame_scaler.h"

class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // A 320x200 indexed picture with its palette (6-bit components). False once writing failed.
  virtual bool frame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette) = 0;
  // Completes the output; false with a reason when it could not be completed.
  virtual bool finish(std::string& error) = 0;
  // Removes what was written (after a failure).
  virtual void discard() = 0;
};

// Raw RGB24 frames on ffmpeg's standard input; ffmpeg encodes them into `file`.
std::unique_ptr<VideoSink> makeEncoderSink(const std::string& ffmpeg, std::vector<std::string> args,
                                           const std::string& file, const FrameScaler& scaler, std::string& error);
// Raw RGB24 frames written into a file (a device such as /dev/null too).
std::unique_ptr<VideoSink> makeRawSink(const std::string& file, const FrameScaler& scaler, std::string& error);
// DIR/000000.png, DIR/000001.png, ...: indexed PNGs with their palettes.
std::unique_ptr<VideoSink> makePngSink(const std::string& dir, const FrameScaler& scaler);
