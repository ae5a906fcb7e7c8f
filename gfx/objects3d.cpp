// Rotation, perspective projection and drawing of the small 3D objects, and the objects' data.
// Angles go to radians and through sine and cosine in double precision; every coordinate is
// stored in single precision between steps; every conversion to an integer truncates toward 0.
#include "gfx/objects3d.h"

#include <cmath>
#include <numbers>
#include <utility>

#include "gfx/triangle_fill.h"
#include "gfx/work_buffers.h"

namespace {

// Distance from the eye to the object's origin, split as the projection forms it, and the scale.
constexpr double eyeDistance = 150.0;
constexpr double eyeOffset = 50.0;
constexpr double projectionScale = 150.0;
// Degrees to radians as the show writes it: the literal 6.2831852, not 2 pi in full.
constexpr double twoPi = 6.2831852;

int16_t torusTable[torusVertexCount * 3];

// Ring k (0..15) at ring angle -49.4 + 22.5 k degrees around the z axis on a circle of radius
// 89.1; point j (0..29) at tube angle 12 j degrees on a tube of radius 38.85.
struct TorusBuilder {
  TorusBuilder() {
    constexpr double degree = std::numbers::pi / 180.0;
    for (int k = 0; k < 16; ++k) {
      const double phi = (-49.4 + 22.5 * k) * degree;
      for (int j = 0; j < 30; ++j) {
        const double theta = 12.0 * j * degree;
        const double d = 89.1 + 38.85 * std::cos(theta);
        int16_t* v = torusTable + 3 * (30 * k + j);
        v[0] = static_cast<int16_t>(d * std::cos(phi));
        v[1] = static_cast<int16_t>(d * std::sin(phi));
        v[2] = static_cast<int16_t>(38.85 * std::sin(theta));
      }
    }
  }
} torusBuilder;

// Distance divisor of a vertex at depth z: z + 150 + 50, in double precision.
double depthDivisor(float z) { return static_cast<double>(z) + eyeDistance + eyeOffset; }

}  // namespace

const int16_t* const torusPoints = torusTable;

// A box 114 x 94 x 84 centred on the origin, its 12 triangles right behind the vertices.
constexpr int16_t boxModel[boxVertexCount * 3 + 1 + faceCount * 3] = {
    -57, -47, 42,  57,        -47, 42, 57, 47, 42, -57, 47, 42, -57, -47, -42, 57, -47, -42, 57, 47, -42,
    -57, 47,  -42, faceCount, 0,   1,  2,  0,  2,  3,   0,  4,  5,   0,   5,   1,  1,   5,   6,  1,  6,
    2,   2,   6,   7,         2,   7,  3,  3,  7,  4,   3,  4,  0,   4,   7,   6,  4,   6,   5,
};
const int16_t* const boxVertices = boxModel;
const int16_t* const boxFaces = boxModel + boxVertexCount * 3;
static_assert(boxModel[boxVertexCount * 3] == faceCount);

float angleX = 0.0f;
float angleY = 0.0f;
float angleZ = 0.0f;

float rotatedX[maxVertices];
float rotatedY[maxVertices];
float rotatedZ[maxVertices];
float projectedX[maxVertices];
float projectedY[maxVertices];

void rotateObject(VertexList vertices, int32_t count, float incX, float incY, float incZ) {
  angleX += incX;
  angleY += incY;
  angleZ += incZ;
  const double aX = static_cast<double>(angleX) * twoPi / 360.0;
  const double aY = static_cast<double>(angleY) * twoPi / 360.0;
  const double aZ = static_cast<double>(angleZ) * twoPi / 360.0;
  const double sinX = std::sin(aX), cosX = std::cos(aX);
  const double sinY = std::sin(aY), cosY = std::cos(aY);
  const double sinZ = std::sin(aZ), cosZ = std::cos(aZ);

  for (int32_t k = 0; k < count; ++k) {
    const double x = vertices[3 * k];
    const double y = vertices[3 * k + 1];
    const double z = vertices[3 * k + 2];
    // About z; this step also turns y over (at aZ = 0: x1 = x, y1 = -y).
    const float x1 = static_cast<float>(cosZ * x + sinZ * y);
    const float y1 = static_cast<float>(sinZ * x - cosZ * y);
    // About y.
    const float x2 = static_cast<float>(cosY * x1 - sinY * z);
    const float z2 = static_cast<float>(sinY * x1 + cosY * z);
    // About x.
    const float y3 = static_cast<float>(cosX * y1 - sinX * z2);
    const float z3 = static_cast<float>(sinX * y1 + cosX * z2);
    rotatedX[k] = x2;
    rotatedY[k] = y3;
    rotatedZ[k] = z3;
  }
}

