// The full-screen pictures: painted in full colour (per-pixel skies, floors and spheres, then
// Cairo shapes and chrome type) and quantized with libimagequant into the entries each slot may
// use.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/chrome.h"
#include "tools/lib/pictures/quantize.h"
#include "tools/lib/pictures/slots.h"
#include "tools/lib/pictures/square_units.h"

namespace pictures {

namespace {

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
  return gradient({rgb8(2, 2, 14), rgb8(10, 6, 40), rgb8(34, 10, 58), rgb8(12, 4, 30)}, y / 199.0);
}

const Box titleUpperOverlay = cells(0, 0, 146, 58);
const Box titleLowerOverlay = cells(124, 142, 307, 199);

bool underOverlay(int x, int y) { return (x <= 146 && y <= 58) || (x >= 124 && x <= 307 && y >= 142); }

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
      return gradient({rgb8(20, 4, 50), rgb8(120, 20, 110), rgb8(250, 90, 80), rgb8(255, 190, 90)}, y / horizon);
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
  // The sun, round on screen, with bands cut out of its lower half.
  constexpr double sunRow = 94, sunRadius = 58;
  const double sunTop = sunRow - sunRadius / pixelAspect;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, 320, horizon);
  cairo_clip(cr);
  glow(cr, 160, sunRow + 4, 120, rgb8(255, 120, 90), 0.5);
  screenCircle(cr, 160, sunRow, sunRadius);
  for (int band = 0; band < 5; ++band) {
    const double top = sunRow + band * 6 + band * band * 0.5;
    cairo_rectangle(cr, 100, top, 120, 1.2 + band * 0.8);
  }
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  const double sunBottom = sunRow + sunRadius / pixelAspect;
  cairo_pattern_t* sun = cairo_pattern_create_linear(0, sunTop, 0, sunBottom);
  cairo_pattern_add_color_stop_rgb(sun, 0, 1, 0.95, 0.5);
  cairo_pattern_add_color_stop_rgb(sun, 0.6, 1, 0.45, 0.35);
  cairo_pattern_add_color_stop_rgb(sun, 1, 0.85, 0.1, 0.5);
  cairo_set_source(cr, sun);
  cairo_fill(cr);
  cairo_pattern_destroy(sun);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  // Mountains in silhouette on the horizon.
  cairo_move_to(cr, 0, horizon);
  const double peaks[][2] = {{0, 104},   {28, 92},  {52, 106},  {80, 86},  {112, 110},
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

// Slot 3, the last intro picture, held 9.5 s: a ringed planet rising over a nebula, the maker's
// name in the clear sky above it. The planet and its ring are round on screen; the ring's far
// half passes behind the planet and its near half in front.
ArchiveSlot drawLastCue() {
  constexpr double cx = 200, cy = 122, radius = 68, tilt = -0.3;
  Painting painting(pictureWidth, screenRows);
  painting.paintPixels([&](int x, int y) {
    const double nebula = 0.5 + 0.25 * std::sin(x / 31.0 + std::sin(y / 23.0) * 2) +
                          0.25 * std::sin(y / 17.0 - x / 53.0);
    Rgb space = mix(rgb8(2, 4, 18), rgb8(40, 14, 70), nebula * smooth(1 - y / 260.0));
    space = add(space, rgb8(10, 60, 90), std::pow(nebula, 4) * 0.8);
    const double nx = (x + 0.5 - cx) / radius, ny = squareY(y + 0.5 - cy) / radius;
    if (nx * nx + ny * ny < 1) {
      const double bands = 0.5 + 0.5 * std::sin(ny * 14 + std::sin(nx * 3) * 0.8);
      return sphereShade(nx, ny, rgb8(20, 8, 30), mix(rgb8(230, 130, 70), rgb8(255, 220, 150), bands));
    }
    return space;
  });
  cairo_t* cr = painting.cr();
  // Everything outside the planet's disc, as a clip.
  auto clipOutsidePlanet = [&] {
    cairo_rectangle(cr, 0, 0, 320, 200);
    screenCircle(cr, cx, cy, radius);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  };
  // The ring's own frame: centred on the planet, tilted, the circle seen flat from above.
  auto ringFrame = [&] {
    cairo_translate(cr, cx, squareY(cy));
    cairo_rotate(cr, tilt);
    cairo_scale(cr, 1, 0.22);
  };
  // One half of the ring: the far half (above the ring's centre line) or the near half.
  auto ringHalf = [&](bool far) {
    cairo_save(cr);
    {
      SquareUnits square(cr);
      ringFrame();
      cairo_rectangle(cr, -400, far ? -400 : 0, 800, 400);
    }
    cairo_clip(cr);
    cairo_pattern_t* ring = cairo_pattern_create_linear(cx - 120, 0, cx + 120, 0);
    cairo_pattern_add_color_stop_rgba(ring, 0, 0.6, 0.8, 1, 0.9);
    cairo_pattern_add_color_stop_rgba(ring, 0.5, 1, 0.9, 0.7, 0.75);
    cairo_pattern_add_color_stop_rgba(ring, 1, 0.5, 0.3, 0.6, 0.9);
    cairo_set_source(cr, ring);
    {
      SquareUnits square(cr);
      ringFrame();
      cairo_new_sub_path(cr);
      cairo_arc(cr, 0, 0, radius * 1.75, 0, 2 * pi);
      cairo_new_sub_path(cr);
      cairo_arc_negative(cr, 0, 0, radius * 1.3, 2 * pi, 0);
    }
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
    cairo_restore(cr);
  };
  cairo_save(cr);
  clipOutsidePlanet();
  starField(cr, 0x3f00u, 110, {0, 0, 320, 200});
  glow(cr, 80, 34, 60, rgb8(160, 200, 255), 0.35);
  ringHalf(true);
  cairo_restore(cr);
  ringHalf(false);
  chromeText(cr, "vantorel", {12, 12, 170, 52}, rgb8(120, 220, 255));
  return quantized(3, painting, entryRange(16, 255));
}

// Slot 4, held while the main song builds up: the logo on a sunburst of rays. The whole screen
// flashes in entry 138 on the beats, several times a second, so 138 is a strong light rose that
// the picture itself never uses: bright, but neither white nor a saturated primary, which are
// the hardest flashes on the eyes.
ArchiveSlot drawOpening() {
  constexpr int flashEntry = 138;
  Painting painting(pictureWidth, screenRows);
  painting.paintPixels([](int x, int y) {
    const double dx = x + 0.5 - 160, dy = squareY(y + 0.5 - 100);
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
  {
    SquareUnits square(cr);
    setCentredLine(cr, "a  vantorel  production", 12, squareY(158));
  }
  ArchiveSlot out = quantized(4, painting, entryRange(16, 255, {flashEntry}));
  setEntry(out.palette, flashEntry, {63, 45, 55});
  return out;
}

// Slot 7, held five seconds and then dissolved to black (entry 0, never used by the picture):
// a mirrored sphere above a chequered floor under a dusk sky.
ArchiveSlot drawDissolvePicture() {
  constexpr double horizon = 108, cx = 160, cy = 80, radius = 62;
  auto floorAt = [&](double x, double y) {
    const double depth = 3000 / (y - horizon + 4);
    const double across = (x - 159.5) * depth / 200;
    const bool dark = (int(std::floor(across / 30)) + int(std::floor(depth / 30))) % 2 != 0;
    const double fade = smooth((y - horizon) / 80);
    const Rgb tile = dark ? rgb8(20, 30, 90) : rgb8(230, 230, 250);
    return mix(rgb8(120, 90, 160), tile, fade);
  };
  auto skyAt = [](double y) {
    return gradient({rgb8(10, 20, 70), rgb8(60, 90, 180), rgb8(250, 170, 200)}, std::clamp(y / 108, 0.0, 1.0));
  };
  Painting painting(pictureWidth, screenRows);
  painting.paintPixels([&](int x, int y) {
    const double nx = (x + 0.5 - cx) / radius, ny = squareY(y + 0.5 - cy) / radius;
    if (nx * nx + ny * ny < 1) {
      // The sphere, round on screen, mirrors the sky above its equator and the floor below,
      // squeezed.
      const double nz = std::sqrt(1 - nx * nx - ny * ny);
      const double ry = ny * 2 * nz;
      Rgb seen = ry < 0.1 ? skyAt(108 * (0.5 + ry)) : floorAt(cx + nx * 140, horizon + 2 + ry * 60);
      seen = mix(seen, rgb8(20, 10, 40), std::pow(1 - nz, 2) * 0.7);
      const double spec = std::pow(std::max(0.0, -0.5 * nx - 0.6 * ny + 0.62 * nz), 60);
      return add(seen, {1, 1, 1}, spec);
    }
    if (y < horizon) return skyAt(y);
    // The sphere's soft shadow on the floor.
    const double sx = (x + 0.5 - cx) / (radius * 1.1), sy = (y + 0.5 - 140) / 12;
    const double shadow = std::max(0.0, 1 - (sx * sx + sy * sy));
    return mix(floorAt(x, y), rgb8(10, 5, 30), 0.7 * smooth(shadow * 1.5));
  });
  cairo_t* cr = painting.cr();
  glow(cr, 129, 49, 18, rgb8(255, 255, 255), 0.6);
  chromeText(cr, "VANTOREL", {180, 170, 312, 194}, rgb8(255, 180, 90));
  return quantized(7, painting, entryRange(16, 255));
}

}  // namespace pictures
