// Masks and smooth fields built from coverage.
#include "tools/lib/pictures/fields.h"

#include <algorithm>

#include "tools/lib/pictures/canvas.h"

namespace pictures {

// A coverage of 128 or more is ink and 127 is not, so the mask splits the 0..255 range at its
// midpoint.
Mask inked(const std::vector<uint8_t>& coverage) {
  Mask mask(coverage.size());
  std::transform(coverage.begin(), coverage.end(), mask.begin(), [](uint8_t c) { return c >= 128; });
  return mask;
}

Mask grow(const Mask& mask, int width, int rows, int radius) {
  Mask out(mask.size(), false);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each ink pixel stamps a disc onto the output, so the work grows with the ink area times
      // the radius squared; radius 0 copies the mask.
      if (!mask[size_t(y * width + x)]) continue;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // Radius 2 stamps 13 pixels: the 5x5 square minus its four corners, clipped at the
          // picture's sides.
          if (dx * dx + dy * dy <= radius * radius && nx >= 0 && nx < width && ny >= 0 && ny < rows) {
            out[size_t(ny * width + nx)] = true;
          }
        }
      }
    }
  }
  return out;
}

bool nearEdge(const Mask& mask, int width, int rows, int x, int y, int distance) {
  auto at = [&](int px, int py) {
    return px >= 0 && px < width && py >= 0 && py < rows && mask[size_t(py * width + px)];
  };
  // Only the four pixels exactly distance away are tested, not the ones between, and the pixel
  // itself is not checked.
  return !at(x - distance, y) || !at(x + distance, y) || !at(x, y - distance) || !at(x, y + distance);
}

std::vector<double> soften(std::vector<double> field, int width, int rows, int radius) {
  std::vector<double> pass(field.size());
  // Radius 4 averages 9 pixels with weight 1/9, first along rows into pass, then along columns
  // back into field.
  const double weight = 1.0 / (2 * radius + 1);
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        double sum = 0;
        for (int d = -radius; d <= radius; ++d) {
          // Clamping repeats the border pixel, so a constant field stays constant right up to the
          // edges.
          sum += field[size_t(y * width + std::clamp(x + d, 0, width - 1))];
        }
        pass[size_t(y * width + x)] = sum * weight;
      }
    }
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        double sum = 0;
        for (int d = -radius; d <= radius; ++d) {
          sum += pass[size_t(std::clamp(y + d, 0, rows - 1) * width + x)];
        }
        field[size_t(y * width + x)] = sum * weight;
      }
    }
  }
  return field;
}

std::vector<double> coverageField(const Coverage& drawing) {
  const std::vector<uint8_t> coverage = drawing.values();
  std::vector<double> field(coverage.size());
  std::transform(coverage.begin(), coverage.end(), field.begin(), [](uint8_t c) { return c / 255.0; });
  return field;
}

}  // namespace pictures
