// The song position as a plain value: what the player hears, the timeline counts and the readings
// hand to the parts.
#pragma once

#include <cstdint>

struct SongPosition {
  uint16_t order = 0;
  uint16_t row = 0;  // pattern row + 1; 0 before the first row
};
