// 3D objects: the torus and box tables, rotation conventions, the dot projection's bounds and
// the depth keys and stable sort of the solid drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/objects3d.h"
#include "stage/globals.h"

namespace {

constexpr int W = 320;
constexpr int H = 200;

TEST(TorusPoints, TellingRowsAndRanges) {
  struct Row {
    int index;
    int16_t x, y, z;
  };
  const Row rows[] = {{0, 83, -97, 0},  {7, 60, -70, 38},   {15, 32, -38, 0},   {30, 114, -57, 0},
                      {60, 127, -9, 0}, {112, 80, 26, -38}, {479, 39, -120, -8}};
  for (const Row& r : rows) {
    const int16_t* v = torusPoints + 3 * r.index;
    EXPECT_EQ(v[0], r.x) << "vertex " << r.index;
    EXPECT_EQ(v[1], r.y) << "vertex " << r.index;
    EXPECT_EQ(v[2], r.z) << "vertex " << r.index;
  }
  for (int i = 0; i < torusVertexCount; ++i) {
    const int16_t* v = torusPoints + 3 * i;
    EXPECT_TRUE(v[0] >= -127 && v[0] <= 127 && v[1] >= -127 && v[1] <= 127) << "vertex " << i;
    EXPECT_TRUE(v[2] >= -38 && v[2] <= 38) << "vertex " << i;
  }
}

TEST(BoxModel, VerticesThenFaceListInOneBlock) {
  EXPECT_EQ(boxVertices, boxModel);
  EXPECT_EQ(boxFaces, boxVertices + 8 * 3);
  EXPECT_EQ(boxFaces[0], faceCount);
  EXPECT_EQ(faceCount, 12);
  const int16_t vertices[] = {-57, -47, 42,  57, -47, 42,  57, 47, 42,  -57, 47, 42,
                              -57, -47, -42, 57, -47, -42, 57, 47, -42, -57, 47, -42};
  const int16_t faces[] = {0, 1, 2, 0, 2, 3, 0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2,
                           2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0, 4, 7, 6, 4, 6, 5};
  for (int i = 0; i < 24; ++i) EXPECT_EQ(boxVertices[i], vertices[i]) << i;
  for (int i = 0; i < 36; ++i) EXPECT_EQ(boxFaces[1 + i], faces[i]) << i;
}

class Objects3d : public ::testing::Test {
 protected:
  std::vector<uint8_t> picture = std::vector<uint8_t>(W * H, 0);
  std::vector<uint8_t> corners = std::vector<uint8_t>(3 * 85);
  std::vector<uint8_t> order = std::vector<uint8_t>(85);
  std::vector<uint8_t> depths = std::vector<uint8_t>(85);

  void SetUp() override {
    angleX = angleY = angleZ = 0.0f;
    // The driver allocates these at start-up; here the fixture owns them.
    faceCorners = corners.data();
    faceOrder = order.data();
    faceDepths = depths.data();
  }
  void TearDown() override { faceCorners = faceOrder = faceDepths = nullptr; }

  int inked() const {
    int n = 0;
    for (uint8_t b : picture) n += b != 0;
    return n;
  }
};

TEST_F(Objects3d, ZeroAnglesMirrorY) {
  rotateObject(boxVertices, 8, 0.0f, 0.0f, 0.0f);
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(rotatedX[k], boxVertices[3 * k]) << k;
    EXPECT_EQ(rotatedY[k], -boxVertices[3 * k + 1]) << k;
    EXPECT_EQ(rotatedZ[k], boxVertices[3 * k + 2]) << k;
  }
  EXPECT_EQ(rotatedY[0], 47.0f);  // (-57, -47, 42) comes out as (-57, 47, 42)
}

TEST_F(Objects3d, QuarterTurnsAboutEachAxis) {
  // The increments are added before the rotation, so one call from 0 turns by them.
  struct Case {
    float incX, incY, incZ;
    int sx, sy, sz;
    int fx, fy, fz;
  };
  // (x, y, z) -> (sx * v[fx], sy * v[fy], sz * v[fz]).
  const Case cases[] = {
      {0, 0, 90, 1, 1, 1, 1, 0, 2},    // about z: (y, x, z)
      {0, 90, 0, -1, -1, 1, 2, 1, 0},  // about y: (-z, -y, x)
      {90, 0, 0, 1, -1, -1, 0, 2, 1},  // about x: (x, -z, -y)
  };
  for (const Case& c : cases) {
    angleX = angleY = angleZ = 0.0f;
    rotateObject(boxVertices, 8, c.incX, c.incY, c.incZ);
    EXPECT_EQ(angleX, c.incX);
    EXPECT_EQ(angleY, c.incY);
    EXPECT_EQ(angleZ, c.incZ);
    for (int k = 0; k < 8; ++k) {
      const int16_t* v = boxVertices + 3 * k;
      EXPECT_NEAR(rotatedX[k], c.sx * v[c.fx], 1e-4) << k;
      EXPECT_NEAR(rotatedY[k], c.sy * v[c.fy], 1e-4) << k;
      EXPECT_NEAR(rotatedZ[k], c.sz * v[c.fz], 1e-4) << k;
    }
  }
}

