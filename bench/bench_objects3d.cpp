// Speed of the 3D objects per frame: the turning dot torus, the turning solid box, and one
// triangle the size of a box face.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "gfx/objects3d.h"
#include "gfx/triangle_fill.h"
#include "stage/globals.h"

namespace {

constexpr int pictureSize = 64000;

void BM_torusDots(benchmark::State& state) {
  std::vector<uint8_t> picture(pictureSize);
  for (auto _ : state) {
    rotateObject(torusPoints, torusVertexCount, 0.9f, 1.2f, 0.7f);
    drawDots(0, torusVertexCount, 62, picture.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * torusVertexCount);
}
BENCHMARK(BM_torusDots);

void BM_boxSolid(benchmark::State& state) {
  std::vector<uint8_t> picture(pictureSize);
  std::vector<uint8_t> corners(3 * faceCount), order(faceCount), depths(faceCount);
  faceCorners = corners.data();
  faceOrder = order.data();
  faceDepths = depths.data();
  for (auto _ : state) {
    rotateObject(boxVertices, boxVertexCount, 0.9f, 1.2f, 0.7f);
    drawSolid(0, boxVertexCount, boxFaces, 1, picture.data());
    benchmark::ClobberMemory();
  }
  faceCorners = faceOrder = faceDepths = nullptr;
}
BENCHMARK(BM_boxSolid);

// Half of a box face seen at an angle: about 90 x 80 pixels.
void BM_fillTriangleBoxFace(benchmark::State& state) {
  std::vector<uint8_t> picture(pictureSize);
  for (auto _ : state) {
    fillTriangle(118, 62, 208, 81, 151, 142, 1, picture.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_fillTriangleBoxFace);

}  // namespace
