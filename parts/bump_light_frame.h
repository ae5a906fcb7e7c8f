// The moving light's tables and one frame of it: the part runs them, and the tests and the
// benchmark call the same code.
#pragma once

#include <cstdint>

constexpr int lightPathSteps = 120;
constexpr int32_t lightMapBytes = 65536;

// The spotlight: 256 x 256 brightness values, bright in the centre, falling to 0 on a ring and
// rising a little again towards the corners. `map` holds lightMapBytes.
void buildLightMap(uint8_t* map);

// Offsets of the lit window along an ellipse, lightPathSteps steps of 3 degrees.
void buildLightPath(int32_t* pathX, int32_t* pathY);

// One frame with the window at (ox, oy): clears workBuffer1, lights every window pixel that lands
// inside the screen's inner area (columns 1..318, rows 1..198) from the light map in workBuffer3
// through the slope of the heights in workBuffer2, and shows workBuffer1. Then, as frame
// `frameNumber` of the part (counted from 0), takes one step off every green component of the
// palette from the 120th frame on and one off every red and blue from the 239th frame on.
void runLightFrame(int32_t ox, int32_t oy, int32_t frameNumber);
