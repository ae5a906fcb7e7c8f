// make_icon: the program's icon as a square PNG of a given size, drawn with Cairo: a turning
// torus of glowing dots (the show's second part) behind the title's first letter in the show's
// display face, on a dark rounded tile. The same bytes on every run.
// Usage: make_icon <size> <output.png>. Any failure prints one line, status 1.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "tools/lib/pictures/canvas.h"

namespace {

using pictures::pi;

// Drawn on a 256-unit square, scaled to the size asked for.
constexpr double units = 256;

struct Dot {
  double x, y, depth;  // depth: -1 far .. 1 near
};

// Points on a torus turned towards the viewer, projected with a little perspective, far first.
std::vector<Dot> torusDots() {
  constexpr int around = 28, across = 9;
  constexpr double ringRadius = 74, tubeRadius = 24, tilt = 1.05, turn = 0.35;
  std::vector<Dot> dots;
  for (int i = 0; i < around; ++i) {
    const double a = 2 * pi * i / around;
    for (int j = 0; j < across; ++j) {
      const double b = 2 * pi * j / across + a * 0.5;
      const double r = ringRadius + tubeRadius * std::cos(b);
      double x = r * std::cos(a), y = r * std::sin(a), z = tubeRadius * std::sin(b);
      // Tilt about the horizontal axis, then turn about the vertical one.
      const double y1 = y * std::cos(tilt) - z * std::sin(tilt);
      const double z1 = y * std::sin(tilt) + z * std::cos(tilt);
      const double x2 = x * std::cos(turn) + z1 * std::sin(turn);
      const double z2 = -x * std::sin(turn) + z1 * std::cos(turn);
      const double perspective = 400 / (400 + z2);
      dots.push_back({units / 2 + x2 * perspective, units / 2 + 6 + y1 * perspective, -z2 / (ringRadius + tubeRadius)});
    }
  }
  std::sort(dots.begin(), dots.end(), [](const Dot& p, const Dot& q) { return p.depth < q.depth; });
  return dots;
}

void drawTile(cairo_t* cr) {
  pictures::roundedRectangle(cr, {8, 8, units - 8, units - 8}, 44);
  cairo_pattern_t* sky = cairo_pattern_create_linear(0, 8, 0, units - 8);
  cairo_pattern_add_color_stop_rgb(sky, 0, 0.17, 0.07, 0.33);
  cairo_pattern_add_color_stop_rgb(sky, 1, 0.03, 0.02, 0.09);
  cairo_set_source(cr, sky);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(sky);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void drawTorus(cairo_t* cr) {
  for (const Dot& d : torusDots()) {
    const double near = (d.depth + 1) / 2;  // 0 far .. 1 near
    const double radius = 3 + 4 * near;
    // The glow: a soft disc twice the dot's size, then the dot itself.
    cairo_pattern_t* glow = cairo_pattern_create_radial(d.x, d.y, 0, d.x, d.y, radius * 2.2);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.55, 0.2, 0.55 * near + 0.15);
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.2, 0.5, 0);
    cairo_set_source(cr, glow);
    cairo_arc(cr, d.x, d.y, radius * 2.2, 0, 2 * pi);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    cairo_set_source_rgb(cr, 0.55 + 0.45 * near, 0.35 + 0.55 * near, 0.25 + 0.45 * near);
    cairo_arc(cr, d.x, d.y, radius * 0.6, 0, 2 * pi);
    cairo_fill(cr);
  }
}

void drawLetter(cairo_t* cr) {
  pictures::textPath(cr, "m", {58, 78, units - 58, units - 70});
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_source_rgba(cr, 0.03, 0.02, 0.09, 0.85);
  cairo_set_line_width(cr, 14);
  cairo_stroke_preserve(cr);
  cairo_set_source_rgb(cr, 0.93, 0.97, 1.0);
  cairo_fill(cr);
}

}  // namespace

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: make_icon <size 16..1024> <output.png>\n");
    return 1;
  }
  try {
    pictures::Surface icon(CAIRO_FORMAT_ARGB32, size, size, pictures::displayFont);
    cairo_t* cr = icon.cr();
    cairo_scale(cr, size / units, size / units);
    drawTile(cr);
    drawTorus(cr);
    drawLetter(cr);
    const cairo_status_t status = cairo_surface_write_to_png(cairo_get_target(cr), argv[2]);
    if (status != CAIRO_STATUS_SUCCESS) {
      std::fprintf(stderr, "make_icon: cannot write %s: %s\n", argv[2], cairo_status_to_string(status));
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_icon: %s\n", e.what());
    return 1;
  }
  return 0;
}
