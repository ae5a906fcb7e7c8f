// A pixel's light as the WCAG 2.x flash definitions measure it: its relative luminance (0..1, from
// its sRGB components made linear) and its saturated red, (R - G - B) x 320 in linear light where
// red is at least 80 % of R + G + B, and 0 elsewhere.
#pragma once

#include <cstdint>

struct PixelLight {
  float luminance = 0, red = 0;
};

// `rgb`: the pixel's red, green and blue bytes.
PixelLight pixelLight(const uint8_t* rgb);
