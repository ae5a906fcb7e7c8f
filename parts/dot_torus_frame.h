// One frame of the dot torus's dot stage and the glow blur it is built on: the part's loop runs
// them, and the benchmark measures the same code.
#pragma once

#include <cstdint>

// dst at rows 1..198, columns 1..318 becomes the average of the four neighbours of each pixel in
// src (up, right, down, left; the pixel itself left out), remainders dropped. The outer rows and
// columns of dst are not written.
void blurGlow(uint8_t* dst, const uint8_t* src);

// One frame: turn the torus, draw its dots into the glow picture (workBuffer1), blur it into
// workBuffer2 and feed it back, compose the shown frame in workBuffer5 with the mask stamps and
// set the palette ramp for the song position, strobe on the even rows of order 9, and show the
// frame. Returns false, without showing the frame, once order 9 has reached row 25.
bool runTorusFrame();
