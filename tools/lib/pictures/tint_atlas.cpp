// Slot 8, the sixteen-colour picture behind the tinting box, and slot 11, the atlas whose
// overlay piece is shown under slot 8's colours.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/slots.h"

namespace pictures {

namespace {

// Slot 8's sixteen colours: the tinting box adds 16 to every index it covers and shows entries
// 16..31 as a tinted copy of these, and slot 11's overlay piece is shown with them too.
// 0 black (outlines), 1..10 a dusk sky from indigo to amber, 11 silhouettes and shadow,
// 12..14 gold type from light to deep, 15 white.
void setSixteenColours(Palette& palette) {
  setEntry(palette, 0, {0, 0, 0});
  setRamp(palette, 1, 5, {3, 2, 14}, {26, 8, 34});
  setRamp(palette, 6, 10, {40, 12, 36}, {63, 42, 20});
  setEntry(palette, 11, {6, 1, 12});
  setEntry(palette, 12, {63, 60, 36});
  setEntry(palette, 13, {63, 44, 12});
  setEntry(palette, 14, {52, 20, 4});
  setEntry(palette, 15, {63, 63, 63});
}

// The 4x4 ordered-dither threshold: in sixteen colours a smooth sky is two neighbouring bands
// interleaved in a fixed pattern, as paint programs of the time did it.
double bayer(int x, int y) {
  static const int matrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  return (matrix[y & 3][x & 3] + 0.5) / 16;
}

// A sky shade 0..1 as one of entries 1..10.
uint8_t skyIndex(double shade, int x, int y) {
  const double level = std::clamp(shade, 0.0, 1.0) * 9;
  return uint8_t(1 + std::min(9, int(level + bayer(x, y))));
}

// The gold ink of type whose ink spans rows top..bottom.
uint8_t goldIndex(int y, double top, double bottom) {
  const double t = (y - top) / std::max(1.0, bottom - top);
  return uint8_t(t < 0.4 ? 12 : t < 0.7 ? 13 : 14);
}

}  // namespace

// Slot 8, in indices 0..15 only: a dusk sky over hills, the logo in gold with a black rim and a
// shadow, and a few stars.
ArchiveSlot drawTintBackground() {
  Coverage logo(pictureWidth, screenRows);
  fitText(logo.cr(), "morvane", {20, 54, 300, 112});
  Coverage hills(pictureWidth, screenRows);
  cairo_move_to(hills.cr(), 0, 200);
  for (int x = 0; x <= 320; x += 4) {
    cairo_line_to(hills.cr(), x, 160 - 14 * std::sin(x / 41.0) - 9 * std::sin(x / 17.0 + 1));
  }
  cairo_line_to(hills.cr(), 320, 200);
  cairo_close_path(hills.cr());
  cairo_fill(hills.cr());
  const Mask ink = inked(logo.values());
  const Mask rim = grow(ink, pictureWidth, screenRows, 2);
  const Mask land = inked(hills.values());

  ArchiveSlot out = emptySlot(8);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      uint8_t index = skyIndex(y / 165.0, x, y);
      if (land[i]) index = 11;
      if (x >= 4 && y >= 4 && rim[size_t((y - 4) * pictureWidth + x - 4)]) index = 11;
      if (rim[i]) index = 0;
      if (ink[i]) index = goldIndex(y, 54, 112);
      out.picture[i] = index;
    }
  }
  // Stars: fixed places in the upper sky, away from the logo.
  const int stars[][2] = {{22, 14}, {61, 31}, {97, 9},  {140, 24}, {188, 12}, {231, 35},
                          {266, 8}, {301, 27}, {12, 42}, {170, 40}, {284, 46}, {120, 44}};
  for (const auto& s : stars) {
    const size_t i = size_t(s[1] * pictureWidth + s[0]);
    if (!rim[i]) out.picture[i] = 15;
  }
  setSixteenColours(out.palette);
  return out;
}

