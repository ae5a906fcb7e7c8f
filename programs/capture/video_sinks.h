// Where the chosen frames go: raw RGB24 into an ffmpeg pipe or a file, or PNG files in a folder.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flashing/rgb_picture.h"
#include "programs/capture/ffmpeg_process.h"
#include "programs/capture/frame_scaler.h"

class VideoSink {
 public:
  virtual ~VideoSink() = default;
  // A 320x200 indexed picture with its palette (6-bit components), or with reduced flashing
  // `limited`, what the flash limiter shows instead. False once writing failed.
  virtual bool frame(const uint8_t* pixels, const std::array<uint8_t, 768>& palette, const RgbPicture* limited) = 0;
  // Completes the output; false with a reason when it could not be completed.
  virtual bool finish(std::string& error) = 0;
  // Stops and removes what was written (after a failure or an interrupt).
  virtual void discard() = 0;
};

// Raw RGB24 frames on ffmpeg's standard input; ffmpeg encodes them into `file`.
std::unique_ptr<VideoSink> makeEncoderSink(const std::string& ffmpeg, std::vector<std::string> args,
                                           const std::string& file, const FrameScaler& scaler, std::string& error);
// Raw RGB24 frames written into a file (a device such as /dev/null too); a file is written aside
// and replaces the output only when complete.
std::unique_ptr<VideoSink> makeRawSink(const std::string& file, const FrameScaler& scaler, std::string& error);
// 000000.png, 000001.png, ...: indexed PNGs with their palettes (RGB with reduced flashing), for the folder `dir`, written
// into `staging` (the capture moves them into `dir` when it is complete).
std::unique_ptr<VideoSink> makePngSink(const std::string& dir, const std::string& staging, const FrameScaler& scaler);
