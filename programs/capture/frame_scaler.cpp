// Nearest-neighbour upscaling of the scanned-out picture (see frame_scaler.h).
#include "programs/capture/frame_scaler.h"

#include <cstring>

#include "outputs/png_writer.h"

// Each output row and column maps to the source row or column it falls in, rounded down: at height
// 240, rows 0 to 6 take source rows 0,0,1,2,3,4,5; at width 1280 each source column is used four
// times.
FrameScaler::FrameScaler(int width, int height) : width_(width), height_(height) {
  sourceRow_.resize(size_t(height));
  for (int y = 0; y < height; ++y) sourceRow_[size_t(y)] = y * 200 / height;
  sourceColumn_.resize(size_t(width));
  for (int x = 0; x < width; ++x) sourceColumn_[size_t(x)] = x * 320 / width;
}

template <typename FillRow>
void FrameScaler::scaleRows(std::vector<uint8_t>& out, size_t bytesPerPixel, FillRow fillRow) const {
  const size_t stride = size_t(width_) * bytesPerPixel;
  out.resize(stride * size_t(height_));
  for (int y = 0; y < height_; ++y) {
    uint8_t* row = &out[size_t(y) * stride];
    // A repeated source row always follows its first output row, so the row just above already
    // holds the same pixels and is copied whole.
    if (y > 0 && sourceRow_[size_t(y)] == sourceRow_[size_t(y - 1)]) {
      std::memcpy(row, row - stride, stride);
    } else {
      fillRow(row, sourceRow_[size_t(y)]);
    }
  }
}

void FrameScaler::indexed(const uint8_t* pixels, std::vector<uint8_t>& out) const {
  scaleRows(out, 1, [&](uint8_t* row, int sourceRow) {
    const uint8_t* src = pixels + sourceRow * 320;
    for (int x = 0; x < width_; ++x) row[x] = src[sourceColumn_[size_t(x)]];
  });
}

void FrameScaler::rgb(const uint8_t* pixels, const std::array<uint8_t, 768>& palette, std::vector<uint8_t>& out) const {
  std::array<uint8_t, 768> colour;
  // The 256 palette entries are converted to 8-bit once per picture, not once per pixel.
  for (size_t i = 0; i < 768; ++i) colour[i] = dacTo8Bit(palette[i]);
  scaleRows(out, 3, [&](uint8_t* row, int sourceRow) {
    const uint8_t* src = pixels + sourceRow * 320;
    for (int x = 0; x < width_; ++x) std::memcpy(row + x * 3, &colour[size_t(src[sourceColumn_[size_t(x)]]) * 3], 3);
  });
}

void FrameScaler::rgb(const RgbPicture& picture, std::vector<uint8_t>& out) const {
  scaleRows(out, 3, [&](uint8_t* row, int sourceRow) {
    // An RgbPicture holds 320 pixels of three bytes per row.
    const uint8_t* src = &picture[size_t(sourceRow) * 320 * 3];
    for (int x = 0; x < width_; ++x) std::memcpy(row + x * 3, src + sourceColumn_[size_t(x)] * 3, 3);
  });
}
