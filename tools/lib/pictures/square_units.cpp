// Round shapes and true type on the 4:3 screen.
#include "tools/lib/pictures/square_units.h"

namespace pictures {

// The SquareUnits guard lasts until return; only the centre row is converted, so the circle lands
// on centreRow and its radius stays in columns.
void screenCircle(cairo_t* cr, double centreX, double centreRow, double radius) {
  SquareUnits square(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, centreX, squareY(centreRow), radius, 0, 2 * pi);
}

void screenTextPath(cairo_t* cr, const std::string& text, Box pixels, Align align) {
  SquareUnits square(cr);
  textPath(cr, text, squareBox(pixels), align);
}

// Cairo keeps the path in device space, so filling after the guard is restored leaves the shape
// unchanged.
void fitScreenText(cairo_t* cr, const std::string& text, Box pixels, Align align) {
  screenTextPath(cr, text, pixels, align);
  cairo_fill(cr);
}

}  // namespace pictures