void drawDots(int32_t first, int32_t end, uint8_t colour, uint8_t* buf) {
  for (int32_t k = first; k < end; ++k) {
    // At or behind the eye: no projection, the old entries stay.
    if (rotatedZ[k] <= -200.0f) continue;
    const double d = depthDivisor(rotatedZ[k]);
    projectedX[k] = static_cast<float>(rotatedX[k] * projectionScale / d);
    projectedY[k] = static_cast<float>(rotatedY[k] * projectionScale / d);
    const float px = projectedX[k];
    const float py = projectedY[k];
    if (py > -100.0f && py < 100.0f && px > -160.0f && px < 160.0f) {
      // Truncation toward 0 folds -0.99..0.99 onto the centre: row 0 and column 0 are never hit.
      const int32_t row = static_cast<int32_t>(py) + 100;
      const int32_t col = static_cast<int32_t>(px) + 160;
      buf[row * 320 + col] = colour;
    }
  }
}

void drawSolid(int32_t first, int32_t end, FaceList faces, uint8_t colour, uint8_t* buf) {
  const int32_t count = faces[0];
  const int16_t* corners = faces + 1;
  for (int32_t i = 0; i < 3 * count; ++i) faceCorners[i] = static_cast<uint8_t>(corners[i]);
  for (int32_t f = 0; f < count; ++f) faceOrder[f] = static_cast<uint8_t>(3 * f);

  // Depth key: the truncated sum of the three corner depths as an unsigned byte, so a sum
  // slightly below 0 wraps to the top of the range.
  for (int32_t f = 0; f < count; ++f) {
    const uint8_t* c = faceCorners + faceOrder[f];
    const double sum = static_cast<double>(rotatedZ[c[0]]) + static_cast<double>(rotatedZ[c[1]]) +
                       static_cast<double>(rotatedZ[c[2]]);
    faceDepths[f] = static_cast<uint8_t>(static_cast<int32_t>(sum) & 0xFF);
  }

  // Largest key first: a full set of bubble passes, equal keys never swapped.
  for (int32_t pass = 0; pass < count; ++pass) {
    for (int32_t j = 0; j + 1 < count; ++j) {
      if (faceDepths[j] < faceDepths[j + 1]) {
        std::swap(faceDepths[j], faceDepths[j + 1]);
        uint8_t* a = faceCorners + faceOrder[j];
        uint8_t* b = faceCorners + faceOrder[j + 1];
        std::swap(a[0], b[0]);
        std::swap(a[1], b[1]);
        std::swap(a[2], b[2]);
      }
    }
  }

  for (int32_t k = first; k < end; ++k) {
    const double d = depthDivisor(rotatedZ[k]);
    projectedX[k] = static_cast<float>(rotatedX[k] * projectionScale / d + 160.0);
    projectedY[k] = static_cast<float>(rotatedY[k] * projectionScale / d + 100.0);
  }

  for (int32_t f = 0; f < count; ++f) {
    const uint8_t* c = faceCorners + faceOrder[f];
    fillTriangle(static_cast<int32_t>(projectedX[c[0]]), static_cast<int32_t>(projectedY[c[0]]),
                 static_cast<int32_t>(projectedX[c[1]]), static_cast<int32_t>(projectedY[c[1]]),
                 static_cast<int32_t>(projectedX[c[2]]), static_cast<int32_t>(projectedY[c[2]]), colour, buf);
  }
}
