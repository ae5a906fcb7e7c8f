// A pixel's relative luminance and saturated red (see pixel_light.h).
#include "flashing/pixel_light.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// sRGB components 0..255 made linear, as the relative luminance definition does.
const std::array<float, 256>& linearTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int i = 0; i < 256; ++i) {
      const double c = i / 255.0;
      t[size_t(i)] = float(c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table;
}

}  // namespace

PixelLight pixelLight(const uint8_t* rgb) {
  const std::array<float, 256>& linear = linearTable();
  const float r = linear[rgb[0]], g = linear[rgb[1]], b = linear[rgb[2]];
  const float sum = r + g + b;
  return {0.2126f * r + 0.7152f * g + 0.0722f * b,
          sum > 0 && r >= 0.8f * sum ? std::max(0.0f, (r - g - b) * 320.0f) : 0.0f};
}
