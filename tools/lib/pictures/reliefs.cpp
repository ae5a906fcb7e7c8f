// Height and order fields: slot 1's embossed relief for the bump sweep, slot 13's relief under
// the moving light, and slot 9's dissolve order that doubles as the scroller's background.
#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/shading.h"
#include "tools/lib/pictures/slots.h"

namespace pictures {

namespace {

// A height field from a drawing: softened coverage scaled to low..high, plus extra, rounded.
ArchiveSlot heightField(int slot, const Coverage& drawing, int softness, double low, double high,
                        const std::function<double(int x, int y)>& extra) {
  const std::vector<double> soft = soften(coverageField(drawing), pictureWidth, screenRows, softness);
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

// Slot 1: the height map of the bump sweep. Its slopes bend the texture sliding beneath it as
// glass would: a domed lens in the middle, round on screen (the screen shows pixels 1.2 times
// as tall), in a raised ring, inside a bevelled frame with a stud in each corner. The
// slopes stay gentle, a shift of at most about eight pixels, so the texture's words swim
// through the lens and stay legible; between the shapes the map is flat and the texture passes
// undistorted.
ArchiveSlot drawBumpMap() {
  Coverage drawing(pictureWidth, screenRows);
  cairo_t* cr = drawing.cr();
  roundedRectangle(cr, {14, 14, 306, 186}, 22);
  cairo_set_line_width(cr, 10);
  cairo_stroke(cr);
  constexpr double lensRadius = 76;
  // Where (x, y) lies against the lens: 1 on its rim, measured as the screen shows it.
  auto lensDistance = [](double x, double y) {
    return std::hypot((x - 159.5) / lensRadius, (y - 99.5) * 1.2 / lensRadius);
  };
  for (int k = 0; k < 9; ++k) {
    for (double row : {38.0, 160.0}) {
      if (lensDistance(48 + k * 28, row) < 1.5) continue;  // clear of the ring
      cairo_save(cr);
      cairo_translate(cr, 48 + k * 28, row);
      cairo_scale(cr, 1, 1 / 1.2);
      cairo_arc(cr, 0, 0, 7, 0, 2 * pi);
      cairo_restore(cr);
      cairo_fill(cr);
    }
  }
  ArchiveSlot out = heightField(1, drawing, 5, 40, 150, [&](int x, int y) {
    const double e = lensDistance(x, y);
    const double dome = e < 1 ? 95 * (1 - e * e) * (1 - e * e) : 0;
    const double ring = 60 * std::exp(-std::pow((e - 1.16) / 0.1, 2));
    return dome + ring;
  });
  setRamp(out.palette, 0, 255, {0, 0, 0}, {63, 63, 63});
  return out;
}

// Slot 13: the height field of the moving light. The maker's name stands on a low plate on flat
// ground. Plate and letters are flat faces with crisp bevels, each climbing its whole rise within
// 3 pixels: the plate to 24, the name on to 255, so the heights span the whole 0..255. Only
// slopes move the light lookup: flat faces show the plain spotlight, the name's steep bevels
// throw the lookup some 77 pixels across it, so every outline turns a sharp bright or dark line
// and the name reads crisp, and the plate's low bevel traces a faint frame.
// What is shown is a light value used as an index; on flat ground the lit window's edge shows
// values up to about 22, so entries up to lightEdge stay black and the window has no visible
// border. From there the palette runs smoothly through deep violet to white, dark in its lower
// half, so the outlines that the bevels light far out in the window stay dim.
constexpr int lightEdge = 24;

ArchiveSlot drawLightRelief() {
  // Heights, and the width in pixels over which a bevel climbs.
  constexpr double plateTop = 24, bevelWidth = 3;
  // Each shape is drawn and bevelled at `fine` times the resolution and its heights averaged
  // over every pixel's area, so ramps stay straight across curves and diagonals and only the
  // creases spread, over the one pixel they cross.
  constexpr int fine = 4, fineWidth = pictureWidth * fine, fineRows = screenRows * fine;
  auto bevelled = [&](const std::function<void(cairo_t*)>& draw, double rise) {
    Coverage shape(fineWidth, fineRows);
    cairo_scale(shape.cr(), fine, fine);
    draw(shape.cr());
    return bevelHeights(shape.values(), fineWidth, fineRows, rise / (bevelWidth * fine), rise, 0);
  };
  const std::vector<double> plate = bevelled(
      [](cairo_t* cr) {
        roundedRectangle(cr, {18, 50, 302, 150}, 20);
        cairo_fill(cr);
      },
      plateTop);
  const std::vector<double> name = bevelled(
      [](cairo_t* cr) {
        textPath(cr, "Vantorel", {34, 62, 286, 138});
        cairo_fill(cr);
      },
      255 - plateTop);

  ArchiveSlot out = emptySlot(13);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      double sum = 0;
      for (int fy = y * fine; fy < (y + 1) * fine; ++fy) {
        for (int fx = x * fine; fx < (x + 1) * fine; ++fx) {
          sum += plate[size_t(fy * fineWidth + fx)] + name[size_t(fy * fineWidth + fx)];
        }
      }
      out.picture[size_t(y * pictureWidth + x)] = uint8_t(std::clamp(std::lround(sum / (fine * fine)), 0L, 255L));
    }
  }
  for (int i = lightEdge + 1; i < 256; ++i) {
    const double t = double(i - lightEdge) / (255 - lightEdge);
    setEntry(out.palette, i,
             {63 * std::pow(t, 1.7), 63 * std::pow(t, 2.5), 63 * (0.55 * std::pow(t, 1.4) + 0.45 * std::pow(t, 3))});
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
      field[size_t(y * pictureWidth + x)] = 0.75 * r + 0.09 * std::sin(x / 19.0 + 1.3 * std::sin(y / 27.0)) +
                                            0.07 * std::sin(y / 15.0 + x / 41.0) + 0.05 * std::sin(r * 18);
    }
  }
  const auto [lowest, highest] = std::minmax_element(field.begin(), field.end());
  const double low = *lowest, range = *highest - *lowest;
  ArchiveSlot out = emptySlot(9);
  std::transform(field.begin(), field.end(), out.picture.begin(),
                 [&](double v) { return uint8_t(std::lround((v - low) / range * dissolveLargest)); });

  // One trip round the show's own colours along the ring, eased from stop to stop and kept deep
  // enough that the white credits read over it: indigo, violet, hot pink, rose, bronze gold, plum,
  // chrome blue and back to indigo. The part ends on a fade that lowers every component by one a
  // step, which turns a colour whose red leads its green and blue by much into pure red on the
  // way to black: every stop, and every colour eased between two of them, keeps red close to its
  // green or blue (rose lies between the pink and the gold for that), so the fade shows no
  // saturated red.
  const Rgb stops[] = {{5, 4, 20}, {22, 8, 38}, {44, 12, 46}, {45, 26, 42}, {44, 36, 28}, {28, 10, 36}, {14, 28, 50}};
  constexpr int stopCount = int(std::size(stops));
  const int ringLength = dissolveLargest + 3;
  for (int i = 0; i < 255; ++i) {
    const int place = i == 0 ? dissolveLargest + 1 : i;
    const double along = double(place) * stopCount / ringLength;
    const int from = int(along) % stopCount;
    const double ease = (1 - std::cos(pi * (along - std::floor(along)))) / 2;
    setEntry(out.palette, i, mix(stops[from], stops[(from + 1) % stopCount], ease));
  }
  setEntry(out.palette, 255, {63, 63, 63});
  return out;
}

}  // namespace pictures
