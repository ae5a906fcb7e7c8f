// One frame of the shaking cut-outs: the part's loop runs it, and the benchmark measures the
// same code.
#pragma once

// The shake table, its index and the flash phase as the part sets them on entry.
void resetCutouts();

// One frame: lay the cut-outs that the song position calls for from the atlas (workBuffer1)
// into workBuffer2, advance the shake, show the frame and clear workBuffer2 for the next one.
// Returns false, drawing nothing, once songOrder has reached 18.
bool runCutoutsFrame();
