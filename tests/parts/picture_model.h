// Reference pictures for the cut-out, band and closing parts: a source picture whose pixels are
// all non-zero and tell their neighbours apart, and opaque rectangle copies laid onto a model of
// the screen, so a test can say exactly which pixels a part must show.
#pragma once

#include <array>
#include <cstdint>

using Picture = std::array<uint8_t, 64000>;

// Never 0 (so a copied pixel differs from the cleared screen) and different from the pixels
// beside, above and below it (so a piece taken one column or row off shows).
inline uint8_t patternPixel(int x, int y) { return uint8_t(((x * 7) ^ (y * 13)) % 255 + 1); }

inline Picture patternPicture() {
  Picture p{};
  for (int i = 0; i < 64000; ++i) p[size_t(i)] = patternPixel(i % 320, i / 320);
  return p;
}

// An opaque copy of (lastCol + 1) x (lastRow + 1) pixels with both pitches 320. The source is
// one run of bytes, so a span past column 319 goes on at column 0 of the next row; destination
// pixels off the screen are dropped.
struct Rect {
  int32_t dstX, dstY, srcX, srcY, lastCol, lastRow;
};

inline void copyRect(Picture& dst, const Picture& src, const Rect& r) {
  for (int32_t row = 0; row <= r.lastRow; ++row) {
    for (int32_t col = 0; col <= r.lastCol; ++col) {
      const int32_t x = r.dstX + col, y = r.dstY + row;
      if (x < 0 || x >= 320 || y < 0 || y >= 200) continue;
      dst[size_t(y * 320 + x)] = src[size_t((r.srcY + row) * 320 + r.srcX + col)];
    }
  }
}

inline bool samePicture(const uint8_t* shown, const Picture& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (shown[i] != expected[i]) return false;
  }
  return true;
}
