// The bump sweep's window path and one frame of the sweep: the part runs them, and the tests and
// the benchmark call the same code.
#pragma once

#include <cstdint>

// Where the 255 x 255 window's top-left corner lies for one frame (it may lie off the screen).
struct WindowOrigin {
  int32_t x;
  int32_t y;
};

constexpr int sweepPathEntries = 240;

// Two turns of a widening spiral, flattened to a ninth of its height, 3 degrees per entry.
struct SweepPath {
  WindowOrigin origins[sweepPathEntries];
  uint8_t length;
};

void buildSweepPath(SweepPath& path);

// One frame with the window at (ox, oy): every window pixel that lands inside the screen's
// inner area (columns 1..318, rows 1..198) looks up the 256 x 256 texture in workBuffer2 through
// the slope of the bump map in workBuffer1; the frame is built in workBuffer3, shown, and
// workBuffer3 is cleared again for the next one.
void runSweepFrame(int32_t ox, int32_t oy);
