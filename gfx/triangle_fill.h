// Flat-coloured triangle filler of the solid 3D objects: integer corners, 16.16 fixed-point
// edges, no clipping (all corners must lie inside the 320x200 picture).
#pragma once

#include <cstdint>

void fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint8_t colour, uint8_t* buf);
