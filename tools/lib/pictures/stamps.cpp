// One-entry pictures: slot 16's two glowing words, and the silhouettes of slots 5 and 6 that
// the torus stamps in slot 5's entry 255.
#include <algorithm>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/slots.h"
#include "tools/lib/pictures/square_units.h"

namespace pictures {

namespace {

ArchiveSlot onePictureEntry(int slot, const Coverage& drawing, uint8_t entry) {
  const Mask ink = inked(drawing.values());
  ArchiveSlot out = emptySlot(slot);
  std::transform(ink.begin(), ink.end(), out.picture.begin(), [&](bool on) { return uint8_t(on ? entry : 0); });
  return out;
}

// A ring with a four-pointed star in it, round on screen: the show's emblem where a stamp
// wants a shape.
void emblem(cairo_t* cr, double x, double row, double radius) {
  SquareUnits square(cr);
  const double y = squareY(row);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, radius, 0, 2 * pi);
  cairo_new_sub_path(cr);
  cairo_arc_negative(cr, x, y, radius * 0.82, 2 * pi, 0);
  cairo_fill(cr);
  star(cr, x, y, radius * 0.72, radius * 0.2, 4);
  cairo_fill(cr);
}

}  // namespace

// Slot 16: only its two overlay areas are laid over the title, transparently, while entry 1
// alone glows; so both words are drawn in entry 1 and everything else is 0.
ArchiveSlot drawOverlayWords() {
  Coverage drawing(pictureWidth, screenRows);
  fitScreenText(drawing.cr(), "Vantorel", cells(0, 0, 146, 58, 8));
  cairo_rectangle(drawing.cr(), 14, 50, 119, 1.5);
  cairo_fill(drawing.cr());
  fitScreenText(drawing.cr(), "presents", cells(124, 142, 307, 199, 10));
  ArchiveSlot out = onePictureEntry(16, drawing, 1);
  setEntry(out.palette, 1, {44, 44, 44});
  return out;
}

// Slots 5 and 6 are never shown: every non-zero pixel inside the stamped rectangles becomes a
// silhouette in slot 5's entry 255 over the torus. One word or shape per rectangle. The torus
// stamps them together, top to bottom, in four lines of the song:
//   slot 5's first and slot 6's first    "TONIGHT" "we spin"
//   slot 5's second and slot 6's second  "TOGETHER" "we glow"
//   slot 5's third, slot 6's first, third and second  (emblem) "we spin" "with you" "we glow"
//   slot 5's fourth and slot 6's third   "MORVANE" "with you"
// so slot 6's pieces, each stamped twice, are the refrain of one phrase read in order.
ArchiveSlot drawTorusStamps() {
  Coverage drawing(pictureWidth, screenRows);
  cairo_t* cr = drawing.cr();
  fitScreenText(cr, "TONIGHT", cells(0, 0, 165, 41, 4));
  fitScreenText(cr, "TOGETHER", cells(0, 44, 202, 83, 4));
  emblem(cr, 66.5, 112.5, 24);
  fitScreenText(cr, "MORVANE", cells(0, 143, 319, 189, 3));
  ArchiveSlot out = onePictureEntry(5, drawing, 255);
  setRamp(out.palette, 0, 254, {0, 0, 0}, {40, 40, 40});
  // The stamp colour lies over trails that turn red, green, yellow and white: an icy cyan
  // stands apart from every one of them.
  setEntry(out.palette, 255, {30, 58, 63});
  return out;
}

ArchiveSlot drawMoreTorusStamps() {
  Coverage drawing(pictureWidth, screenRows);
  cairo_t* cr = drawing.cr();
  fitScreenText(cr, "we spin", cells(0, 0, 114, 25, 2));
  fitScreenText(cr, "we glow", cells(0, 57, 214, 91, 3));
  fitScreenText(cr, "with you", cells(0, 133, 120, 159, 2));
  ArchiveSlot out = onePictureEntry(6, drawing, 255);
  setRamp(out.palette, 0, 254, {0, 0, 0}, {40, 40, 40});
  setEntry(out.palette, 255, {20, 50, 63});
  return out;
}

}  // namespace pictures
