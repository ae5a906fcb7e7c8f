// Slot 14, 320x300: three bands become the bump sweep's texture in turn, and the sweep bends
// them by the slopes of slot 1. A flat colour does not move when it is bent, so every band is
// shaded material from edge to edge, lit from the upper left: "MORVANE" embossed in brushed
// gold (rows 5..58, columns 0..210), a chrome orb on a circuit board (rows 74..216, columns
// 0..255) and "VANTOREL" cut into granite (rows 221..278, columns 0..241). Each band is reduced
// to its own run of entries; entry 0 stays the black around them. Round things are drawn 1/1.2
// as tall as wide, since the screen shows each pixel 1.2 times as tall.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/quantize.h"
#include "tools/lib/pictures/shading.h"
#include "tools/lib/pictures/slots.h"
#include "tools/lib/pictures/square_units.h"

namespace pictures {

namespace {

constexpr int textureRows = 300;

struct Band {
  int firstCol, firstRow, lastCol, lastRow;
  int firstEntry, lastEntry;
  bool contains(int x, int y) const { return x >= firstCol && x <= lastCol && y >= firstRow && y <= lastRow; }
};
constexpr Band goldBand{0, 5, 210, 58, 1, 84};
constexpr Band boardBand{0, 74, 255, 216, 85, 170};
constexpr Band stoneBand{0, 221, 241, 278, 171, 255};

constexpr double orbX = 128, orbY = 145.5, orbRadius = 60;

// A band's own rim: 0 on its outline, rising to 1 over `width` pixels, so each band is a plate
// with a chamfered edge.
double rim(const Band& b, int x, int y, double width) {
  const double inside = std::min({x - b.firstCol, b.lastCol - x, y - b.firstRow, b.lastRow - y}) + 0.5;
  const double t = std::clamp(inside / width, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}


// A small deterministic generator for the board's layout.
struct Dice {
  uint32_t state;
  int below(int n) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 8) % uint32_t(n));
  }
};

// Copper traces that run straight and turn by 45 degrees, each ending in a pad, plus two chips
// with their pins; the traces into `traces`, the pads and pins into `pads`, the chip bodies into
// `chips`.
void drawBoard(cairo_t* traces, cairo_t* pads, cairo_t* chips) {
  struct Chip {
    double left, top, right, bottom;
  };
  const Chip chipBoxes[] = {{10, 84, 58, 118}, {198, 172, 248, 206}};
  for (const Chip& c : chipBoxes) {
    roundedRectangle(chips, {c.left, c.top, c.right, c.bottom}, 2);
    for (double x = c.left + 4; x < c.right - 2; x += 6) {
      cairo_rectangle(pads, x, c.top - 5, 3, 6);
      cairo_rectangle(pads, x, c.bottom - 1, 3, 6);
    }
  }
  cairo_fill(chips);
  cairo_fill(pads);

  Dice dice{20250611u};
  std::vector<std::array<double, 2>> padCentres;
  cairo_set_line_width(traces, 2.4);
  cairo_set_line_cap(traces, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(traces, CAIRO_LINE_JOIN_ROUND);
  const int stepX[] = {1, 1, 0, -1, -1, -1, 0, 1}, stepY[] = {0, 1, 1, 1, 0, -1, -1, -1};
  for (int k = 0; k < 34; ++k) {
    double x = 4 + 6 * dice.below(42), y = 78 + 6 * dice.below(23);
    int heading = dice.below(8);
    padCentres.push_back({x, y});
    cairo_move_to(traces, x, y);
    for (int leg = 0; leg < 3; ++leg) {
      const double length = 8 + 6 * dice.below(7);
      x = std::clamp(x + stepX[heading] * length, 4.0, 251.0);
      y = std::clamp(y + stepY[heading] * length, 78.0, 212.0);
      cairo_line_to(traces, x, y);
      heading = (heading + (dice.below(2) == 0 ? 1 : 7)) % 8;
    }
    padCentres.push_back({x, y});
  }
  cairo_stroke(traces);
  for (const auto& [x, y] : padCentres) screenCircle(pads, x, y, 3.4);
  cairo_fill(pads);
  // Drill holes through the round pads.
  cairo_set_operator(pads, CAIRO_OPERATOR_CLEAR);
  for (const auto& [x, y] : padCentres) screenCircle(pads, x, y, 1.2);
  cairo_fill(pads);
  cairo_set_operator(pads, CAIRO_OPERATOR_OVER);
}

std::vector<double> raised(const Coverage& drawing, double slope, int softness) {
  return bevelHeights(drawing.values(), pictureWidth, textureRows, slope, 1, softness);
}

Rgb lit(Rgb base, Vec3 n, double ambient, double shine, double shininess) {
  const double light = ambient + (1 - ambient) * diffuse(n) / diffuse({0, 0, 1});
  return added(scaled(base, light), scaled({1, 0.96, 0.88}, shine * highlight(n, shininess)));
}

}  // namespace

