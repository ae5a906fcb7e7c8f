// Slot 12: an atlas of six pieces shown opaque on black by the shaking cut-outs, each a bevelled
// panel in its own deep colour with a word or emblem. The first piece's last column is read from
// column 0 of the next row, so column 0 of rows 2..87 stays 0: every panel keeps one blank pixel
// around it.
#include <algorithm>
#include <array>
#include <functional>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/slots.h"

namespace pictures {

namespace {

struct Piece {
  int firstCol, firstRow, lastCol, lastRow;
  Rgb colour;
  std::function<void(cairo_t*, Box)> label;
};

void word(const char* text, double margin, cairo_t* cr, Box area) {
  fitText(cr, text, {area.left + margin, area.top + margin, area.right - margin,
                     area.bottom - margin});
}

}  // namespace

ArchiveSlot drawCutouts() {
  const std::array<Piece, 6> pieces{{
      {164, 1, 319, 86, {63, 24, 20}, [](cairo_t* cr, Box a) { word("SHAKE", 14, cr, a); }},
      {0, 0, 135, 141, {63, 46, 10},
       [](cairo_t* cr, Box) {
         star(cr, 68, 62, 50, 16, 4);
         cairo_fill(cr);
         fitText(cr, "FLASH", {14, 114, 122, 134});
       }},
      {176, 88, 314, 126, {20, 63, 30}, [](cairo_t* cr, Box a) { word("VANTOREL", 8, cr, a); }},
      {209, 128, 319, 199, {12, 40, 63}, [](cairo_t* cr, Box a) { word("BOOM", 14, cr, a); }},
      {0, 157, 137, 199, {50, 20, 63}, [](cairo_t* cr, Box a) { word("morvane", 9, cr, a); }},
      {139, 169, 202, 185, {10, 63, 60}, [](cairo_t* cr, Box a) { word("1997", 3, cr, a); }},
  }};
  constexpr int labelInk = 240, labelOutline = 241;

  ArchiveSlot out = emptySlot(12);
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& piece = pieces[k];
    const int base = 16 + 32 * int(k);
    const Box area = cells(piece.firstCol, piece.firstRow, piece.lastCol, piece.lastRow, 1);
    Coverage panel(pictureWidth, screenRows);
    roundedRectangle(panel.cr(), area, std::min(6.0, area.height() / 4));
    cairo_fill(panel.cr());
    Coverage label(pictureWidth, screenRows);
    piece.label(label.cr(), area);
    const Mask inside = inked(panel.values());
    const Mask ink = inked(label.values());
    const Mask rim = grow(ink, pictureWidth, screenRows, 1);
    const int rows = piece.lastRow - piece.firstRow + 1;
    for (int y = piece.firstRow; y <= piece.lastRow; ++y) {
      for (int x = piece.firstCol; x <= piece.lastCol; ++x) {
        const size_t i = size_t(y * pictureWidth + x);
        if (!inside[i]) continue;
        // A bevel: light along the top and left edges, dark along the others.
        const bool edge = nearEdge(inside, pictureWidth, screenRows, x, y, 2);
        const bool lit = edge && !nearEdge(inside, pictureWidth, screenRows, x + 2, y + 2, 2);
        int index = base + (y - piece.firstRow) * 28 / rows;
        if (edge) index = lit ? base + 29 : base + 31;
        if (rim[i]) index = labelOutline;
        if (ink[i]) index = labelInk;
        out.picture[i] = uint8_t(index);
      }
    }
    setRamp(out.palette, base, base + 28, mix({0, 0, 0}, piece.colour, 0.75),
            mix({0, 0, 0}, piece.colour, 0.3));
    setEntry(out.palette, base + 29, mix(piece.colour, {63, 63, 63}, 0.5));
    setEntry(out.palette, base + 31, mix({0, 0, 0}, piece.colour, 0.15));
  }
  setEntry(out.palette, labelInk, {63, 63, 63});
  setEntry(out.palette, labelOutline, {2, 2, 4});
  return out;
}

}  // namespace pictures
