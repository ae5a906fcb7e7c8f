// Height and order fields: slot 1's embossed relief for the bump sweep, slot 13's relief under
// the moving light, and slot 9's dissolve order that doubles as the scroller's background.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/slots.h"

namespace pictures {

namespace {

// A height field from a drawing: softened coverage scaled to low..high, plus extra, rounded.
ArchiveSlot heightField(int slot, const Coverage& drawing, int softness, double low, double high,
                        const std::function<double(int x, int y)>& extra) {
  const std::vector<double> soft =
      soften(coverageField(drawing), pictureWidth, screenRows, softness);
  ArchiveSlot out = emptySlot(slot);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      const double height = low + (high - low) * soft[i] + extra(x, y);
      out.picture[i] = uint8_t(std::clamp(std::lround(height), 0L, 255L));
    }
  }
  return out;
}

double distanceFromCentre(int x, int y) { return std::hypot(x - 159.5, y - 99.5); }

}  // namespace

// Slot 1: the height map of the bump sweep. Its slopes bend the texture lookup, so it is the
// logo embossed inside a bevelled frame with a ring of studs, flat elsewhere so the texture
// reads undistorted between them.
ArchiveSlot drawBumpMap() {
  Coverage drawing(pictureWidth, screenRows);
  cairo_t* cr = drawing.cr();
  fitText(cr, "morvane", {40, 62, 280, 130});
  roundedRectangle(cr, {14, 14, 306, 186}, 22);
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
  for (int k = 0; k < 9; ++k) {
    cairo_arc(cr, 48 + k * 28, 160, 6, 0, 2 * pi);
    cairo_fill(cr);
    cairo_arc(cr, 48 + k * 28, 38, 6, 0, 2 * pi);
    cairo_fill(cr);
  }
  ArchiveSlot out = heightField(1, drawing, 5, 30, 210, [](int, int) { return 0.0; });
  setRamp(out.palette, 0, 255, {0, 0, 0}, {63, 63, 63});
  return out;
}

// Slot 13: the height field of the moving light, the maker's name embossed on a sea of gentle
// swells; what is shown is a light value used as an index, so the palette runs smoothly from
// black through deep blue and copper to a warm white.
ArchiveSlot drawLightRelief() {
  Coverage drawing(pictureWidth, screenRows);
  fitText(drawing.cr(), "Vantorel", {30, 60, 290, 140});
  ArchiveSlot out = heightField(13, drawing, 5, 40, 170, [](int x, int y) {
    const double r = distanceFromCentre(x, y);
    return 22 * (1 + std::sin(r / 9.0)) * std::exp(-r / 260) +
           14 * (1 + std::sin(x / 23.0 + std::sin(y / 31.0)));
  });
  for (int i = 0; i < 256; ++i) {
    const double t = i / 255.0;
    setEntry(out.palette, i, {63 * std::pow(t, 1.15), 63 * std::pow(t, 1.5), 63 * std::pow(t, 0.8)});
  }
  return out;
}

// Slot 9: the dissolve order (a pixel of slot 7 vanishes at step value + 1) and the scroller's
// background, whose colours travel along entries 1 .. largest + 2. A smooth field up to exactly
// 251: soft interfering waves around the centre, so the dissolve eats the picture in rippling
// rings and the scroller's colours flow as a plasma. The palette is smooth along the ring the
// colours travel, which passes 1..251, then 0, then 253 and 254.
constexpr int dissolveLargest = 251;

ArchiveSlot drawDissolveOrder() {
  std::vector<double> field(size_t(pictureWidth) * screenRows);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const double r = distanceFromCentre(x, y) / std::hypot(159.5, 99.5);
      field[size_t(y * pictureWidth + x)] =
          0.75 * r + 0.09 * std::sin(x / 19.0 + 1.3 * std::sin(y / 27.0)) +
          0.07 * std::sin(y / 15.0 + x / 41.0) + 0.05 * std::sin(r * 18);
    }
  }
  const auto [lowest, highest] = std::minmax_element(field.begin(), field.end());
  const double low = *lowest, range = *highest - *lowest;
  ArchiveSlot out = emptySlot(9);
  std::transform(field.begin(), field.end(), out.picture.begin(), [&](double v) {
    return uint8_t(std::lround((v - low) / range * dissolveLargest));
  });

  // Two trips round a deep colour wheel along the ring, kept dark enough that the white credits
  // read over it: indigo, violet, rose, teal and back.
  const int ringLength = dissolveLargest + 3;
  for (int i = 0; i < 255; ++i) {
    const int place = i == 0 ? dissolveLargest + 1 : i;
    const double angle = 4 * pi * place / ringLength;
    setEntry(out.palette, i,
             {16 + 13 * std::sin(angle), 10 + 9 * std::sin(angle + 2 * pi / 3),
              26 + 15 * std::sin(angle + 4 * pi / 3)});
  }
  setEntry(out.palette, 255, {63, 63, 63});
  return out;
}

}  // namespace pictures
