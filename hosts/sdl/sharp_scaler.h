// The window's picture scaled on the processor, for hosts whose OpenGL is a software rasterizer:
// 320x200 palette indices into a rectangle of 32-bit pixels in one pass, the same picture that
// the GPU draws in two (nearest to the smallest whole multiple at least as large as the
// rectangle, then linear down to it). Each output column is a source column or a blend of two
// neighbours, each output row likewise, so the work is a lookup per source row and output column
// and a copy or blend of two such rows per output row; rows whose source did not change since
// the last picture are left as they are.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class SharpScaler {
 public:
  static constexpr int sourceWidth = 320, sourceHeight = 200;

  // Output rows first .. end-1 were written (none when first == end).
  struct Rows {
    int first = 0, end = 0;
  };

  // The size of the output rectangle; everything is drawn again at the next draw().
  void resize(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }
  // The next draw() writes every row (the output memory is new or was overwritten).
  void invalidate() { valid_ = false; }

  // Draws `pixels` (320x200 indices) through `colours` (256 pixel values with one byte per
  // channel, in the output's layout) into `out`, whose rows are `pitch` bytes apart. Rows whose
  // source rows and colours are those of the last draw() into the same output are skipped.
  Rows draw(const uint8_t* pixels, const uint32_t* colours, uint8_t* out, int pitch);
  // The same for a picture of 320x200 pixel values in the output's layout (reduced flashing's
  // blended pictures, which no palette holds).
  Rows draw(const uint32_t* pixels, uint8_t* out, int pitch);

 private:
  // One output column or row: source index `at`, blended with `at + 1` by weight/256.
  struct Tap {
    uint16_t at = 0;
    uint16_t weight = 0;
  };
  static std::vector<Tap> taps(int source, int output);
  template <typename Colour>
  void scaleSourceRow(int row, Colour colour);
  Rows scaleRows(const std::array<bool, sourceHeight>& changed, uint8_t* out, int pitch);

  int width_ = 0, height_ = 0;
  std::vector<Tap> columns_, rows_;
  std::vector<uint32_t> scaledRows_;  // every source row scaled across: 200 x width_
  std::array<uint8_t, sourceWidth * sourceHeight> lastPixels_{};
  std::array<uint32_t, 256> lastColours_{};
  std::vector<uint32_t> lastValues_;  // the last picture of pixel values, when that was drawn
  bool valid_ = false;
};
