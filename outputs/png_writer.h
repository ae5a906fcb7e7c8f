// Writes a picture as an indexed PNG with its palette (screenshots and frame dumps), or as 8-bit
// RGB (what reduced flashing shows).
#pragma once

#include <array>
#include <cstdint>
#include <string>

// palette: red, green, blue per entry, 6-bit DAC components (scaled to 8 bits in the file).
// Returns false, with a one-line reason in `error`, when the file cannot be written.
bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const std::array<uint8_t, 768>& palette, std::string& error);
// pixels: red, green, blue bytes per pixel, rows top to bottom.
bool writeRgbPng(const std::string& path, const uint8_t* pixels, int width, int height, std::string& error);

// A DAC component 0..63 as an 8-bit intensity.
constexpr uint8_t dacTo8Bit(uint8_t c) { return uint8_t((c * 255 + 31) / 63); }
