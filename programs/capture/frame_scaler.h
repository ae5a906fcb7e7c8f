// Nearest-neighbour upscaling of a 320x200 indexed picture: each column repeated `scale` times,
// each row repeated so that 200 rows fill the output height (for 4:3, 240 rows per scale step:
// a fixed pattern of rows shown once more, e.g. 5,5,5,5,4 at scale 4). No pixel is blended, so
// the picture stays sharp and a lossless capture keeps the exact DAC colours.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "flashing/rgb_picture.h"

class FrameScaler {
 public:
  FrameScaler(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // The picture as indices at the output size.
  void indexed(const uint8_t* pixels, std::vector<uint8_t>& out) const;
  // The picture through the palette (6-bit DAC components) as RGB24 at the output size.
  void rgb(const uint8_t* pixels, const std::array<uint8_t, 768>& palette, std::vector<uint8_t>& out) const;
  // A picture of 8-bit colours (reduced flashing's) as RGB24 at the output size.
  void rgb(const RgbPicture& picture, std::vector<uint8_t>& out) const;

 private:
  // Sizes `out` to the output at `bytesPerPixel`, and fills each row through `fillRow(row,
  // sourceRow)`; a row whose source row is the one before's is copied from the row above.
  template <typename FillRow>
  void scaleRows(std::vector<uint8_t>& out, size_t bytesPerPixel, FillRow fillRow) const;

  int width_, height_;
  std::vector<int> sourceRow_;     // per output row
  std::vector<int> sourceColumn_;  // per output column
};
