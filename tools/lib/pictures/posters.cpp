// The full-screen pictures: painted in full colour (per-pixel skies, floors and spheres, then
// Cairo shapes and chrome type) and quantized with libimagequant into the entries each slot may
// use.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/quantize.h"
#include "tools/lib/pictures/slots.h"

namespace pictures {

namespace {

Rgb rgb8(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }

double smooth(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Colour at t along evenly spaced stops.
Rgb gradient(const std::vector<Rgb>& stops, double t) {
  t = std::clamp(t, 0.0, 1.0) * double(stops.size() - 1);
  const size_t k = std::min(stops.size() - 2, size_t(t));
  return mix(stops[k], stops[k + 1], t - double(k));
}

Rgb add(Rgb a, Rgb b, double weight = 1) {
  return {a.r + b.r * weight, a.g + b.g * weight, a.b + b.b * weight};
}

// A fixed-seed generator, so the star fields are the same on every build.
class Seeded {
 public:
  explicit Seeded(uint32_t seed) : state_(seed) {}
  double next() {
    state_ = state_ * 1664525u + 1013904223u;
    return double(state_ >> 8) / double(1u << 24);
  }

 private:
  uint32_t state_;
};

// Stars as tiny soft dots: most faint, a few bright with a cross-shaped twinkle.
void starField(cairo_t* cr, uint32_t seed, int count, Box area) {
  Seeded random(seed);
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

// Type in the classic chrome look: a soft dark shadow, a body that runs from sky-blue through
// a dark horizon line to a warm ground colour, and a fine light rim.
void chromeText(cairo_t* cr, const std::string& text, Box box, Rgb warm = rgb8(255, 170, 60)) {
  cairo_save(cr);
  cairo_translate(cr, 4, 5);
  textPath(cr, text, box);
  cairo_set_source_rgba(cr, 0, 0, 0.05, 0.55);
  cairo_fill(cr);
  cairo_restore(cr);

  textPath(cr, text, box);
  cairo_pattern_t* body = cairo_pattern_create_linear(0, box.top, 0, box.bottom);
  cairo_pattern_add_color_stop_rgb(body, 0.0, 1.0, 1.0, 1.0);
  cairo_pattern_add_color_stop_rgb(body, 0.3, 0.55, 0.75, 1.0);
  cairo_pattern_add_color_stop_rgb(body, 0.52, 0.12, 0.10, 0.32);
  cairo_pattern_add_color_stop_rgb(body, 0.56, warm.r * 0.6, warm.g * 0.4, warm.b * 0.5);
  cairo_pattern_add_color_stop_rgb(body, 0.8, warm.r, warm.g, warm.b);
  cairo_pattern_add_color_stop_rgb(body, 1.0, 1.0, 0.95, 0.8);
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

// A soft round light: a radial gradient from colour to nothing.
void glow(cairo_t* cr, double x, double y, double radius, Rgb colour, double strength) {
  cairo_pattern_t* light = cairo_pattern_create_radial(x, y, 0, x, y, radius);
  cairo_pattern_add_color_stop_rgba(light, 0, colour.r, colour.g, colour.b, strength);
  cairo_pattern_add_color_stop_rgba(light, 0.35, colour.r, colour.g, colour.b, strength * 0.35);
  cairo_pattern_add_color_stop_rgba(light, 1, colour.r, colour.g, colour.b, 0);
  cairo_set_source(cr, light);
  cairo_arc(cr, x, y, radius, 0, 2 * pi);
  cairo_fill(cr);
  cairo_pattern_destroy(light);
}

// A lit sphere seen from the front: diffuse light from the upper left, a rim of back light and
// a highlight.
Rgb sphereShade(double nx, double ny, Rgb dark, Rgb lit) {
  const double nz = std::sqrt(std::max(0.0, 1 - nx * nx - ny * ny));
  const double lx = -0.55, ly = -0.6, lz = 0.58;
  const double diffuse = std::max(0.0, nx * lx + ny * ly + nz * lz);
  const double rim = std::pow(1 - nz, 3) * 0.6;
  const double spec = std::pow(std::max(0.0, diffuse), 40);
  Rgb c = mix(dark, lit, diffuse);
  c = add(c, rgb8(120, 160, 255), rim);
  return add(c, {1, 1, 1}, spec);
}

ArchiveSlot quantized(int slot, const Painting& painting, const std::vector<int>& entries) {
  ArchiveSlot out = emptySlot(slot);
  quantizeInto(out, painting.rgba(), pictureWidth, screenRows, entries);
  return out;
}

// The title's sky, also the calm colour under the overlays.
Rgb titleSky(int y) {
  return gradient({rgb8(2, 2, 14), rgb8(10, 6, 40), rgb8(34, 10, 58), rgb8(12, 4, 30)},
                  y / 199.0);
}

const Box titleUpperOverlay = cells(0, 0, 146, 58);
const Box titleLowerOverlay = cells(124, 142, 307, 199);

bool underOverlay(int x, int y) {
  return (x <= 146 && y <= 58) || (x >= 124 && x <= 307 && y >= 142);
}

}  // namespace

// Slot 0, the title, fading in from black. Slot 16's words glow in entry 1 over two corners, so
// those corners hold only the smooth night sky, drawn straight into a ramp of entries 2..65;
// the logo, stars and horizon light are quantized into 66..255, and entry 1 stays unused.
ArchiveSlot drawTitle() {
  constexpr int skyFirst = 2, skyLast = 65;
  Painting painting(pictureWidth, screenRows);
  // A band of violet haze along the logo's rows, fading out before the overlay corners' rows.
  painting.paintPixels([](int x, int y) {
    const double window = smooth((y - 59) / 20.0) * smooth((141 - y) / 20.0);
    const double haze = std::exp(-std::pow((x - 160) / 150.0, 2)) * window;
    return add(titleSky(y), rgb8(110, 40, 170), 0.45 * haze);
  });
  cairo_t* cr = painting.cr();
  cairo_save(cr);
  // Everything but the sky keeps out of the overlay corners.
  cairo_rectangle(cr, 0, 0, pictureWidth, screenRows);
  cairo_rectangle(cr, titleUpperOverlay.left, titleUpperOverlay.top, titleUpperOverlay.width(),
                  titleUpperOverlay.height());
  cairo_rectangle(cr, titleLowerOverlay.left, titleLowerOverlay.top, titleLowerOverlay.width(),
                  titleLowerOverlay.height());
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  starField(cr, 0x7a17u, 90, {0, 0, 320, 200});
  // A thin horizon streak of light behind the logo.
  cairo_pattern_t* streak = cairo_pattern_create_linear(0, 0, 320, 0);
  cairo_pattern_add_color_stop_rgba(streak, 0, 1, 0.5, 0.9, 0);
  cairo_pattern_add_color_stop_rgba(streak, 0.5, 1, 0.85, 1, 0.9);
  cairo_pattern_add_color_stop_rgba(streak, 1, 1, 0.5, 0.9, 0);
  cairo_set_source(cr, streak);
  cairo_rectangle(cr, 0, 99, 320, 2);
  cairo_fill(cr);
  cairo_pattern_destroy(streak);
  chromeText(cr, "morvane", {14, 66, 306, 132}, rgb8(255, 120, 200));
  glow(cr, 262, 74, 26, rgb8(255, 255, 255), 0.8);
  cairo_restore(cr);

  ArchiveSlot out = quantized(0, painting, entryRange(skyLast + 1, 255));
  for (int y = 0; y < screenRows; ++y) {
    const int entry = skyFirst + int(std::lround(y / 199.0 * (skyLast - skyFirst)));
    for (int x = 0; x < pictureWidth; ++x) {
      if (underOverlay(x, y)) out.picture[size_t(y * pictureWidth + x)] = uint8_t(entry);
    }
  }
  for (int e = skyFirst; e <= skyLast; ++e) {
    const Rgb c = titleSky(int(std::lround((e - skyFirst) * 199.0 / (skyLast - skyFirst))));
    setEntry(out.palette, e, {c.r * 63, c.g * 63, c.b * 63});
  }
  return out;
}

// Slot 2, shown at once on an intro cue: a sunset over a neon grid, the sun cut by bands.
ArchiveSlot drawFirstCue() {
  constexpr double horizon = 122;
  Painting painting(pictureWidth, screenRows);
  painting.paintPixels([&](int x, int y) {
    if (y < horizon) {
      return gradient({rgb8(20, 4, 50), rgb8(120, 20, 110), rgb8(250, 90, 80), rgb8(255, 190, 90)},
                      y / horizon);
    }
    // The floor: lines of a grid receding to the horizon, glowing cyan on deep violet.
    const double depth = 2400 / (y - horizon + 6);
    const double across = (x - 159.5) * depth / 160;
    const double u = std::abs(std::fmod(across + 1000, 40.0) - 20) / 20;
    const double v = std::abs(std::fmod(depth, 40.0) - 20) / 20;
    const double line = std::max(std::pow(u, 18.0), std::pow(v, 18.0));
    const double fade = smooth((y - horizon) / 60);
    Rgb floor = mix(rgb8(60, 10, 70), rgb8(14, 2, 30), fade);
    return add(floor, rgb8(60, 230, 255), line * (0.35 + 0.65 * fade));
  });
  cairo_t* cr = painting.cr();
  starField(cr, 0x2c1eu, 50, {0, 0, 320, 60});
  // The sun, with bands cut out of its lower half.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, 320, horizon);
  cairo_clip(cr);
  glow(cr, 160, 96, 120, rgb8(255, 120, 90), 0.5);
  cairo_arc(cr, 160, 92, 56, 0, 2 * pi);
  for (int band = 0; band < 6; ++band) {
    const double top = 92 + band * 9 + band * band * 0.6;
    cairo_rectangle(cr, 100, top, 120, 1.5 + band);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* sun = cairo_pattern_create_linear(0, 36, 0, 148);
  cairo_pattern_add_color_stop_rgb(sun, 0, 1, 0.95, 0.5);
  cairo_pattern_add_color_stop_rgb(sun, 0.6, 1, 0.45, 0.35);
  cairo_pattern_add_color_stop_rgb(sun, 1, 0.85, 0.1, 0.5);
  cairo_set_source(cr, sun);
  cairo_fill(cr);
  cairo_pattern_destroy(sun);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Mountains in silhouette on the horizon.
  cairo_move_to(cr, 0, horizon);
  const double peaks[][2] = {{0, 104},   {28, 92},  {52, 106}, {80, 86},  {112, 110},
                             {210, 112}, {236, 90}, {262, 100}, {290, 80}, {320, 98}};
  for (const auto& p : peaks) cairo_line_to(cr, p[0], p[1]);
  cairo_line_to(cr, 320, horizon);
  cairo_close_path(cr);
  cairo_pattern_t* hills = cairo_pattern_create_linear(0, 80, 0, horizon);
  cairo_pattern_add_color_stop_rgb(hills, 0, 0.25, 0.05, 0.3);
  cairo_pattern_add_color_stop_rgb(hills, 1, 0.06, 0.0, 0.12);
  cairo_set_source(cr, hills);
  cairo_fill(cr);
  cairo_pattern_destroy(hills);
  cairo_restore(cr);
  cairo_set_source_rgb(cr, 1, 0.8, 1);
  cairo_rectangle(cr, 0, horizon - 0.5, 320, 1);
  cairo_fill(cr);
  return quantized(2, painting, entryRange(16, 255));
}

// Slot 3, the last intro picture, held 9.5 s: a ringed planet rising over a nebula.
ArchiveSlot drawLastCue() {
  constexpr double cx = 196, cy = 118, radius = 70;
  Painting painting(pictureWidth, screenRows);
  painting.paintPixels([&](int x, int y) {
    const double nebula = 0.5 + 0.25 * std::sin(x / 31.0 + std::sin(y / 23.0) * 2) +
                          0.25 * std::sin(y / 17.0 - x / 53.0);
    Rgb space = mix(rgb8(2, 4, 18), rgb8(40, 14, 70), nebula * smooth(1 - y / 260.0));
    space = add(space, rgb8(10, 60, 90), std::pow(nebula, 4) * 0.8);
    const double nx = (x + 0.5 - cx) / radius, ny = (y + 0.5 - cy) / radius;
    if (nx * nx + ny * ny < 1) {
      const double bands = 0.5 + 0.5 * std::sin(ny * 14 + std::sin(nx * 3) * 0.8);
      return sphereShade(nx, ny, rgb8(20, 8, 30),
                         mix(rgb8(230, 130, 70), rgb8(255, 220, 150), bands));
    }
    return space;
  });
  cairo_t* cr = painting.cr();
  // The ring: an ellipse around the planet, hidden behind it on the far side.
  auto ringPath = [&](double scale) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -0.32);
    cairo_scale(cr, 1, 0.22);
    cairo_arc(cr, 0, 0, radius * scale, 0, 2 * pi);
    cairo_restore(cr);
  };
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, 320, 200);
  cairo_arc_negative(cr, cx, cy, radius, 0, -2 * pi);
  cairo_clip(cr);
  starField(cr, 0x3f00u, 110, {0, 0, 320, 200});
  cairo_restore(cr);
  cairo_save(cr);
  // The near half of the ring passes in front of the planet.
  cairo_rectangle(cr, 0, 0, 320, 200);
  cairo_clip(cr);
  ringPath(1.75);
  cairo_new_sub_path(cr);
  ringPath(1.3);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_pattern_t* ring = cairo_pattern_create_linear(cx - 120, 0, cx + 120, 0);
  cairo_pattern_add_color_stop_rgba(ring, 0, 0.6, 0.8, 1, 0.9);
  cairo_pattern_add_color_stop_rgba(ring, 0.5, 1, 0.9, 0.7, 0.75);
  cairo_pattern_add_color_stop_rgba(ring, 1, 0.5, 0.3, 0.6, 0.9);
  cairo_set_source(cr, ring);
  // The far half, above the planet's centre line, is covered by the planet.
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, 320, 200);
  cairo_arc_negative(cr, cx, cy, radius, 0, -2 * pi);
  cairo_new_sub_path(cr);
  cairo_rectangle(cr, 0, cy + 4, 320, 200);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  ringPath(1.75);
  cairo_new_sub_path(cr);
  ringPath(1.3);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(ring);
  cairo_restore(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  glow(cr, 60, 40, 40, rgb8(160, 200, 255), 0.5);
  chromeText(cr, "vantorel", {10, 150, 150, 186}, rgb8(120, 220, 255));
  return quantized(3, painting, entryRange(16, 255));
}

// Slot 4, held while the main song builds up: the logo on a sunburst of rays. The whole screen
// flashes in entry 138 on the beats, so 138 is a warm white that the picture itself never uses.
ArchiveSlot drawOpening() {
  constexpr int flashEntry = 138;
  Painting painting(pictureWidth, screenRows);
  painting.paintPixels([](int x, int y) {
    const double dx = x + 0.5 - 160, dy = y + 0.5 - 100;
    const double angle = std::atan2(dy, dx);
    const double distance = std::hypot(dx, dy);
    const double ray = smooth(0.5 + 2.5 * std::sin(angle * 16 + distance / 40));
    const double rim = smooth(distance / 190);
    Rgb c = mix(rgb8(70, 10, 100), rgb8(230, 60, 130), ray);
    c = mix(c, rgb8(10, 2, 30), rim);
    return add(c, rgb8(255, 200, 120), std::exp(-distance / 30) * 0.9);
  });
  cairo_t* cr = painting.cr();
  chromeText(cr, "MORVANE", {16, 70, 304, 130});
  cairo_set_source_rgba(cr, 1, 0.9, 1, 0.85);
  const double smallSize = 12;
  cairo_set_font_size(cr, smallSize);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, "a  vantorel  production", &ink);
  cairo_move_to(cr, 160 - ink.width / 2 - ink.x_bearing, 158);
  cairo_show_text(cr, "a  vantorel  production");
  ArchiveSlot out = quantized(4, painting, entryRange(16, 255, {flashEntry}));
  setEntry(out.palette, flashEntry, {63, 62, 54});
  return out;
}

// Slot 7, held five seconds and then dissolved to black (entry 0, never used by the picture):
// a mirrored sphere above a chequered floor under a dusk sky.
ArchiveSlot drawDissolvePicture() {
  constexpr double horizon = 108, cx = 160, cy = 84, radius = 58;
  auto floorAt = [&](double x, double y) {
    const double depth = 3000 / (y - horizon + 4);
    const double across = (x - 159.5) * depth / 200;
    const bool dark = (int(std::floor(across / 30)) + int(std::floor(depth / 30))) % 2 != 0;
    const double fade = smooth((y - horizon) / 80);
    const Rgb tile = dark ? rgb8(20, 30, 90) : rgb8(230, 230, 250);
    return mix(rgb8(120, 90, 160), tile, fade);
  };
  auto skyAt = [](double y) {
    return gradient({rgb8(10, 20, 70), rgb8(60, 90, 180), rgb8(250, 170, 200)},
                    std::clamp(y / 108, 0.0, 1.0));
  };
  Painting painting(pictureWidth, screenRows);
  painting.paintPixels([&](int x, int y) {
    const double nx = (x + 0.5 - cx) / radius, ny = (y + 0.5 - cy) / radius;
    if (nx * nx + ny * ny < 1) {
      // The sphere mirrors the sky above its equator and the floor below, squeezed.
      const double nz = std::sqrt(1 - nx * nx - ny * ny);
      const double ry = ny * 2 * nz;
      Rgb seen = ry < 0.1 ? skyAt(108 * (0.5 + ry)) : floorAt(cx + nx * 140, horizon + 2 + ry * 60);
      seen = mix(seen, rgb8(20, 10, 40), std::pow(1 - nz, 2) * 0.7);
      const double spec = std::pow(std::max(0.0, -0.5 * nx - 0.6 * ny + 0.62 * nz), 60);
      return add(seen, {1, 1, 1}, spec);
    }
    if (y < horizon) return skyAt(y);
    // The sphere's soft shadow on the floor.
    const double sx = (x + 0.5 - cx) / (radius * 1.1), sy = (y + 0.5 - 152) / 14;
    const double shadow = std::max(0.0, 1 - (sx * sx + sy * sy));
    return mix(floorAt(x, y), rgb8(10, 5, 30), 0.7 * smooth(shadow * 1.5));
  });
  cairo_t* cr = painting.cr();
  glow(cr, 132, 58, 18, rgb8(255, 255, 255), 0.6);
  chromeText(cr, "VANTOREL", {180, 170, 312, 194}, rgb8(255, 180, 90));
  return quantized(7, painting, entryRange(16, 255));
}

}  // namespace pictures