// Slot 11, an atlas used by three parts:
// - rows 0..36: the closing logo, shown alone on black at the very end;
// - rows 45..76 and 82..121: two bands revealed from column 0 in steps of the widths below, so
//   the text is one syllable per step, each ending just before its step's width;
// - columns 243..319 rows 35..116: a block shown lower down after the bands;
// - columns 5..267 rows 124..196: the overlay piece of the tinting box, shown under slot 8's
//   palette with 0 transparent, so it uses only indices 0..15 and the palette starts with slot
//   8's sixteen colours.
// Entries 32..47 and 48..63 are the ramps of the two bands, 64..79 the logo's, 80..95 the
// block's.
namespace {

struct Syllable {
  const char* text;
  bool joinsPrevious;  // the rest of the word before it: no word space, may widen a little
};

struct RevealBand {
  int firstRow, rows;
  std::vector<int> widths;
  std::vector<Syllable> syllables;
  double baseline;
  int rampFirst;
};

// Narrow, tall letters: the steps are a few columns wide but the bands 32 and 40 rows high.
constexpr double bandFontSize = 13;

const std::array<RevealBand, 2> revealBands{{
    {45, 32, {26, 60, 77, 100, 123, 141, 174, 193, 206, 217, 226},
     {{"the", false}, {"show", false}, {"is", false}, {"o", false}, {"ver", true},
      {"so", false}, {"long", false}, {"all", false}, {"!", false}, {"!", false}, {"!", false}},
     66, 32},
    {82, 40, {27, 52, 70, 84, 95, 117, 154, 176, 192, 206},
     {{"see", false}, {"you", false}, {"at", false}, {"th", false}, {"e", true},
      {"big", false}, {"party", false}, {"so", false}, {"on", true}, {"!", false}},
     109, 48},
}};

// Coverage as a ramp index within a rectangle of the atlas.
void rampInto(ArchiveSlot& out, const std::vector<uint8_t>& coverage, int firstCol, int firstRow,
              int lastCol, int lastRow, int rampFirst) {
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = firstCol; x <= lastCol; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      out.picture[i] = coverageIndex(coverage[i], rampFirst);
    }
  }
}

}  // namespace

ArchiveSlot drawAtlas() {
  ArchiveSlot out = emptySlot(11);

  Coverage text(pictureWidth, screenRows, plainFont);
  for (const RevealBand& band : revealBands) {
    // A step shows columns 0..width - 1; each syllable's ink ends just before that last column,
    // which stays blank, so no step cuts a letter. Words begin after a three-column space.
    const double stretch = band.rows * 0.65 / bandFontSize;
    int start = 0;
    for (size_t k = 0; k < band.widths.size(); ++k) {
      const Syllable& syllable = band.syllables[k];
      setTextEndingAt(text.cr(), syllable.text, bandFontSize, stretch, band.baseline,
                      start + (syllable.joinsPrevious ? 0.5 : 3.0), band.widths[k] - 1,
                      syllable.joinsPrevious ? 1.3 : 1.0);
      start = band.widths[k];
    }
  }
  const std::vector<uint8_t> bandCoverage = text.values();
  for (const RevealBand& band : revealBands) {
    rampInto(out, bandCoverage, 0, band.firstRow, band.widths.back() - 1,
             band.firstRow + band.rows - 1, band.rampFirst);
  }

  // The closing logo: the name between two fine rules that fade towards the screen's edges.
  Coverage logo(pictureWidth, screenRows);
  fitText(logo.cr(), "morvane", cells(60, 0, 259, 36, 3));
  for (int side = 0; side < 2; ++side) {
    for (int k = 0; k < 12; ++k) {
      const double x = side == 0 ? 50 - k * 4.2 : 266 + k * 4.2;
      cairo_set_source_rgba(logo.cr(), 0, 0, 0, 1 - k / 13.0);
      cairo_rectangle(logo.cr(), x, 17, 3.2, 3);
      cairo_fill(logo.cr());
    }
  }
  rampInto(out, logo.values(), 0, 0, 319, 36, 64);

  // The block: the show's emblem, a star in a ring.
  Coverage block(pictureWidth, screenRows);
  cairo_t* cr = block.cr();
  cairo_arc(cr, 281, 75.5, 34, 0, 2 * pi);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  star(cr, 281, 75.5, 28, 8, 4);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  star(cr, 281, 75.5, 18, 5, 4);
  cairo_fill(cr);
  rampInto(out, block.values(), 243, 35, 319, 116, 80);

  // The overlay piece: a framed window on the dusk sky with the maker's name in gold.
  Coverage panel(pictureWidth, screenRows);
  roundedRectangle(panel.cr(), cells(5, 124, 267, 196, 2), 10);
  cairo_fill(panel.cr());
  Coverage words(pictureWidth, screenRows);
  fitText(words.cr(), "VANTOREL", cells(5, 124, 267, 196, 16));
  const Mask inside = inked(panel.values());
  const Mask ink = inked(words.values());
  const Mask rim = grow(ink, pictureWidth, screenRows, 2);
  for (int y = 124; y <= 196; ++y) {
    for (int x = 5; x <= 267; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      if (!inside[i]) continue;
      const bool border = nearEdge(inside, pictureWidth, screenRows, x, y, 2);
      uint8_t index = border ? 15 : skyIndex((y - 124) / 72.0, x, y);
      if (!border && x >= 8 && y >= 127 && rim[size_t((y - 3) * pictureWidth + x - 3)]) {
        index = 11;
      }
      if (rim[i]) index = 0;
      if (ink[i]) index = goldIndex(y, 140, 180);
      out.picture[i] = index;
    }
  }

  setSixteenColours(out.palette);
  setCoverageRamp(out.palette, 32, {63, 56, 36});
  setCoverageRamp(out.palette, 48, {40, 54, 63});
  setCoverageRamp(out.palette, 64, {63, 50, 63});
  setCoverageRamp(out.palette, 80, {63, 48, 20});
  return out;
}

}  // namespace pictures
