// The buffers, palettes and handles that the show driver owns and every part reads and writes.
#pragma once

#include <cstdint>

struct Song;

// Display memory of the 320x200 mode, laid out as a picture buffer (pixel (x, y) at y*320 + x).
extern uint8_t* screen;

// Off-screen picture buffers, 64000 bytes each (some parts exchange them for larger blocks).
extern uint8_t* workBuffer1;
extern uint8_t* workBuffer2;
extern uint8_t* workBuffer3;
extern uint8_t* workBuffer4;
extern uint8_t* workBuffer5;

// The palette stored with the last archive picture loaded: 256 x (red, green, blue), 0..63.
extern uint8_t* archivePalette;

// Work arrays of the depth-sorted solid drawing, sized for the box's face count.
extern uint8_t* faceCorners;
extern uint8_t* faceOrder;
extern uint8_t* faceDepths;

// The adapter's default palette of mode 13h, kept right after the mode switch (planar layout).
extern uint8_t savedPalette[768];

// The song that is loaded; there is never more than one.
extern Song* musicModule;

// Timer ticks since the current song's callback was installed.
extern uint32_t frameCounter;

// Set once the show has begun to end (shutdown or an error exit): a break request then waits.
extern bool showEnding;

constexpr int pictureBytes = 64000;
