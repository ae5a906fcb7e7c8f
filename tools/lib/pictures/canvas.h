// Drawing toolkit shared by the slot recipes: palettes in 6-bit DAC components, Cairo surfaces
// that read back as coverage (A8) or as full colour (RGB24), and type set in a checked font.
#pragma once

#include <cairo.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/lib/archive_writer.h"

namespace pictures {

constexpr int pictureWidth = 320;
constexpr int screenRows = 200;
constexpr double pi = 3.14159265358979323846;

// The display face of the whole show (fonts-urw-base35) and the plain face for small, narrow
// text (fonts-dejavu-core).
constexpr const char* displayFont = "URW Gothic";
constexpr const char* plainFont = "DejaVu Sans";

using Palette = std::array<uint8_t, archivePaletteBytes>;

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t);
void setEntry(Palette& palette, int index, Rgb c);
// Entries first..last run evenly from one colour to the other.
void setRamp(Palette& palette, int first, int last, Rgb from, Rgb to);
// Sixteen coverage levels: 0 stays index 0, levels 1..15 pick first + 1 .. first + 15.
uint8_t coverageIndex(uint8_t coverage, int first);
// Entries first..first + 15 from black to ink, for coverageIndex.
void setCoverageRamp(Palette& palette, int first, Rgb ink);

// A rectangle in drawing coordinates; pixel (x, y) covers [x, x + 1) x [y, y + 1).
struct Box {
  double left, top, right, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

// The box over columns firstCol..lastCol and rows firstRow..lastRow, shrunk by margin.
Box cells(int firstCol, int firstRow, int lastCol, int lastRow, double margin = 0);

// A Cairo surface with text options fixed (grey antialiasing, no hinting, so outlines scale
// exactly) and a bold face of the given family, checked to be the one really used: the toy font
// API falls back silently to any font, which would change every picture.
class Surface {
 public:
  Surface(cairo_format_t format, int width, int rows, const char* family);
  ~Surface();
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;

  cairo_t* cr() const { return cr_; }
  int width() const { return width_; }
  int rows() const { return rows_; }
  // Switches to another checked family.
  void useFont(const char* family);

 protected:
  // Rows top to bottom, bytesPerPixel each, without the surface's row padding.
  std::vector<uint8_t> bytes(int bytesPerPixel) const;

 private:
  int width_;
  int rows_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Coverage 0 (untouched) to 255 (fully covered) per pixel.
class Coverage : public Surface {
 public:
  Coverage(int width, int rows, const char* family = displayFont) : Surface(CAIRO_FORMAT_A8, width, rows, family) {}
  std::vector<uint8_t> values() const { return bytes(1); }
};

// Full colour, read back as red, green, blue, alpha bytes per pixel (alpha always 255).
class Painting : public Surface {
 public:
  Painting(int width, int rows, const char* family = displayFont) : Surface(CAIRO_FORMAT_RGB24, width, rows, family) {}
  std::vector<uint8_t> rgba() const;
  // Sets every pixel to colour(x, y), components 0..1; for skies, floors and shaded spheres,
  // before Cairo draws shapes and type over them.
  void paintPixels(const std::function<Rgb(int x, int y)>& colour);
};

enum class Align { left, centre, right };

// Adds the outline of text to the path so that its ink fills box: as tall as the box unless the
// width forbids it, in which case the text shrinks or, with squeeze, only narrows.
void textPath(cairo_t* cr, const std::string& text, Box box, Align align = Align::centre, bool squeeze = false);
void fitText(cairo_t* cr, const std::string& text, Box box, Align align = Align::centre, bool squeeze = false);
// Sets text at a given size and baseline, stretched vertically by stretch, with its ink ending
// at inkRight and starting no further left than inkLeft: narrowed when it is too wide, widened
// up to widen times when it is too narrow. Used where text must end at exact columns.
void setTextEndingAt(cairo_t* cr, const std::string& text, double size, double stretch, double baseline, double inkLeft,
                     double inkRight, double widen);
// Centres one line of text on the picture's middle column at a given size and baseline.
void setCentredLine(cairo_t* cr, const std::string& text, double size, double baseline);

void roundedRectangle(cairo_t* cr, Box box, double radius);
void star(cairo_t* cr, double centreX, double centreY, double outer, double inner, int points = 5);

ArchiveSlot emptySlot(int slot);

}  // namespace pictures
