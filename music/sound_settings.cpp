// Parsing and naming of the kit's sound settings.
#include "music/sound_settings.h"

#include <cstdint>

#include "platform/decimal.h"
#include "platform/quoted_value.h"

// The settings that parseSoundSettings fills and the interactive setup changes; they are used by
// the next song.
SoundSettings soundSettings;

namespace {
// One table serves both outputModeName and the mode key of parseSoundSettings, so every name
// printed for a mode parses back to that mode.
const struct {
  const char* name;
  OutputMode mode;
} modeNames[] = {{"mono", OutputMode::Mono},
                 {"stereo", OutputMode::Stereo},
                 {"mono-oversampling", OutputMode::MonoOversampling},
                 {"stereo-oversampling", OutputMode::StereoOversampling}};
}  // namespace

const char* outputModeName(OutputMode mode) {
  for (const auto& m : modeNames)
    if (m.mode == mode) return m.name;
  // Only a value missing from the table gets "?".
  return "?";
}

bool isStereo(OutputMode mode) { return mode == OutputMode::Stereo || mode == OutputMode::StereoOversampling; }
bool isOversampling(OutputMode mode) {
  return mode == OutputMode::MonoOversampling || mode == OutputMode::StereoOversampling;
}

bool parseSoundSettings(const std::string& text, SoundSettings& settings, std::string& error) {
  // Parsing goes into a local copy, so a text with any bad item leaves the caller's settings as
  // they were; a key given twice keeps its last value.
  SoundSettings s;
  size_t start = 0;
  // The test is <= so the loop runs once even for empty text, which then fails as "" not being
  // key=value; a trailing comma likewise gives an empty last item. For "rate=22050,mode=mono"
  // start goes 0, 11, then size+1 and the loop ends.
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    start = comma == std::string::npos ? text.size() + 1 : comma + 1;
    const size_t eq = item.find('=');
    // eq == 0 rejects an item with an empty key such as "=mono".
    if (eq == std::string::npos || eq == 0) {
      error = "MORVANE_SOUND: " + quotedValue(item) + " is not key=value (keys: device, rate, mode)";
      return false;
    }
    // The value is everything after the first '=', so "device=a=b" names a device "a=b".
    const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    if (key == "device") {
      if (value == "auto") {
        s.device = SoundDevice::Automatic;
      } else if (value == "none") {
        s.device = SoundDevice::None;
      } else if (!value.empty()) {
        s.device = SoundDevice::Named;
        s.deviceName = value;
      } else {
        error = "MORVANE_SOUND: device needs a value (auto, none or a device name)";
        return false;
      }
    } else if (key == "rate") {
      uint64_t rate = 0;
      // The lower bound is checked here, after parseDecimal has taken the value.
      if (!parseDecimal(value, highestMixingRate, rate) || rate < lowestMixingRate) {
        error = "MORVANE_SOUND: rate must be a whole number of Hz from 8000 to 48000 (got " + quotedValue(value) + ")";
        return false;
      }
      s.rate = int(rate);
    } else if (key == "mode") {
      bool found = false;
      // The names differ, so at most one entry matches.
      for (const auto& m : modeNames) {
        if (value == m.name) {
          s.mode = m.mode;
          found = true;
        }
      }
      if (!found) {
        error = "MORVANE_SOUND: mode must be mono, stereo, mono-oversampling or stereo-oversampling (got " +
                quotedValue(value) + ")";
        return false;
      }
    } else {
      error = "MORVANE_SOUND: unknown key " + quotedValue(key) + " (keys: device, rate, mode)";
      return false;
    }
  }
  // The settings are replaced only once every item has parsed.
  settings = s;
  return true;
}
