// The kit's sound settings: output device, mixing rate and output mode. They come from the
// MORVANE_SOUND setting ("device=auto|none|NAME,rate=HZ,mode=MODE") and the interactive setup.
#pragma once

#include <string>

#include "platform/machine.h"

enum class OutputMode { Mono, Stereo, MonoOversampling, StereoOversampling };

struct SoundSettings {
  SoundDevice device = SoundDevice::Automatic;
  std::string deviceName;
  int rate = 44100;
  OutputMode mode = OutputMode::StereoOversampling;
};

constexpr int lowestMixingRate = 8000;
constexpr int highestMixingRate = 48000;

// Parses the MORVANE_SOUND text; on a malformed one returns false with a one-line reason.
bool parseSoundSettings(const std::string& text, SoundSettings& settings, std::string& error);
const char* outputModeName(OutputMode mode);
bool isStereo(OutputMode mode);
bool isOversampling(OutputMode mode);

// The settings in force for the next song.
extern SoundSettings soundSettings;
