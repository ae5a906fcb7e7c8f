// The show's screen is 4:3, so a pixel is 1.2 times as tall as it is wide. Shapes and type that
// must look round or true on screen are drawn in square units: x in columns, y in rows times
// 1.2, mapped back to rows by a scale that the drawing keeps while it lives.
#pragma once

#include <cairo.h>

#include "tools/lib/pictures/canvas.h"

namespace pictures {

constexpr double pixelAspect = 1.2;

// While alive, Cairo draws in square units (paths, patterns and type alike).
class SquareUnits {
 public:
  explicit SquareUnits(cairo_t* cr) : cr_(cr) {
    cairo_save(cr_);
    cairo_scale(cr_, 1, 1 / pixelAspect);
  }
  ~SquareUnits() { cairo_restore(cr_); }
  SquareUnits(const SquareUnits&) = delete;
  SquareUnits& operator=(const SquareUnits&) = delete;

 private:
  cairo_t* cr_;
};

// A row, or a box in columns and rows, in square units.
inline double squareY(double row) { return row * pixelAspect; }
inline Box squareBox(Box pixels) { return {pixels.left, squareY(pixels.top), pixels.right, squareY(pixels.bottom)}; }

// A circle of the given radius in columns, round on screen, as a new sub-path.
void screenCircle(cairo_t* cr, double centreX, double centreRow, double radius);
// Text fitted into a box of pixels as fitText does, in true proportions on screen.
void fitScreenText(cairo_t* cr, const std::string& text, Box pixels, Align align = Align::centre);
void screenTextPath(cairo_t* cr, const std::string& text, Box pixels, Align align = Align::centre);

}  // namespace pictures
