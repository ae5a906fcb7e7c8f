// Surfaces for the designed pieces and textures: bevelled height fields grown from a drawing's
// outline, their normals under one shared light, a chrome reflection and smooth deterministic
// noise for materials. Colours here are 0..1 per component, as Painting::paintPixels takes them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/pictures/canvas.h"

namespace pictures {

// Distance from each covered pixel (coverage at least half) to the nearest uncovered one, in
// pixels; uncovered pixels get their coverage's share of half a pixel, so outlines stay smooth.
std::vector<double> insideDistance(const std::vector<uint8_t>& coverage, int width, int rows);

// A chamfer: rises `slope` per pixel from the outline and stays flat at `top` once there, its
// creases rounded by soften() with the given radius (0 leaves them sharp).
std::vector<double> bevelHeights(const std::vector<uint8_t>& coverage, int width, int rows, double slope, double top,
                                 int softness);

struct Vec3 {
  double x, y, z;
};

Vec3 normalized(Vec3 v);
double dot(Vec3 a, Vec3 b);

// The light every shaded piece shares: from the upper left and in front (y grows downwards).
constexpr Vec3 sharedLight{-0.48, -0.56, 0.68};

// The unit normal of a height field at a pixel, from central differences; `relief` scales the
// heights first (how steep the surface looks). Outside the field counts as its border.
Vec3 surfaceNormal(const std::vector<double>& heights, int width, int rows, int x, int y, double relief);

// Lambert term under sharedLight, 0..1.
double diffuse(Vec3 normal);
// A Blinn highlight under sharedLight for a viewer straight in front, 0..1.
double highlight(Vec3 normal, double shininess);

// Polished chrome reflecting a sky over a dark horizon and a warm ground. `height` is where
// the surface point sits in its shape, +1 top to -1 bottom; the normal bends the reflection.
Rgb chrome(Vec3 normal, double height);

// Smooth value noise in 0..1 with a lattice of one unit, the same for the same seed everywhere.
double valueNoise(double x, double y, uint32_t seed);
// Octaves of valueNoise, each twice as fine and half as strong, normalized to 0..1.
double fractalNoise(double x, double y, int octaves, uint32_t seed);

Rgb scaled(Rgb c, double k);
Rgb added(Rgb a, Rgb b);

}  // namespace pictures
