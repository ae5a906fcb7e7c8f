// The picture as a viewer sees it: 320x200 pixels of 8-bit red, green and blue, the form in which
// the flash measure and the flash limiter work (a limited picture holds blends of two pictures,
// which no 256-colour palette can hold).
#pragma once

#include <array>
#include <cstdint>

#include "platform/host.h"

constexpr int pictureWidth = 320, pictureHeight = 200;
constexpr int picturePixels = pictureWidth * pictureHeight;

using RgbPicture = std::array<uint8_t, size_t(picturePixels) * 3>;

// Display memory through the DAC; black in text mode, where nothing is shown.
void scanoutToRgb(const Scanout& scanout, RgbPicture& out);

// from + (to - from) * weight / 256 per component, rounded; weight 0..256.
void blendPictures(const RgbPicture& from, const RgbPicture& to, int weight, RgbPicture& out);

// `from` with its reddish pixels (red above green and blue together) taken toward the grey of
// their luma by `weight` / 256 (0..256), the others as they are: less saturated red, about the same
// light.
void lessRed(const RgbPicture& from, int weight, RgbPicture& out);
