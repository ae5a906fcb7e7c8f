// Bevels, normals, chrome and noise for the shaded slots.
#include "tools/lib/pictures/shading.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "tools/lib/pictures/fields.h"

namespace pictures {

namespace {

// Squared distance to the nearest zero of f along one line (Felzenszwalb and Huttenlocher's
// lower envelope of parabolas), written back into f. "Far" values are large but finite.
void distanceAlong(std::vector<double>& f) {
  // One-dimensional squared distance transform; f must be non-empty. The first pass builds the
  // lower envelope of parabolas rooted at each q with height f[q]: apex lists the envelope's
  // parabolas in order and boundary[k] is where parabola k starts to be lowest. The second pass
  // reads, for each q, the parabola that covers it. Example: f = {0, far, far} becomes {0, 1, 4}.
  const int n = int(f.size());
  std::vector<double> out(f.size());
  std::vector<int> apex(f.size());
  std::vector<double> boundary(f.size() + 1);
  // Position where the parabolas rooted at q and p cross.
  auto meet = [&](int q, int p) { return ((f[size_t(q)] + q * q) - (f[size_t(p)] + p * p)) / (2.0 * (q - p)); };
  int k = 0;
  apex[0] = 0;
  boundary[0] = -std::numeric_limits<double>::infinity();
  boundary[1] = std::numeric_limits<double>::infinity();
  for (int q = 1; q < n; ++q) {
    double s = meet(q, apex[size_t(k)]);
    // A new parabola that crosses at or before the last boundary hides the previous one, which is
    // dropped.
    while (s <= boundary[size_t(k)]) {
      --k;
      s = meet(q, apex[size_t(k)]);
    }
    ++k;
    apex[size_t(k)] = q;
    boundary[size_t(k)] = s;
    boundary[size_t(k) + 1] = std::numeric_limits<double>::infinity();
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (boundary[size_t(k) + 1] < q) ++k;
    const int p = apex[size_t(k)];
    out[size_t(q)] = (q - p) * (q - p) + f[size_t(p)];
  }
  f = out;
}

// Mixes the coordinates and seed by multiply, xor and shift steps, so equal inputs always give the
// same 32-bit value.
uint32_t hash(int x, int y, uint32_t seed) {
  uint32_t h = seed * 0x9E3779B9u ^ uint32_t(x) * 0x85EBCA6Bu ^ uint32_t(y) * 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Cubic ease with zero slope at 0 and 1; 0.5 maps to 0.5.
double smoothstep(double t) { return t * t * (3 - 2 * t); }

}  // namespace

std::vector<double> insideDistance(const std::vector<uint8_t>& coverage, int width, int rows) {
  // Kept finite so that the differences in meet never become infinity minus infinity.
  const double far = 1e12;
  std::vector<double> squared(coverage.size());
  std::transform(coverage.begin(), coverage.end(), squared.begin(), [&](uint8_t c) { return c >= 128 ? far : 0.0; });
  std::vector<double> line;
  // Columns first, then rows: the two one-dimensional passes together yield the squared Euclidean
  // distance to the nearest uncovered pixel.
  for (int x = 0; x < width; ++x) {
    line.assign(size_t(rows), 0);
    for (int y = 0; y < rows; ++y) line[size_t(y)] = squared[size_t(y * width + x)];
    distanceAlong(line);
    for (int y = 0; y < rows; ++y) squared[size_t(y * width + x)] = line[size_t(y)];
  }
  for (int y = 0; y < rows; ++y) {
    line.assign(squared.begin() + y * width, squared.begin() + (y + 1) * width);
    distanceAlong(line);
    std::copy(line.begin(), line.end(), squared.begin() + y * width);
  }
  std::vector<double> out(coverage.size());
  for (size_t i = 0; i < out.size(); ++i) {
    // A covered pixel's centre lies about half a pixel inside the outline at the least.
    out[i] = coverage[i] >= 128 ? std::sqrt(squared[i]) - 0.5 : coverage[i] / 255.0 * 0.5;
  }
  return out;
}

// Example: with slope 0.45 and top 1, a covered pixel 1.5 from the outline rises to 0.675 and
// reaches the top from about 2.2 pixels in.
std::vector<double> bevelHeights(const std::vector<uint8_t>& coverage, int width, int rows, double slope, double top,
                                 int softness) {
  std::vector<double> heights = insideDistance(coverage, width, rows);
  for (double& h : heights) h = std::min(top, h * slope);
  return softness > 0 ? soften(heights, width, rows, softness) : heights;
}

Vec3 normalized(Vec3 v) {
  const double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return {v.x / length, v.y / length, v.z / length};
}

double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Coordinates are clamped, so at the border a difference takes the edge pixel for its missing
// neighbour. A flat field gives (0, 0, 1).
Vec3 surfaceNormal(const std::vector<double>& heights, int width, int rows, int x, int y, double relief) {
  auto at = [&](int px, int py) {
    return heights[size_t(std::clamp(py, 0, rows - 1) * width + std::clamp(px, 0, width - 1))];
  };
  const double dx = (at(x + 1, y) - at(x - 1, y)) * 0.5 * relief;
  const double dy = (at(x, y + 1) - at(x, y - 1)) * 0.5 * relief;
  return normalized({-dx, -dy, 1});
}

// Faces turned away from the light get 0, not a negative term.
double diffuse(Vec3 normal) { return std::max(0.0, dot(normal, normalized(sharedLight))); }

double highlight(Vec3 normal, double shininess) {
  const Vec3 l = normalized(sharedLight);
  // sharedLight is normalized first, so adding the view direction (0, 0, 1) and normalizing gives
  // the half vector between light and viewer.
  const Vec3 half = normalized({l.x, l.y, l.z + 1});
  return std::pow(std::max(0.0, dot(normal, half)), shininess);
}

// A flat face has normal (0, 0, 1), so height 0 gives t = 0, which falls in the plain horizon
// band; t above 0.1 is sky, and below -0.04 the ground blends in over 0.06.
Rgb chrome(Vec3 normal, double height) {
  // The reflected view ray's upward part, plus where the point sits: flat faces show the
  // horizon across their middle, slopes turning up show sky, slopes turning down the ground.
  const double t = std::clamp(0.55 * height - 1.4 * normal.y * normal.z, -1.0, 1.0);
  const Rgb skyHigh{0.10, 0.22, 0.55}, skyLow{0.80, 0.92, 1.0};
  const Rgb horizon{0.10, 0.08, 0.14}, groundNear{0.95, 0.62, 0.30}, groundFar{0.35, 0.16, 0.10};
  if (t > 0.1) return mix(skyLow, skyHigh, std::pow((t - 0.1) / 0.9, 0.7));
  if (t > 0.02) return mix(horizon, skyLow, (t - 0.02) / 0.08);
  if (t > -0.04) return horizon;
  return mix(horizon, mix(groundNear, groundFar, std::pow((-0.04 - t) / 0.96, 0.8)), std::min(1.0, (-0.04 - t) / 0.06));
}

double valueNoise(double x, double y, uint32_t seed) {
  const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  const double fx = smoothstep(x - x0), fy = smoothstep(y - y0);
  // Keeps the top 24 bits of the hash, so each corner value lies in [0, 1).
  auto corner = [&](int cx, int cy) { return (hash(cx, cy, seed) >> 8) / double(1 << 24); };
  const double top = corner(x0, y0) + (corner(x0 + 1, y0) - corner(x0, y0)) * fx;
  const double bottom = corner(x0, y0 + 1) + (corner(x0 + 1, y0 + 1) - corner(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

// octaves must be at least one; with zero, total stays 0 and the result is 0/0. Weights run 1,
// 0.5, 0.25, …, and each octave's seed is offset by 101.
double fractalNoise(double x, double y, int octaves, uint32_t seed) {
  double sum = 0, weight = 1, total = 0;
  for (int k = 0; k < octaves; ++k) {
    sum += weight * valueNoise(x, y, seed + uint32_t(k) * 101u);
    total += weight;
    x *= 2;
    y *= 2;
    weight *= 0.5;
  }
  return sum / total;
}

// Neither helper clamps, so a highlight added to a lit base can exceed 1.
Rgb scaled(Rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }
Rgb added(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }

}  // namespace pictures
