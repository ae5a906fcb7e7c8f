// Slot 12: an atlas of six pieces shown opaque on black by the shaking cut-outs. They are one
// set: chrome shapes as large as their plates allow, on engraved steel plates backlit in each
// piece's own colour and lit from the same upper left, every plate filling its rectangle to the
// edge, so that each tile reads as a lit picture from across a room and not as a dark plate. The first piece's last
// column is read from column 0 of the next row, so column 0 stays black beside it; everything
// outside the six rectangles is 0.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/quantize.h"
#include "tools/lib/pictures/shading.h"
#include "tools/lib/pictures/slots.h"
#include "tools/lib/pictures/square_units.h"

namespace pictures {

namespace {


struct Piece {
  int firstCol, firstRow, lastCol, lastRow;
  // Where the chrome's horizon sits: the rows of the chrome shape's top and bottom.
  double chromeTop, chromeBottom;
  Rgb glow;
  std::function<void(cairo_t*)> shape;
  bool contains(int x, int y) const { return x >= firstCol && x <= lastCol && y >= firstRow && y <= lastRow; }
};


// Relative luminance (WCAG) of a colour of components 0..1, and the colour scaled in linear
// light so that its luminance is at most `most`.
double linearComponent(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double relativeLuminance(Rgb c) {
  return 0.2126 * linearComponent(c.r) + 0.7152 * linearComponent(c.g) + 0.0722 * linearComponent(c.b);
}
Rgb withLuminanceAtMost(Rgb c, double most) {
  const double l = relativeLuminance(c);
  if (l <= most) return c;
  auto scale = [&](double v) {
    const double linear = linearComponent(std::clamp(v, 0.0, 1.0)) * most / l;
    return linear <= 0.03928 / 12.92 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  };
  return {scale(c.r), scale(c.g), scale(c.b)};
}

// A piece appears on black at once, and one of them blinks: the plates stay under this
// luminance, below the change of a tenth that counts toward a flash, so that only the chrome on
// them can make one, as it did on dark plates.
constexpr double plateLuminance = 0.085;

// The crest: a ring around a four-pointed star, with small studs on the ring's axes.
void crest(cairo_t* cr) {
  constexpr double x = 68.5, y = 68;
  screenCircle(cr, x, y, 58);
  screenCircle(cr, x, y, 47);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, 1, 1 / pixelAspect);
  star(cr, 0, 0, 42, 10, 4);
  cairo_restore(cr);
  cairo_fill(cr);
  for (int k = 0; k < 4; ++k) {
    const double angle = pi / 4 + k * pi / 2;
    screenCircle(cr, x + 30 * std::cos(angle), y + 30 * std::sin(angle) / pixelAspect, 4.5);
    cairo_fill(cr);
  }
  fitText(cr, "VT", {40, 120, 97, 138});
}

// A planet: a ball in a tilted ring, the ring's far half behind the ball and a thin gap of
// plate between the ball and the near half.
void planet(cairo_t* cr) {
  constexpr double x = 264, y = 163;
  auto ringHalf = [&](double from, double to) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -0.28);
    cairo_scale(cr, 1, 0.26);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 44, from, to);
    cairo_restore(cr);
  };
  cairo_set_line_width(cr, 4);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  ringHalf(pi, 2 * pi);
  cairo_stroke(cr);
  screenCircle(cr, x, y, 24);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_set_line_width(cr, 8);
  ringHalf(0.15, pi - 0.15);
  cairo_stroke(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_line_width(cr, 4);
  ringHalf(0, pi);
  cairo_stroke(cr);
  for (auto [sx, sy, r] : {std::array<double, 3>{222, 140, 3}, {306, 190, 2.5}, {228, 189, 2}}) {
    star(cr, sx, sy, 2.6 * r, 0.8 * r, 4);
    cairo_fill(cr);
  }
}

