// The buffers, palettes and handles that the show driver owns and every part reads and writes.
// The picture buffers themselves live with the drawing code (gfx/work_buffers.h).
#pragma once

#include <cstdint>

#include "gfx/work_buffers.h"

struct Song;

// The palette stored with the last archive picture loaded: 256 x (red, green, blue), 0..63.
extern uint8_t* archivePalette;

// The adapter's default palette of mode 13h, kept right after the mode switch (planar layout).
extern uint8_t savedPalette[768];

// The song that is loaded; there is never more than one.
extern Song* musicModule;

// Timer ticks since the current song's callback was installed.
extern uint32_t frameCounter;

// Set once the show has begun to end (shutdown or an error exit): a break request then waits.
extern bool showEnding;
