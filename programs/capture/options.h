// The capture's command line: output path and format, picture size, frame rate, the span of
// show time to record and the sound settings.
#pragma once

#include <cstdint>
#include <string>

#include "flashing/flashing_setting.h"

enum class CaptureFormat { Mp4, Mkv, PngFolder, RawVideo };

struct CaptureOptions {
  std::string output;
  CaptureFormat format = CaptureFormat::Mp4;
  int scale = 1;
  bool squarePixels = false;
  int fps = 70;
  int64_t fromNs = 0;
  int64_t toNs = -1;         // -1: to the end of the show
  std::string sound;         // MORVANE_SOUND syntax; empty: the kit's defaults
  std::string chaptersFile;  // --chapters: where the "m:ss Name" list goes; empty: nowhere
  Flashing flashing = Flashing::Full;
  bool help = false;

  int width() const { return 320 * scale; }
  // 4:3 shows the 320x200 picture 320x240-proportioned, as a VGA monitor did.
  int height() const { return (squarePixels ? 200 : 240) * scale; }
};

// Parses the arguments (without the program name). On a mistake returns false with a one-line
// reason in `error`.
bool parseCaptureOptions(int argc, char** argv, CaptureOptions& options, std::string& error);

extern const char* const captureUsage;
