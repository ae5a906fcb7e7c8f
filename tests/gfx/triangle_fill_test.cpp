// Triangle filler: exact pixel coverage of the worked shapes, in every vertex order, and the
// degenerate triangles that must not fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/triangle_fill.h"

namespace {

constexpr int W = 320;
constexpr int H = 200;
constexpr uint8_t ink = 9;

struct Point {
  int32_t x, y;
};

std::vector<uint8_t> draw(const Point& a, const Point& b, const Point& c) {
  std::vector<uint8_t> buf(W * H, 0);
  fillTriangle(a.x, a.y, b.x, b.y, c.x, c.y, ink, buf.data());
  return buf;
}

// The picture as "row: first..last" lines, one per row that has ink; a row whose ink is not one
// run is shown pixel by pixel so the mismatch stays readable.
std::string rows(const std::vector<uint8_t>& buf) {
  std::ostringstream out;
  for (int y = 0; y < H; ++y) {
    std::vector<int> cols;
    for (int x = 0; x < W; ++x) {
      if (buf[y * W + x] == ink)
        cols.push_back(x);
      else if (buf[y * W + x] != 0)
        out << "stray byte at " << x << "," << y << "\n";
    }
    if (cols.empty()) continue;
    out << y << ": ";
    if (cols.back() - cols.front() + 1 == static_cast<int>(cols.size())) {
      out << cols.front() << ".." << cols.back() << "\n";
    } else {
      for (int x : cols) out << x << " ";
      out << "\n";
    }
  }
  return out.str();
}

struct Shape {
  const char* name;
  std::array<Point, 3> corners;
  const char* expected;  // the rows() text
};

const Shape shapes[] = {
    {"flat top",
     {{{10, 10}, {20, 10}, {15, 20}}},
     "10: 10..10\n11: 11..19\n12: 11..18\n13: 12..18\n14: 12..17\n15: 13..17\n16: 13..16\n"
     "17: 14..16\n18: 14..15\n19: 15..15\n"},
    {"right angle, flat bottom", {{{0, 0}, {0, 5}, {5, 5}}}, "0: 0..0\n1: 0..0\n2: 0..1\n3: 0..2\n4: 0..3\n5: 0..4\n"},
    {"right angle, flat top", {{{0, 0}, {5, 0}, {5, 5}}}, "0: 0..0\n1: 1..4\n2: 2..4\n3: 3..4\n4: 4..4\n"},
    {"middle corner on the left",
     {{{10, 10}, {5, 15}, {12, 20}}},
     "10: 10..10\n11: 9..10\n12: 8..10\n13: 7..10\n14: 6..10\n15: 5..10\n16: 7..11\n17: 8..11\n"
     "18: 10..11\n19: 11..11\n"},
    {"flat bottom",
     {{{15, 10}, {10, 20}, {20, 20}}},
     "10: 15..15\n11: 15..15\n12: 14..15\n13: 14..16\n14: 13..16\n15: 13..17\n16: 12..17\n"
     "17: 12..18\n18: 11..18\n19: 11..19\n20: 10..19\n"},
    // Three corners on one line that is not a row: after the top pixel the left position runs
    // ahead of the right one on every row.
    {"vertical line", {{{10, 10}, {10, 15}, {10, 20}}}, "10: 10..10\n"},
    {"slanted line", {{{300, 10}, {160, 100}, {20, 190}}}, "10: 300..300\n"},
};

TEST(FillTriangle, WorkedShapesInEveryVertexOrder) {
  for (const Shape& shape : shapes) {
    std::array<int, 3> order{0, 1, 2};
    do {
      const auto& c = shape.corners;
      EXPECT_EQ(rows(draw(c[order[0]], c[order[1]], c[order[2]])), shape.expected)
          << shape.name << ", order " << order[0] << order[1] << order[2];
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(FillTriangle, ShortEdgeCarriesOnPastTheMiddleCorner) {
  // The short edge is not put back onto the middle corner when it turns; the few 65536ths it
  // lost over the upper half show as one pixel far down a tall triangle. Put back, row 190 of
  // the first would stay empty and row 182 of the second would reach column 225.
  struct Case {
    std::array<Point, 3> corners;
    int row, first, last;
  };
  const Case cases[] = {{{{{85, 0}, {91, 9}, {272, 191}}}, 190, 271, 271},
                        {{{{95, 0}, {160, 3}, {229, 193}}}, 182, 222, 224}};
  for (const Case& c : cases) {
    const auto buf = draw(c.corners[0], c.corners[1], c.corners[2]);
    for (int x = 0; x < W; ++x) {
      EXPECT_EQ(buf[c.row * W + x], x >= c.first && x <= c.last ? ink : 0) << "row " << c.row << " column " << x;
    }
  }
}

TEST(FillTriangle, AllCornersOnOneRowDrawOnlyTheFirstCorner) {
  // Not a triangle the filler defines; it must not fail. Equal rows are never reordered, so the
  // top corner is the first one given and gets the single top-row pixel.
  const Point a{40, 77}, b{3, 77}, c{250, 77};
  EXPECT_EQ(rows(draw(a, b, c)), "77: 40..40\n");
  EXPECT_EQ(rows(draw(c, a, b)), "77: 250..250\n");
  EXPECT_EQ(rows(draw(a, a, a)), "77: 40..40\n");
  EXPECT_EQ(rows(draw({0, 0}, {319, 0}, {5, 0})), "0: 0..0\n");
  EXPECT_EQ(rows(draw({319, 199}, {0, 199}, {5, 199})), "199: 319..319\n");
}

TEST(FillTriangle, StaysInsideTheCornersBoundingBox) {
  // The edge bias must never push a span past the corners: the filler does not clip, so a
  // pixel outside would land in the neighbouring row or outside the buffer.
  std::mt19937 rng(77);
  std::uniform_int_distribution<int> col(0, W - 1), row(0, H - 1);
  for (int i = 0; i < 2000; ++i) {
    const Point p[3] = {{col(rng), row(rng)}, {col(rng), row(rng)}, {col(rng), row(rng)}};
    const auto buf = draw(p[0], p[1], p[2]);
    const int minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
    const int minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
    int outside = 0, inside = 0;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        if (buf[y * W + x] == 0) continue;
        const bool in = x >= minX && x <= maxX && y >= minY && y <= maxY;
        (in ? inside : outside)++;
      }
    }
    ASSERT_EQ(outside, 0) << "triangle " << i;
    ASSERT_GE(inside, 1) << "triangle " << i;
  }
}

}  // namespace
