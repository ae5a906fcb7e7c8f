// The settings of a run, as the environment gives them (MORVANE_*; see the README): what the
// machine is told at its start, and what the run writes and shows beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "flashing/flashing_setting.h"
#include "platform/host.h"

struct RunSettings {
  MachineOptions machine;              // MORVANE_CLOCK, MORVANE_KEYS, MORVANE_FAIL_ALLOC, MORVANE_START
  std::string shotsDir;                // MORVANE_SHOTS
  std::vector<uint32_t> shotTimesMs;   // MORVANE_SHOT_AT
  std::string wavPath;                 // MORVANE_WAV, virtual time only
  Flashing flashing = Flashing::Full;  // MORVANE_FLASHING: what the window, the page or the capture shows
};

// Reads the MORVANE_* settings. On a malformed one returns false with a one-line reason.
bool runSettingsFromEnvironment(RunSettings& settings, std::string& error);