ArchiveSlot drawTextureBands() {
  Coverage words(pictureWidth, textureRows);
  fitText(words.cr(), "MORVANE", cells(0, 5, 210, 58, 9));
  fitText(words.cr(), "VANTOREL", cells(0, 221, 241, 278, 10));
  const std::vector<double> lettering = raised(words, 0.45, 1);
  Coverage traceDrawing(pictureWidth, textureRows), padDrawing(pictureWidth, textureRows),
      chipDrawing(pictureWidth, textureRows);
  drawBoard(traceDrawing.cr(), padDrawing.cr(), chipDrawing.cr());
  const std::vector<double> traces = raised(traceDrawing, 0.8, 0);
  const std::vector<double> pads = raised(padDrawing, 0.8, 0);
  const std::vector<double> chips = raised(chipDrawing, 0.4, 1);

  // One height field for all three bands: rims, raised letters and board parts, letters cut
  // into the stone, and the grain of each material.
  std::vector<double> heights(size_t(pictureWidth) * textureRows, 0);
  for (int y = 0; y < textureRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      double h = 0;
      if (goldBand.contains(x, y)) {
        h = rim(goldBand, x, y, 4) + 1.6 * lettering[i] + 0.15 * fractalNoise(x / 9.0, y * 0.9, 2, 3);
      } else if (boardBand.contains(x, y)) {
        h = rim(boardBand, x, y, 4) + 0.5 * std::max(traces[i], pads[i]) + 1.2 * chips[i] +
            0.12 * fractalNoise(x / 2.5, y / 2.5, 2, 5);
      } else if (stoneBand.contains(x, y)) {
        h = rim(stoneBand, x, y, 4) - 1.5 * lettering[i] + 0.5 * fractalNoise(x / 5.0, y / 5.0, 4, 7);
      }
      heights[i] = h;
    }
  }

  Painting painting(pictureWidth, textureRows);
  painting.paintPixels([&](int x, int y) -> Rgb {
    const size_t i = size_t(y * pictureWidth + x);
    const Vec3 n = surfaceNormal(heights, pictureWidth, textureRows, x, y, 1.6);
    if (goldBand.contains(x, y)) {
      // Brushed along the rows; the letters polished.
      const double brush = fractalNoise(x / 14.0, y * 0.7, 3, 11);
      const Rgb gold = mix({0.42, 0.27, 0.07}, {0.95, 0.74, 0.34}, 0.35 + 0.5 * brush);
      const Rgb polished{0.98, 0.80, 0.40};
      const Rgb base = mix(gold, polished, std::min(1.0, lettering[i] * 1.5));
      return lit(base, n, 0.25, 0.55, 24);
    }
    if (boardBand.contains(x, y)) {
      const double dx = (x + 0.5 - orbX) / orbRadius;
      const double dy = (y + 0.5 - orbY) / (orbRadius / pixelAspect);
      const double d = std::sqrt(dx * dx + dy * dy);
      // The board: green weave, copper traces, tinned pads, black chips.
      const double weave = fractalNoise(x / 3.0, y / 3.0, 2, 13);
      Rgb base = mix({0.02, 0.16, 0.09}, {0.08, 0.32, 0.17}, weave);
      if (traces[i] > 0.05) base = mix(base, {0.78, 0.45, 0.18}, std::min(1.0, traces[i] * 2));
      if (pads[i] > 0.05) base = mix(base, {0.80, 0.80, 0.76}, std::min(1.0, pads[i] * 2));
      const Rgb epoxy = mix({0.06, 0.06, 0.08}, {0.2, 0.2, 0.23}, fractalNoise(x / 2.0, y / 2.0, 2, 31));
      if (chips[i] > 0.05) base = mix(base, epoxy, std::min(1.0, chips[i] * 3));
      Rgb board = lit(base, n, 0.3, 0.5, 30);
      // The orb's shadow falls to the lower right.
      const double sx = (x + 0.5 - orbX - 7) / orbRadius;
      const double sy = (y + 0.5 - orbY - 6) / (orbRadius / pixelAspect);
      const double shadow = std::clamp((std::sqrt(sx * sx + sy * sy) - 0.9) / 0.35, 0.0, 1.0);
      board = scaled(board, 0.35 + 0.65 * shadow);
      if (d >= 1 + 1 / orbRadius) return board;
      // The orb: violet chrome reflecting the same sky as the pieces, a highlight, a cyan rim.
      const double dz = std::sqrt(std::max(0.0, 1 - d * d));
      const Vec3 normal = normalized({dx, dy, dz});
      const Rgb tint{0.55, 0.35, 0.95};
      const Rgb reflect = chrome(normal, -0.6 * dy);
      Rgb orb = mix(scaled(tint, 0.15 + 0.75 * diffuse(normal)),
                    {reflect.r * tint.r * 1.3, reflect.g * tint.g * 1.3, reflect.b * tint.b * 1.3}, 0.55);
      orb = added(orb, scaled({1, 1, 1}, 0.9 * highlight(normal, 60)));
      orb = added(orb, scaled({0.2, 0.9, 1.0}, 0.5 * std::pow(1 - dz, 3)));
      const double cover = std::clamp((1 - d) * orbRadius + 0.5, 0.0, 1.0);
      return mix(board, orb, cover);
    }
    if (stoneBand.contains(x, y)) {
      // Granite: clouded grey with dark and pale grains, darker inside the cut letters.
      const double cloud = fractalNoise(x / 16.0, y / 16.0, 4, 17);
      const double grain = valueNoise(x / 1.7, y / 1.7, 19);
      Rgb base = mix({0.22, 0.24, 0.30}, {0.58, 0.60, 0.66}, cloud);
      if (grain > 0.82) base = mix(base, {0.86, 0.84, 0.80}, (grain - 0.82) * 4);
      if (grain < 0.16) base = mix(base, {0.05, 0.05, 0.08}, (0.16 - grain) * 4);
      base = mix(base, {0.10, 0.16, 0.24}, std::min(1.0, lettering[i] * 0.8));
      return lit(base, n, 0.3, 0.25, 16);
    }
    return {0, 0, 0};
  });

  ArchiveSlot out = emptySlot(14);
  const std::vector<uint8_t> rgba = painting.rgba();
  for (const Band& b : {goldBand, boardBand, stoneBand}) {
    quantizeRegionInto(out, rgba, pictureWidth, b.firstCol, b.firstRow, b.lastCol, b.lastRow,
                       entryRange(b.firstEntry, b.lastEntry), 0.5f);
  }
  return out;
}

}  // namespace pictures
