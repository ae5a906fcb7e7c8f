// The golden check's pictures: a PNG read as 8-bit red, green and blue (so the encoder that wrote
// it does not matter), a picture written as small as libpng makes it (the golden pictures are
// kept in the repository), and two pictures compared pixel by pixel, with a picture that shows
// where they differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // red, green, blue per pixel, rows top to bottom
};

// False, with a one-line reason in `error`, when the file is missing or not a PNG.
bool readRgbPng(const std::string& path, RgbPicture& picture, std::string& error);

// Indexed with the fewest bits per pixel that hold its colours when it has at most 256 of them,
// 8-bit red, green and blue otherwise; always compressed at zlib's highest level. The same
// picture always gives the same bytes (the palette is in colour order), so rewriting an unchanged
// golden picture leaves its file as it was.
bool writeSmallPng(const std::string& path, const RgbPicture& picture, std::string& error);

// The expected picture dimmed to grey, with every pixel where `actual` differs from it in bright
// magenta; `differing` counts those pixels. Both pictures must have the same size.
RgbPicture differencePicture(const RgbPicture& expected, const RgbPicture& actual, size_t& differing);

// Compares the pictures in two PNG files by colour. Empty when they are the same; otherwise a
// message that says how they differ (size, or the count of differing pixels) and names
// `<outPrefix>.actual.png` and `<outPrefix>.difference.png`, written there for a look.
std::string comparePngPictures(const std::string& expectedPath, const std::string& actualPath,
                               const std::string& outPrefix);
