// Slot 8, the sixteen-colour picture behind the tinting box, and slot 11, the atlas whose
// overlay piece is shown under slot 8's colours.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "tools/lib/pictures/canvas.h"
#include "tools/lib/pictures/chrome.h"
#include "tools/lib/pictures/fields.h"
#include "tools/lib/pictures/quantize.h"
#include "tools/lib/pictures/slots.h"
#include "tools/lib/pictures/square_units.h"

namespace pictures {

namespace {

// Slot 8's sixteen colours: the tinting box adds 16 to every index it covers and shows entries
// 16..31 as a tinted copy of these, and slot 11's overlay piece is shown with them too.
// 0 black (outlines), 1..10 a dusk sky from indigo through magenta to a pale rose glow, 11
// silhouettes and shadow, 12..14 champagne gold type from light to deep, 15 white.
// The part ends on a fade that lowers every component by one a step, so a colour whose red
// leads its green and blue by much turns pure red on the way to black; the tinted copies add
// half of 63 to red and blue alike, so there it is red against blue that counts. Each colour
// here keeps its red close enough to its green or blue, and its tinted copy's red close enough
// to its blue, that neither fade shows a saturated red.
void setSixteenColours(Palette& palette) {
  setEntry(palette, 0, {0, 0, 0});
  setRamp(palette, 1, 5, {3, 2, 14}, {26, 8, 34});
  setRamp(palette, 6, 10, {40, 12, 40}, {60, 49, 50});
  setEntry(palette, 11, {6, 1, 12});
  setEntry(palette, 12, {63, 60, 46});
  setEntry(palette, 13, {58, 51, 41});
  setEntry(palette, 14, {38, 29, 22});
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

// Slot 8, in indices 0..15 only: a dusk sky over low hills, the logo in gold with a black rim
// and a shadow, and a few stars. The tinting box lays slot 11's overlay plate over rows 0..72
// for a while, so the logo sits below it.
ArchiveSlot drawTintBackground() {
  Coverage logo(pictureWidth, screenRows);
  fitScreenText(logo.cr(), "morvane", {18, 84, 302, 140});
  Coverage hills(pictureWidth, screenRows);
  cairo_move_to(hills.cr(), 0, 200);
  for (int x = 0; x <= 320; x += 4) {
    cairo_line_to(hills.cr(), x, 174 - 8 * std::sin(x / 41.0) - 6 * std::sin(x / 17.0 + 1));
  }
  cairo_line_to(hills.cr(), 320, 200);
  cairo_close_path(hills.cr());
  cairo_fill(hills.cr());
  const Mask ink = inked(logo.values());
  const Mask rim = grow(ink, pictureWidth, screenRows, 2);
  const Mask land = inked(hills.values());
  int inkTop = screenRows, inkBottom = 0;
  for (size_t i = 0; i < ink.size(); ++i) {
    if (!ink[i]) continue;
    inkTop = std::min(inkTop, int(i) / pictureWidth);
    inkBottom = std::max(inkBottom, int(i) / pictureWidth);
  }

  ArchiveSlot out = emptySlot(8);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      uint8_t index = skyIndex(y / 180.0, x, y);
      if (land[i]) index = 11;
      if (x >= 4 && y >= 4 && rim[size_t((y - 4) * pictureWidth + x - 4)]) index = 11;
      if (rim[i]) index = 0;
      if (ink[i]) index = goldIndex(y, inkTop, inkBottom);
      out.picture[i] = index;
    }
  }
  // Stars: fixed places in the upper sky, away from the logo.
  const int stars[][2] = {{22, 14}, {61, 31},  {97, 9},   {140, 24}, {188, 12}, {231, 35}, {266, 8}, {301, 27},
                          {12, 42}, {170, 40}, {284, 46}, {120, 44}, {276, 62}, {306, 70}, {40, 60}, {210, 58}};
  for (const auto& s : stars) {
    const size_t i = size_t(s[1] * pictureWidth + s[0]);
    if (!rim[i]) out.picture[i] = 15;
  }
  setSixteenColours(out.palette);
  return out;
}

// Slot 11, an atlas used by three parts:
// - rows 0..36: the closing logo, shown alone on black at the very end, in the title's style;
// - rows 45..76 and 82..121: two bands revealed from column 0 in steps of the widths below,
//   lit strips with tall condensed type cut into them, set so that each step uncovers one word
//   or one mark;
// - columns 243..319 rows 35..116: the show's emblem, shown lower down after the bands;
// - columns 5..267 rows 124..196: the overlay plate of the tinting box, shown under slot 8's
//   palette with 0 transparent, so it uses only indices 0..15 and the palette starts with slot
//   8's sixteen colours.
// Everything but the plate is painted in full colour on black and quantized into 16..255;
// where nothing is drawn the atlas is 0, which every part shows as black.
namespace {

// The closing strip is rows 0..36; its last two rows are left black.
constexpr int closingLastRow = 34;

// What one reveal step uncovers: a word, or a mark that follows the word before it.
struct Step {
  const char* text;
  bool newWord;
};

struct RevealBand {
  int firstRow, lastRow;
  std::vector<int> widths;
  std::vector<Step> steps;
  double capHeight;  // rows
  double condense;   // horizontal scale of the type against its own proportions
  Rgb light;         // the colour the strip glows in
};

// The widths are where the band part stops; the words were chosen so that each fits its step
// at nearly the same condensing, which keeps the letters alike and the word spaces even.
const std::array<RevealBand, 2> revealBands{{
    {45,
     76,
     {26, 60, 77, 100, 123, 141, 174, 193, 206, 217, 226},
     {{"the", true},
      {"party", true},
      {"is", true},
      {"on", true},
      {"go", true},
      {"on", true},
      {"and", true},
      {"on", true},
      {"!", false},
      {"!", false},
      {"!", false}},
     19.5,
     0.56,
     {1.0, 0.58, 0.84}},
    {82,
     121,
     {27, 52, 70, 84, 95, 117, 154, 176, 192, 206},
     {{"now", true},
      {"we", true},
      {"go", true},
      {"!", false},
      {"!", false},
      {"for", true},
      {"more", true},
      {"fun", true},
      {"!", false},
      {"!", false}},
     25,
     0.43,
     {0.55, 0.9, 1.0}},
}};

constexpr const char* bandFont = "Nimbus Sans Narrow";
constexpr double wordSpace = 4.5, markSpace = 2.5;
// Where a step's outline ends, left of its width: the last column a step shows stays blank.
constexpr double stepInkEnd = 1.6;
// The condensed type is made heavier by an outline stroked in its ink.
constexpr double embolden = 1.4;
// The strips: how far the plate's right end stays left of the last step's width, and the
// radius of its corners.
constexpr double stripEndGap = 0.5, stripRadius = 6;
constexpr Rgb wordInk{0.09, 0.03, 0.2};
constexpr int inkThreshold = 40;  // coverage below this is left black, so no faint edge
                                  // reaches a column that a step does not show yet

// Adds the band's type to the path, one step at a time, the ink of each step ending just
// before its width. A word keeps close to the band's condensing; what its step leaves over or
// lacks goes first into its letter spacing and only then into the space before it.
void bandPath(cairo_t* cr, const RevealBand& band) {
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, "H", &ink);
  const double size = 100 * band.capHeight / -ink.y_bearing;
  cairo_set_font_size(cr, size);
  // Ascenders and descenders of the whole band centred on its rows.
  cairo_text_extents(cr, "thdpgy", &ink);
  const double rows = band.lastRow + 1 - band.firstRow;
  const double baseline = band.firstRow + (rows - ink.height) / 2 - ink.y_bearing;
  double start = 0;
  for (size_t k = 0; k < band.steps.size(); ++k) {
    const Step& step = band.steps[k];
    const std::string text = step.text;
    cairo_text_extents(cr, text.c_str(), &ink);
    const double right = band.widths[k] - stepInkEnd - embolden / 2;
    const double lead = k == 0 ? 0 : step.newWord ? wordSpace : markSpace;
    const double room = right - start - lead;
    // Marks are set a little heavier than the letters' stems, so they hold their own.
    const double scale = step.newWord ? std::clamp(room / ink.width, band.condense * 0.9, band.condense * 1.1)
                                      : band.condense * 1.5;
    const int gaps = int(text.size()) - 1;
    const double tracking = gaps > 0 ? std::clamp((room - ink.width * scale) / gaps, -0.5, 1.2) : 0;
    double pen = right - ink.width * scale - tracking * gaps - ink.x_bearing * scale;
    for (char c : text) {
      const char glyph[2] = {c, 0};
      cairo_text_extents_t one;
      cairo_text_extents(cr, glyph, &one);
      cairo_save(cr);
      cairo_translate(cr, pen, baseline);
      cairo_scale(cr, scale, 1);
      cairo_move_to(cr, 0, 0);
      cairo_text_path(cr, glyph);
      cairo_restore(cr);
      pen += one.x_advance * scale + tracking;
    }
    start = band.widths[k];
  }
}

// Each band is a lit strip: a plate glowing in the band's colour, bright along its top edge and
// deepening toward its foot, as long as the band's last step, with rounded ends. The words are
// cut into it in deep violet ink with a fine light lip along their lower edges, so from across
// a room every step lights a piece of the strip and the words read dark on light.
// The strip's outline is not smoothed, so its pixels are plate or black and only the words'
// edges blend.
void paintStrip(cairo_t* cr, const RevealBand& band) {
  const double top = band.firstRow, bottom = band.lastRow + 1;
  const double right = band.widths.back() - stripEndGap;
  const Rgb light = band.light;
  cairo_pattern_t* plate = cairo_pattern_create_linear(0, top, 0, bottom);
  const Rgb glare = mix(light, {1, 1, 1}, 0.75), deep = {light.r * 0.55, light.g * 0.55, light.b * 0.62};
  cairo_pattern_add_color_stop_rgb(plate, 0.0, glare.r, glare.g, glare.b);
  cairo_pattern_add_color_stop_rgb(plate, 0.12, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(plate, 0.55, light.r * 0.9, light.g * 0.9, light.b * 0.92);
  cairo_pattern_add_color_stop_rgb(plate, 1.0, deep.r, deep.g, deep.b);
  cairo_set_source(cr, plate);
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  roundedRectangle(cr, {0, top, right, bottom}, stripRadius);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(plate);
}

void paintBands(Painting& painting, Coverage& coverage) {
  painting.useFont(bandFont);
  coverage.useFont(bandFont);
  cairo_t* cr = painting.cr();
  for (const RevealBand& band : revealBands) {
    paintStrip(cr, band);
    paintStrip(coverage.cr(), band);
    // The lip: the words once more, a pixel lower, in the plate's glare.
    cairo_save(cr);
    cairo_translate(cr, 0, 1);
    bandPath(cr, band);
    cairo_restore(cr);
    const Rgb lip = mix(band.light, {1, 1, 1}, 0.6);
    cairo_set_source_rgb(cr, lip.r, lip.g, lip.b);
    cairo_fill(cr);
    bandPath(cr, band);
    cairo_set_source_rgb(cr, wordInk.r, wordInk.g, wordInk.b);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, embolden);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
  }
}

// The closing logo in the title's style: the name in chrome over a violet haze, a thin streak
// of light along the horizon across the whole width, stars and a glint. The haze fades to black
// at its top and bottom rows, so the strip sits seamlessly on the black screen. Rows 35 and 36
// stay black: the emblem's block begins at row 35.
void paintClosingLogo(Painting& painting) {
  constexpr int lastRow = closingLastRow;
  cairo_t* cr = painting.cr();
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, pictureWidth, lastRow + 1);
  cairo_clip(cr);
  for (int y = 0; y <= lastRow; ++y) {
    const double fade = std::pow(std::sin(pi * (y + 0.5) / (lastRow + 1)), 2);
    cairo_pattern_t* haze = cairo_pattern_create_linear(0, 0, pictureWidth, 0);
    cairo_pattern_add_color_stop_rgba(haze, 0, 0.43, 0.16, 0.67, 0.12 * fade);
    cairo_pattern_add_color_stop_rgba(haze, 0.5, 0.43, 0.16, 0.67, 0.55 * fade);
    cairo_pattern_add_color_stop_rgba(haze, 1, 0.43, 0.16, 0.67, 0.12 * fade);
    cairo_set_source(cr, haze);
    cairo_rectangle(cr, 0, y, pictureWidth, 1);
    cairo_fill(cr);
    cairo_pattern_destroy(haze);
  }
  starField(cr, 0x0c105eu, 26, {0, 5, 320, 30});
  cairo_pattern_t* streak = cairo_pattern_create_linear(0, 0, pictureWidth, 0);
  cairo_pattern_add_color_stop_rgba(streak, 0, 1, 0.5, 0.9, 0.25);
  cairo_pattern_add_color_stop_rgba(streak, 0.5, 1, 0.85, 1, 0.95);
  cairo_pattern_add_color_stop_rgba(streak, 1, 1, 0.5, 0.9, 0.25);
  cairo_set_source(cr, streak);
  cairo_rectangle(cr, 0, 17.5, pictureWidth, 1.5);
  cairo_fill(cr);
  cairo_pattern_destroy(streak);
  chromeText(cr, "morvane", {62, 2, 258, 30}, rgb8(255, 120, 200));
  glow(cr, 236, 9, 10, rgb8(255, 255, 255), 0.85);
  cairo_restore(cr);
}

