// Triangle filler: the corners sorted by row, one long edge from top to bottom and two short
// edges through the middle corner, walked down row by row in 16.16 fixed point. The exact
// coverage (a single pixel on the top row, every edge step one 65536th short, the short edge
// carried on from where its first half ended) is what the solid objects look like.
#include "gfx/triangle_fill.h"

#include <cstring>
#include <utility>

namespace {

constexpr int32_t rowBytes = 320;
constexpr int32_t one = 65536;

// Column step per row of an edge from (xa, ya) down to (xc, yc), less one 65536th of a pixel.
int32_t edgeStep(int32_t xa, int32_t ya, int32_t xc, int32_t yc) { return ((xc - xa) * one) / (yc - ya) - 1; }

// Walks `rows` rows below `row`, filling each span from left to right; both edges advance
// before a row is drawn. Returns the last row visited.
uint8_t* walkRows(uint8_t* row, int32_t rows, int32_t& left, int32_t& right, int32_t leftStep, int32_t rightStep,
                  uint8_t colour) {
  for (int32_t i = 0; i < rows; ++i) {
    row += rowBytes;
    left += leftStep;
    right += rightStep;
    const int32_t a = left >> 16;
    const int32_t b = right >> 16;
    if (b >= a) std::memset(row + a, colour, static_cast<size_t>(b - a + 1));
  }
  return row;
}

}  // namespace

void fillTriangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint8_t colour,
                  uint8_t* buf) {
  // Sort by row; equal rows keep their order.
  if (y1 > y2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (y1 > y3) {
    std::swap(x1, x3);
    std::swap(y1, y3);
  }
  if (y2 > y3) {
    std::swap(x2, x3);
    std::swap(y2, y3);
  }
  const int32_t xt = x1, yt = y1, xm = x2, ym = y2, xb = x3, yb = y3;

  const int32_t height = yb - yt;
  const int32_t upper = ym - yt;
  const int32_t lower = yb - ym;

  int32_t left = xt * one + (one - 1);
  int32_t right = xt * one;
  uint8_t* row = buf + yt * rowBytes;

  // All three corners on one row: there is no edge to step along (every step would divide by
  // a height of 0). Such a triangle gets only the single top pixel that every triangle gets.
  if (height == 0) {
    row[left >> 16] = colour;
    return;
  }

  // Which side the long edge is on: where the long edge crosses the middle row, relative to the
  // middle corner. 0 or more puts the long edge on the right.
  const int32_t side = ((upper * one) / height) * (xb - xt) + (xt - xm) * one;
  const bool longOnRight = side >= 0;

  const int32_t longStep = edgeStep(xt, yt, xb, yb);
  int32_t shortStep;
  int32_t firstRows;
  if (upper > 0) {
    shortStep = edgeStep(xt, yt, xm, ym);
    firstRows = upper;
  } else {
    // Flat top: the short edge is the one from the middle corner down, and starts there.
    shortStep = edgeStep(xm, ym, xb, yb);
    firstRows = lower;
    if (longOnRight) {
      left = xm * one + (one - 1);
    } else {
      right = xm * one;
    }
  }

  // The top row gets one pixel at the left position, also when the top is flat.
  row[left >> 16] = colour;

  int32_t leftStep = longOnRight ? shortStep : longStep;
  int32_t rightStep = longOnRight ? longStep : shortStep;
  row = walkRows(row, firstRows, left, right, leftStep, rightStep, colour);

  if (upper > 0 && lower > 0) {
    // Second half: the short edge turns at the middle row but is not moved back onto the middle
    // corner; it goes on from where the first half left it.
    const int32_t turnStep = edgeStep(xm, ym, xb, yb);
    if (longOnRight) {
      leftStep = turnStep;
    } else {
      rightStep = turnStep;
    }
    walkRows(row, lower, left, right, leftStep, rightStep, colour);
  }
}
