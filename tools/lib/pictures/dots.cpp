// Slot 10: every non-zero pixel is a point that flies in from the top-left corner and glows in
// greys; at most 440 of them, inside columns 1..300 and rows 1..198. The drawing is a ringed
// planet with a few sparkles, dots laid evenly along the outlines, as close as the limit allows.
// It is drawn in square units, so that the planet is round on the 4:3 screen.
#include <cmath>
#include <set>
#include <utility>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/slots.h"
#include "tools/lib/pictures/square_units.h"

namespace pictures {

namespace {

constexpr size_t maximumPoints = 440;
constexpr double planetX = 150.5, planetY = 100.5, planetRadius = 58;

using Dots = std::set<std::pair<int, int>>;  // (row, column), so the order is the scan order

// Dots every `spacing` along a flattened path.
Dots sampleOutline(const cairo_path_t* path, double spacing) {
  Dots dots;
  auto emit = [&](double x, double y) { dots.insert({int(std::floor(y)), int(std::floor(x))}); };
  double startX = 0, startY = 0, atX = 0, atY = 0, sinceDot = 0;
  bool startPending = false;  // a lone move is no dot
  auto walkTo = [&](double toX, double toY) {
    if (startPending) emit(startX, startY);
    startPending = false;
    const double length = std::hypot(toX - atX, toY - atY);
    double along = spacing - sinceDot;
    for (; along <= length; along += spacing) {
      emit(atX + (toX - atX) * along / length, atY + (toY - atY) * along / length);
    }
    sinceDot = length - (along - spacing);
    atX = toX;
    atY = toY;
  };
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* item = &path->data[i];
    switch (item->header.type) {
      case CAIRO_PATH_MOVE_TO:
        startX = atX = item[1].point.x;
        startY = atY = item[1].point.y;
        sinceDot = 0;
        startPending = true;
        break;
      case CAIRO_PATH_LINE_TO: walkTo(item[1].point.x, item[1].point.y); break;
      case CAIRO_PATH_CLOSE_PATH: walkTo(startX, startY); break;
      case CAIRO_PATH_CURVE_TO:  // a flattened path has none
        break;
    }
  }
  return dots;
}

// The outline's dots; the far half of the ring, behind the planet, is left out.
Dots drawingAt(double spacing) {
  Coverage surface(pictureWidth, screenRows);
  cairo_t* cr = surface.cr();
  {
    SquareUnits square(cr);
    const double centreY = squareY(planetY);
    cairo_new_sub_path(cr);
    cairo_arc(cr, planetX, centreY, planetRadius, 0, 2 * pi);
    cairo_close_path(cr);
    cairo_save(cr);
    cairo_translate(cr, planetX, centreY);
    cairo_rotate(cr, -0.3);
    cairo_scale(cr, 1, 0.25);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 118, 0, 2 * pi);
    cairo_close_path(cr);
    cairo_restore(cr);
    const double sparkles[][3] = {{40, 30, 14}, {262, 40, 10}, {270, 160, 16}, {34, 172, 9}};
    for (const auto& s : sparkles) star(cr, s[0], squareY(s[1]), s[2], s[2] * 0.2, 4);
  }
  // In pixels again: the outline is walked in columns and rows.
  cairo_path_t* path = cairo_copy_path_flat(cr);
  Dots all = sampleOutline(path, spacing);
  cairo_path_destroy(path);

  Dots kept;
  for (const auto& [row, column] : all) {
    const double dx = column + 0.5 - planetX, dy = squareY(row + 0.5 - planetY);
    const double fromCentre = std::hypot(dx, dy);
    // A ring dot inside the disc above the centre line is hidden behind the planet.
    const bool onPlanetEdge = std::abs(fromCentre - planetRadius) < 1.8;
    const double ringSide = dx * std::sin(-0.3) - dy * std::cos(-0.3);
    if (!onPlanetEdge && fromCentre < planetRadius && ringSide > 0) continue;
    kept.insert({row, column});
  }
  return kept;
}

}  // namespace

ArchiveSlot drawDotDrawing() {
  double spacing = 3;
  Dots dots = drawingAt(spacing);
  while (dots.size() > maximumPoints) {
    spacing += 0.25;
    dots = drawingAt(spacing);
  }
  ArchiveSlot out = emptySlot(10);
  for (const auto& [row, column] : dots) out.picture[size_t(row * pictureWidth + column)] = 63;
  setRamp(out.palette, 0, 63, {0, 0, 0}, {63, 63, 63});
  return out;
}

}  // namespace pictures