// The emblem, round on screen: a chrome ring with a four-pointed star, its inner star shaded.
void paintEmblem(Painting& painting, Coverage& coverage) {
  constexpr double x = 281, row = 75.5, radius = 33;
  for (cairo_t* cr : {painting.cr(), coverage.cr()}) {
    SquareUnits square(cr);
    const double y = squareY(row);
    cairo_pattern_t* body = chromeGradient(y - radius, y + radius, rgb8(255, 170, 60));
    cairo_set_source(cr, body);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, radius, 0, 2 * pi);
    cairo_new_sub_path(cr);
    cairo_arc_negative(cr, x, y, radius - 5, 2 * pi, 0);
    star(cr, x, y, radius - 7, 8, 4);
    cairo_fill(cr);
    cairo_pattern_destroy(body);
  }
  cairo_t* cr = painting.cr();
  {
    SquareUnits square(cr);
    cairo_set_source_rgba(cr, 0.1, 0.02, 0.2, 0.45);
    star(cr, x, squareY(row), radius * 0.5, 4.5, 4);
    cairo_fill(cr);
  }
  glow(cr, x - 8, row - 9, 9, rgb8(255, 255, 255), 0.8);
}

// The overlay plate: a framed window on the dusk sky with the maker's name in gold, in slot 8's
// sixteen colours.
void drawOverlayPlate(ArchiveSlot& out) {
  Coverage panel(pictureWidth, screenRows);
  roundedRectangle(panel.cr(), cells(5, 124, 267, 196, 2), 10);
  cairo_fill(panel.cr());
  Coverage words(pictureWidth, screenRows);
  fitScreenText(words.cr(), "VANTOREL", cells(5, 124, 267, 196, 16));
  const Mask inside = inked(panel.values());
  const Mask ink = inked(words.values());
  const Mask rim = grow(ink, pictureWidth, screenRows, 2);
  for (int y = 124; y <= 196; ++y) {
    for (int x = 5; x <= 267; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      if (!inside[i]) {
        out.picture[i] = 0;
        continue;
      }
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
}

}  // namespace

ArchiveSlot drawAtlas() {
  Painting painting(pictureWidth, screenRows);
  cairo_set_source_rgb(painting.cr(), 0, 0, 0);
  cairo_paint(painting.cr());
  Coverage drawn(pictureWidth, screenRows);
  paintBands(painting, drawn);
  paintClosingLogo(painting);
  paintEmblem(painting, drawn);

  ArchiveSlot out = emptySlot(11);
  quantizeInto(out, painting.rgba(), pictureWidth, screenRows, entryRange(16, 255), 0.3f);
  // Black where nothing is drawn: outside the closing strip only what the bands and the emblem
  // cover keeps a colour.
  const std::vector<uint8_t> cover = drawn.values();
  for (int y = closingLastRow + 1; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      if (cover[i] < inkThreshold) out.picture[i] = 0;
    }
  }
  drawOverlayPlate(out);
  setSixteenColours(out.palette);
  return out;
}

}  // namespace pictures
