// Colours, stars, lights and chrome type of the painted pictures.
#include "tools/lib/pictures/chrome.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/lib/pictures/square_units.h"

namespace pictures {

namespace {

// A fixed-seed generator, so the star fields are the same on every build.
class Seeded {
 public:
  // A linear congruential step modulo 2^32, relying on unsigned wraparound. next() divides the top
  // 24 bits by 2^24, so it returns values in [0, 1).
  explicit Seeded(uint32_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return double(state_ >> 8) / double(1u << 24);
  }

 private:
  uint32_t state_;
};

}  // namespace

Rgb rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

// Smoothstep with the input clamped: 0.25 gives 0.0625 * 2.5 = 0.15625, and 0.5 gives 0.5.
double smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Needs at least two stops. With three stops, t = 0.75 scales to 1.5, so k = 1 and the colour is
// halfway from stops[1] to stops[2]. t = 1 gives 2.0, k is capped at 1 and the result is the last
// stop.
Rgb gradient(const std::vector<Rgb>& stops, double t) {
  t = std::clamp(t, 0.0, 1.0) * double(stops.size() - 1);
  const size_t k = std::min(stops.size() - 2, size_t(t));
  return mix(stops[k], stops[k + 1], t - double(k));
}

// The result is not clamped; components above 1 are left to the caller.
Rgb add(Rgb a, Rgb b, double weight) { return {a.r + b.r * weight, a.g + b.g * weight, a.b + b.b * weight}; }

void starField(cairo_t* cr, uint32_t seed, int count, Box area) {
  Seeded random(seed);
  SquareUnits square(cr);
  area = squareBox(area);
  // Each star takes three draws in the order x, y, brightness, so the same seed and count always
  // give the same field. Cubing makes most stars dim: light runs from 0.3 to 1, and only those
  // above 0.85 get a cross 10 units wide.
  for (int k = 0; k < count; ++k) {
    const double x = area.left + random.next() * area.width();
    const double y = area.top + random.next() * area.height();
    const double light = 0.3 + 0.7 * std::pow(random.next(), 3);
    cairo_set_source_rgba(cr, 0.8 + 0.2 * light, 0.85 + 0.15 * light, 1, light);
    cairo_arc(cr, x, y, 0.5 + 0.7 * light, 0, 2 * pi);
    cairo_fill(cr);
    if (light > 0.85) {
      cairo_set_line_width(cr, 0.6);
      cairo_move_to(cr, x - 5, y);
      cairo_line_to(cr, x + 5, y);
      cairo_move_to(cr, x, y - 5);
      cairo_line_to(cr, x, y + 5);
      cairo_stroke(cr);
    }
  }
}

// Stops run top to bottom: white, sky blue, a dark band at 0.52, then warm tones. The jump between
// 0.52 and 0.56 forms a sharp horizon. The caller owns the returned pattern and must destroy it.
cairo_pattern_t* chromeGradient(double top, double bottom, Rgb warm) {
  cairo_pattern_t* body = cairo_pattern_create_linear(0, top, 0, bottom);
  cairo_pattern_add_color_stop_rgb(body, 0.0, 1.0, 1.0, 1.0);
  cairo_pattern_add_color_stop_rgb(body, 0.3, 0.55, 0.75, 1.0);
  cairo_pattern_add_color_stop_rgb(body, 0.52, 0.12, 0.10, 0.32);
  cairo_pattern_add_color_stop_rgb(body, 0.56, warm.r * 0.6, warm.g * 0.4, warm.b * 0.5);
  cairo_pattern_add_color_stop_rgb(body, 0.8, warm.r, warm.g, warm.b);
  cairo_pattern_add_color_stop_rgb(body, 1.0, 1.0, 0.95, 0.8);
  return body;
}

// Draws in three passes, rebuilding the path each time because each fill or stroke consumes it.
// First a translucent shadow offset by (4, 5). Then the gradient body, whose path fill_preserve
// keeps for the dark outline. Last a thin white highlight shifted up and left.
void chromeText(cairo_t* cr, const std::string& text, Box pixels, Rgb warm) {
  SquareUnits square(cr);
  const Box box = squareBox(pixels);
  cairo_save(cr);
  cairo_translate(cr, 4, 5);
  textPath(cr, text, box);
  cairo_set_source_rgba(cr, 0, 0, 0.05, 0.55);
  cairo_fill(cr);
  cairo_restore(cr);

  textPath(cr, text, box);
  cairo_pattern_t* body = chromeGradient(box.top, box.bottom, warm);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  cairo_set_line_width(cr, 1.2);
  cairo_set_source_rgba(cr, 0.05, 0.02, 0.15, 0.9);
  cairo_stroke(cr);

  cairo_save(cr);
  cairo_translate(cr, -0.6, -0.6);
  textPath(cr, text, box);
  cairo_restore(cr);
  cairo_set_line_width(cr, 0.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
  cairo_stroke(cr);
}

void glow(cairo_t* cr, double x, double row, double radius, Rgb colour, double strength) {
  SquareUnits square(cr);
  const double y = squareY(row);
  // Full strength at the centre, 35% of it at 0.35 of the radius, fading to nothing at the edge.
  // The row passes through squareY, while x is used as given.
  cairo_pattern_t* light = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  cairo_pattern_add_color_stop_rgba(light, 0, colour.r, colour.g, colour.b, strength);
  cairo_pattern_add_color_stop_rgba(light, 0.35, colour.r, colour.g, colour.b, strength * 0.35);
  cairo_pattern_add_color_stop_rgba(light, 1, colour.r, colour.g, colour.b, 0);
  cairo_set_source(cr, light);
  cairo_arc(cr, x, y, radius, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(light);
}

}  // namespace pictures
