// Slot 14, 320x300: three bands become the bump sweep's texture in turn (rows 5..58 columns
// 0..210, rows 74..216 columns 0..255, rows 221..278 columns 0..241), each a clear motif on the
// black of entry 0. Entries 16..31 ramp the upper word, 32..47 the lower one, 64..127 shade the
// middle band's sphere and 128..143 its star.
#include <algorithm>
#include <cmath>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/slots.h"

namespace pictures {

ArchiveSlot drawTextureBands() {
  constexpr int rows = 300;
  constexpr double cx = 128, cy = 145.5, radius = 68;
  Coverage words(pictureWidth, rows);
  fitText(words.cr(), "MORVANE", cells(0, 5, 210, 58, 5));
  fitText(words.cr(), "VANTOREL", cells(0, 221, 241, 278, 5));
  const std::vector<uint8_t> wordCoverage = words.values();
  Coverage disc(pictureWidth, rows);
  cairo_arc(disc.cr(), cx, cy, radius, 0, 2 * pi);
  cairo_fill(disc.cr());
  const std::vector<uint8_t> discCoverage = disc.values();
  Coverage sparkle(pictureWidth, rows);
  star(sparkle.cr(), cx, cy, 60, 14, 4);
  cairo_fill(sparkle.cr());
  const std::vector<uint8_t> starCoverage = sparkle.values();

  ArchiveSlot out = emptySlot(14);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      if (y <= 58) {
        out.picture[i] = coverageIndex(wordCoverage[i], 16);
      } else if (y >= 221) {
        out.picture[i] = coverageIndex(wordCoverage[i], 32);
      } else if (starCoverage[i] >= 128) {
        // The star's facets: light on the upper left, deeper on the lower right.
        const double facet = ((x + 0.5 - cx) + (y + 0.5 - cy)) / 120;
        out.picture[i] = uint8_t(128 + std::clamp(int(7.5 - facet * 7.5), 0, 15));
      } else if (discCoverage[i] >= 128) {
        const double nx = (x + 0.5 - cx) / radius, ny = (y + 0.5 - cy) / radius;
        const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
        const double light = std::clamp(-0.5 * nx - 0.55 * ny + 0.67 * nz, 0.0, 1.0);
        out.picture[i] = uint8_t(64 + std::lround(light * 63));
      }
    }
  }
  setCoverageRamp(out.palette, 16, {63, 48, 16});
  setCoverageRamp(out.palette, 32, {24, 52, 63});
  setRamp(out.palette, 64, 95, {4, 2, 16}, {30, 12, 44});
  setRamp(out.palette, 96, 127, {30, 12, 44}, {63, 44, 63});
  setRamp(out.palette, 128, 143, {63, 63, 50}, {50, 24, 6});
  return out;
}

}  // namespace pictures