// A sound wave: a trace that swells and settles across the plate.
void wave(cairo_t* cr) {
  cairo_move_to(cr, 7, 178);
  for (double x = 7; x <= 131; x += 0.5) {
    const double t = (x - 7) / 124;
    const double swell = std::sin(pi * t) * (0.55 + 0.45 * std::sin(9 * t));
    cairo_line_to(cr, x, 178 - 15 * swell * std::sin(x / 3.1));
  }
  cairo_set_line_width(cr, 3.2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// Three arrowheads pointing along the shake.
void chevrons(cairo_t* cr) {
  for (int k = 0; k < 3; ++k) {
    const double x = 152 + 16 * k;
    cairo_move_to(cr, x, 171.5);
    cairo_line_to(cr, x + 9, 177.5);
    cairo_line_to(cr, x, 183.5);
  }
  cairo_set_line_width(cr, 3.6);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_stroke(cr);
}

const std::array<Piece, 6>& pieceTable() {
  static const std::array<Piece, 6> pieces{{
      {164,
       1,
       319,
       86,
       20,
       66,
       {0.25, 0.65, 1.0},
       [](cairo_t* cr) { fitText(cr, "morvane", cells(164, 1, 318, 86, 12)); }},
      {0, 0, 135, 141, 10, 128, {1.0, 0.55, 0.15}, crest},
      {176,
       88,
       314,
       126,
       96,
       119,
       {0.75, 0.3, 1.0},
       [](cairo_t* cr) { fitText(cr, "VANTOREL", cells(176, 88, 314, 126, 7)); }},
      {209, 128, 319, 199, 139, 187, {0.3, 0.9, 0.7}, planet},
      {0, 157, 137, 199, 162, 194, {1.0, 0.3, 0.45}, wave},
      {139, 169, 202, 185, 171, 184, {0.35, 0.75, 1.0}, chevrons},
  }};
  return pieces;
}

// The plate's chamfered rim: 0 on the outline, 1 from `width` pixels in. The black column left
// of the crest and right of the wordmark counts as outside.
double rim(const Piece& p, int x, int y, double width) {
  const int left = p.firstCol == 0 ? 1 : p.firstCol;
  const double inside = std::min({x - left, p.lastCol - x, y - p.firstRow, p.lastRow - y}) + 0.5;
  const double t = std::clamp(inside / width, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

}  // namespace

ArchiveSlot drawCutouts() {
  const auto& pieces = pieceTable();
  Coverage shapes(pictureWidth, screenRows);
  for (const Piece& p : pieces) p.shape(shapes.cr());
  const std::vector<uint8_t> coverage = shapes.values();
  const std::vector<double> bevel = bevelHeights(coverage, pictureWidth, screenRows, 0.42, 1, 1);
  const std::vector<double> halo = soften(coverageField(shapes), pictureWidth, screenRows, 4);

  std::vector<double> heights(coverage.size(), 0);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      for (const Piece& p : pieces) {
        if (!p.contains(x, y)) continue;
        // Engraved steel: a rim, fine diagonal hairlines and the raised chrome shape.
        const double hairline = 0.5 + 0.5 * std::sin((x + y) * 1.9 + 6 * fractalNoise(x / 7.0, y / 7.0, 2, 23));
        heights[i] = 0.8 * rim(p, x, y, 3.5) + 0.04 * hairline * (1 - coverage[i] / 255.0) + 2.2 * bevel[i];
      }
    }
  }

  Painting painting(pictureWidth, screenRows);
  painting.paintPixels([&](int x, int y) -> Rgb {
    const size_t i = size_t(y * pictureWidth + x);
    for (const Piece& p : pieces) {
      if (!p.contains(x, y) || (p.firstCol == 0 && x == 0)) continue;
      const Vec3 n = surfaceNormal(heights, pictureWidth, screenRows, x, y, 1.8);
      const double mottle = fractalNoise(x / 11.0, y / 11.0, 3, 29);
      const Rgb steel = mix({0.07, 0.07, 0.12}, {0.2, 0.21, 0.29}, mottle);
      const double lit = 0.35 + 0.9 * diffuse(n) / diffuse({0, 0, 1});
      Rgb plate = added(scaled(steel, lit), scaled({0.9, 0.9, 1.0}, 0.35 * highlight(n, 30)));
      // The backlight: strongest behind the middle of the plate, round on screen.
      const double across = (x + 0.5 - (p.firstCol + p.lastCol + 1) / 2.0) / ((p.lastCol - p.firstCol + 1) / 2.0);
      const double down = (y + 0.5 - (p.firstRow + p.lastRow + 1) / 2.0) / ((p.lastRow - p.firstRow + 1) / 2.0);
      const double backlight = 0.2 + 0.3 * (1 - std::min(1.0, (across * across + down * down) / 2));
      plate = added(plate, scaled(p.glow, backlight + std::min(1.0, 1.5 * halo[i]) * 0.45));
      plate = withLuminanceAtMost(plate, plateLuminance);
      const double place = 1 - 2 * (y + 0.5 - p.chromeTop) / (p.chromeBottom - p.chromeTop);
      Rgb metal = chrome(n, place);
      metal = added(scaled(metal, 0.75 + 0.25 * diffuse(n)), scaled({1, 1, 1}, 0.6 * highlight(n, 50)));
      return mix(plate, metal, coverage[i] / 255.0);
    }
    return {0, 0, 0};
  });

  ArchiveSlot out = emptySlot(12);
  quantizeInto(out, painting.rgba(), pictureWidth, screenRows, entryRange(1, 255), 0.5f);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const bool shown = std::any_of(pieces.begin(), pieces.end(),
                                     [&](const Piece& p) { return p.contains(x, y) && !(p.firstCol == 0 && x == 0); });
      if (!shown) out.picture[size_t(y * pictureWidth + x)] = 0;
    }
  }
  return out;
}

}  // namespace pictures
