// One step of the mask-ordered dissolve: the part's loop runs it, and the benchmark measures the
// same code.
#pragma once

#include <cstdint>

// Step `dissolveStep` (1..255): mask bytes (workBuffer2) of value dissolveStep - 1 become 0, the
// frame (workBuffer3) is rebuilt from the picture (workBuffer1) with colour 0 wherever the mask
// is 0 by now, and the frame is shown.
void runDissolveStep(int32_t dissolveStep);
