// One frame of the scroller and the palette rotation step inside it: the part's loop runs them,
// and the benchmark measures the same code.
#pragma once

#include <cstdint>

// The palette rotation, carried from frame to frame:
// - cycleLimit: the background's largest index plus 1, in 8 bits (0 when that index is 255);
// - cycleCounter: runs 0, 1, ..., cycleLimit + 1 and starts again;
// - carriedColour: red, green, blue picked up by the last step, to be put down by the next.
extern uint8_t cycleLimit;
extern int32_t cycleCounter;
extern uint8_t carriedColour[3];

// One rotation step: advances cycleCounter, puts carriedColour into the entry the counter now
// points at and picks up the colour that entry held. Returns that entry.
uint8_t rotatePaletteStep();

// The frame whose window starts `scrollOffset` bytes into the tall picture (workBuffer4): the
// background (workBuffer2) with the window's non-zero bytes laid over it in workBuffer1, fifty
// rotation steps, then the frame shown.
void runScrollerFrame(uint32_t scrollOffset);
