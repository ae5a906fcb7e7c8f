// The picture buffers that the drawing code works on: display memory and the off-screen buffers
// the show driver obtains, and the work arrays of the depth-sorted solid drawing.
#pragma once

#include <cstdint>

constexpr int pictureBytes = 64000;

// Display memory of the 320x200 mode, laid out as a picture buffer (pixel (x, y) at y*320 + x).
extern uint8_t* screen;

// Off-screen picture buffers, 64000 bytes each (some parts exchange them for larger blocks).
extern uint8_t* workBuffer1;
extern uint8_t* workBuffer2;
extern uint8_t* workBuffer3;
extern uint8_t* workBuffer4;
extern uint8_t* workBuffer5;

// Work arrays of the depth-sorted solid drawing, sized for the box's face count.
extern uint8_t* faceCorners;
extern uint8_t* faceOrder;
extern uint8_t* faceDepths;
