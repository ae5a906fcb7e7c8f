// The show's look shared by its painted pictures: colour helpers, star fields, soft lights and
// the chrome lettering of its logos, all drawn true to their proportions on the 4:3 screen.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "tools/lib/pictures/canvas.h"

namespace pictures {

Rgb rgb8(int r, int g, int b);
// 0 below 0, 1 above 1, an S-curve between.
double smooth(double t);
// Colour at t (0..1) along evenly spaced stops.
Rgb gradient(const std::vector<Rgb>& stops, double t);
Rgb add(Rgb a, Rgb b, double weight = 1);

// Stars as tiny soft dots in area: most faint, a few bright with a cross-shaped twinkle; the
// same stars for the same seed.
void starField(cairo_t* cr, uint32_t seed, int count, Box area);

// A soft light, round on screen: a radial gradient from colour to nothing.
void glow(cairo_t* cr, double x, double row, double radius, Rgb colour, double strength);

// The chrome body as a vertical gradient over rows top..bottom: white, sky blue, a dark horizon
// line just above the middle, then the warm colour brightening to the bottom. The caller owns
// the pattern.
cairo_pattern_t* chromeGradient(double top, double bottom, Rgb warm);

// Type in the chrome look, fitted into a box of pixels: a soft dark shadow down and right, the
// chrome body, a dark outline and a fine light rim.
void chromeText(cairo_t* cr, const std::string& text, Box pixels, Rgb warm = rgb8(255, 170, 60));

}  // namespace pictures