TEST_F(Objects3d, AnglesAccumulateInSinglePrecisionAndAreNeverWrapped) {
  rotateObject(boxVertices, 8, 0.9f, 1.2f, 0.7f);
  EXPECT_EQ(angleX, 0.9f);
  rotateObject(torusPoints, 480, 0.9f, 1.2f, 0.7f);
  EXPECT_EQ(angleX, 0.9f + 0.9f);
  EXPECT_EQ(angleY, 1.2f + 1.2f);
  EXPECT_EQ(angleZ, 0.7f + 0.7f);
  angleZ = 359.5f;
  rotateObject(boxVertices, 8, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(angleZ, 360.5f);
}

TEST_F(Objects3d, DegreesUseTheWrittenConstant) {
  // 1000 full turns: with 6.2831852 for 2 pi the angle falls 1.07e-4 radian short, which
  // turns torus vertex 0 (83, -97) visibly: x = 83 cos a - 97 sin a = 83.0104.
  angleZ = 360000.0f;
  rotateObject(torusPoints, 1, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(rotatedX[0], 83.0104f, 0.0005f);
}

TEST_F(Objects3d, DotProjectionBoundsAndRounding) {
  // At z = -50 the divisor is 150, so projected = rotated: the bounds can be hit exactly.
  struct Case {
    float x, y, z;
    int col, row;
  };  // col -1: not plotted
  const Case cases[] = {
      {0, 0, 0, 160, 100},          {0, 100, -50, -1, 0},      {0, -100, -50, -1, 0},
      {160, 0, -50, -1, 0},         {-160, 0, -50, -1, 0},     {0, -99.5f, -50, 160, 1},
      {0, 0.5f, -50, 160, 100},     {0, -0.5f, -50, 160, 100}, {159.9f, 99.9f, -50, 319, 199},
      {-159.9f, -99.9f, -50, 1, 1}, {40, 20, 0, 190, 115},     {0, 0, -199, 160, 100},
      {1, 0, -199, 310, 100},       {2, 0, -199, -1, 0},  // just in front of the eye: x 150 times
  };
  for (const Case& c : cases) {
    std::fill(picture.begin(), picture.end(), 0);
    rotatedX[3] = c.x;
    rotatedY[3] = c.y;
    rotatedZ[3] = c.z;
    drawDots(3, 4, 62, picture.data());
    if (c.col < 0) {
      EXPECT_EQ(inked(), 0) << c.x << "," << c.y << "," << c.z;
    } else {
      EXPECT_EQ(inked(), 1) << c.x << "," << c.y << "," << c.z;
      EXPECT_EQ(picture[c.row * W + c.col], 62) << c.x << "," << c.y << "," << c.z;
    }
  }
}

TEST_F(Objects3d, DotsAtOrBehindTheEyeAreSkippedAndKeepTheirProjection) {
  for (float z : {-200.0f, -250.0f}) {
    rotatedX[0] = 0;
    rotatedY[0] = 0;
    rotatedZ[0] = z;
    projectedX[0] = 1234.0f;
    projectedY[0] = -567.0f;
    drawDots(0, 1, 62, picture.data());
    EXPECT_EQ(inked(), 0);
    EXPECT_EQ(projectedX[0], 1234.0f);
    EXPECT_EQ(projectedY[0], -567.0f);
  }
}

TEST_F(Objects3d, DotsTouchOnlyTheirRange) {
  for (int k = 0; k < 6; ++k) {
    rotatedX[k] = rotatedY[k] = rotatedZ[k] = 0;
    projectedX[k] = projectedY[k] = -1.0f;
  }
  drawDots(2, 4, 62, picture.data());
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(projectedX[k], k >= 2 && k < 4 ? 0.0f : -1.0f) << k;
  }
}

TEST_F(Objects3d, TurningTorusDotsStayOnScreen) {
  // The show's own calls over many frames. The torus reaches past the screen edges; truncation
  // toward 0 keeps row 0 and column 0 free.
  for (int frame = 0; frame < 400; ++frame) {
    rotateObject(torusPoints, 480, 0.9f, 1.2f, 0.7f);
    drawDots(0, 480, 62, picture.data());
  }
  for (int x = 0; x < W; ++x) EXPECT_EQ(picture[x], 0) << "row 0 column " << x;
  for (int y = 0; y < H; ++y) EXPECT_EQ(picture[y * W], 0) << "column 0 row " << y;
  EXPECT_GT(inked(), 1000);
}

TEST_F(Objects3d, DepthKeysAreTruncatedSumsAsUnsignedBytesSortedStably) {
  // Vertex 0 sits at depth 0; each face is one vertex of the depth under test and vertex 0 twice.
  const float depth[] = {0.0f, 10.7f, -0.5f, -1.2f, 254.5f, 300.9f, 0.2f};
  for (int k = 0; k < 7; ++k) {
    rotatedX[k] = rotatedY[k] = 0.0f;
    rotatedZ[k] = depth[k];
  }
  // Face list order: sums 10.7, -0.5, -1.2, 254.5, 0, 300.9, 0.2.
  const int16_t faces[] = {7, 1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0, 0, 0, 0, 5, 0, 0, 6, 0, 0};
  drawSolid(0, 7, faces, 1, picture.data());
  // Keys 10, 0, 255, 254, 0, 44, 0; the three zero keys keep their list order.
  const uint8_t keys[] = {255, 254, 44, 10, 0, 0, 0};
  const uint8_t first[] = {3, 4, 5, 1, 2, 0, 6};
  for (int f = 0; f < 7; ++f) {
    EXPECT_EQ(faceDepths[f], keys[f]) << "slot " << f;
    EXPECT_EQ(faceOrder[f], 3 * f) << "slot " << f;
    EXPECT_EQ(faceCorners[3 * f], first[f]) << "slot " << f;
    EXPECT_EQ(faceCorners[3 * f + 1], 0) << "slot " << f;
  }
  // Every vertex projects onto the screen centre, in screen coordinates.
  for (int k = 0; k < 7; ++k) {
    EXPECT_EQ(projectedX[k], 160.0f) << k;
    EXPECT_EQ(projectedY[k], 100.0f) << k;
  }
}

TEST_F(Objects3d, FaceIndicesUseTheirLowByte) {
  rotatedX[2] = rotatedY[2] = rotatedZ[2] = 0.0f;
  const int16_t faces[] = {1, 0x102, 0x202, -254};  // all vertex 2
  drawSolid(2, 3, faces, 1, picture.data());
  EXPECT_EQ(faceCorners[0], 2);
  EXPECT_EQ(faceCorners[1], 2);
  EXPECT_EQ(faceCorners[2], 2);
  EXPECT_EQ(picture[100 * W + 160], 1);
}

TEST_F(Objects3d, BoxAtZeroAnglesSortsByWrappedKeys) {
  // Far face z = 42 (sum 126), near face z = -42 (sum -126, key 130); sides with two near
  // corners sum to -42 (key 214) and come first, those with two far corners sum to 42.
  rotateObject(boxVertices, 8, 0.0f, 0.0f, 0.0f);
  drawSolid(0, 8, boxFaces, 1, picture.data());
  const uint8_t keys[] = {214, 214, 214, 214, 130, 130, 126, 126, 42, 42, 42, 42};
  const uint8_t sorted[] = {0, 4, 5, 1, 5, 6, 2, 6, 7, 3, 7, 4, 4, 7, 6, 4, 6, 5,
                            0, 1, 2, 0, 2, 3, 0, 5, 1, 1, 6, 2, 2, 7, 3, 3, 4, 0};
  for (int f = 0; f < faceCount; ++f) EXPECT_EQ(faceDepths[f], keys[f]) << "slot " << f;
  for (int i = 0; i < 3 * faceCount; ++i) EXPECT_EQ(faceCorners[i], sorted[i]) << i;

  EXPECT_FLOAT_EQ(projectedX[4], static_cast<float>(-57 * 150.0 / 158.0 + 160.0));
  EXPECT_FLOAT_EQ(projectedY[4], static_cast<float>(47 * 150.0 / 158.0 + 100.0));
  // One colour: the silhouette is the near face, corners at 105.9..214.1 and 55.4..144.6. Its
  // top row holds only the single top pixels of the triangles that start there; below it the
  // right edges' bias keeps column 214 out.
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      const bool top = y == 55 && (x == 105 || x == 214);
      const bool body = y >= 56 && y <= 144 && x >= 105 && x <= 213;
      ASSERT_EQ(picture[y * W + x], top || body ? 1 : 0) << x << "," << y;
    }
  }
}

TEST_F(Objects3d, TurningBoxStaysInsideTheScreen) {
  // The show's own calls over many frames, from angles where another object left them.
  angleX = 431.7f;
  angleY = 575.6f;
  angleZ = 335.8f;
  for (int frame = 0; frame < 1000; ++frame) {
    rotateObject(boxVertices, 8, 0.9f, 1.2f, 0.7f);
    drawSolid(0, 8, boxFaces, 1, picture.data());
    for (int k = 0; k < 8; ++k) {
      ASSERT_TRUE(projectedX[k] >= 160 - 71 && projectedX[k] <= 160 + 71) << frame;
      ASSERT_TRUE(projectedY[k] >= 100 - 71 && projectedY[k] <= 100 + 71) << frame;
    }
  }
}

}  // namespace
