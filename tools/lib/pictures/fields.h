// Masks and smooth fields built from coverage: ink, outlines grown around it, edges, and soft
// slopes for height maps.
#pragma once

#include <cstdint>
#include <vector>

namespace pictures {

class Coverage;

using Mask = std::vector<bool>;

// Flat-colour pictures count a pixel as ink when it is at least half covered.
Mask inked(const std::vector<uint8_t>& coverage);
// Every pixel within radius of ink: an outline around the ink once the ink is drawn over it.
Mask grow(const Mask& mask, int width, int rows, int radius);
// A pixel of the mask within distance pixels of its edge along a row or column; outside the
// picture counts as outside the mask.
bool nearEdge(const Mask& mask, int width, int rows, int x, int y, int distance);
// Three passes of a box blur come close to a Gaussian: drawn edges become smooth slopes.
std::vector<double> soften(std::vector<double> field, int width, int rows, int radius);
// Coverage as 0..1.
std::vector<double> coverageField(const Coverage& drawing);

}  // namespace pictures
