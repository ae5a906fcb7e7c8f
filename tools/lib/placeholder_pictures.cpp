// Placeholder pictures of vt.dat. Shapes and text are drawn with Cairo into 8-bit coverage
// masks whose values map straight to palette indices: flat pictures take coverage of one half or
// more as ink, pictures on a black background use sixteen coverage levels as a ramp from black
// to the ink colour, and height fields are drawn shapes softened into smooth slopes.
#include "tools/lib/placeholder_pictures.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

constexpr int pictureWidth = 320;
constexpr int screenRows = 200;
constexpr double pi = 3.14159265358979323846;
constexpr const char* fontFamily = "DejaVu Sans";

using Palette = std::array<uint8_t, archivePaletteBytes>;

// ---- Palette -------------------------------------------------------------------------------

struct Rgb {
  double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void setEntry(Palette& palette, int index, Rgb c) {
  auto component = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 63.0))); };
  palette[size_t(3 * index)] = component(c.r);
  palette[size_t(3 * index + 1)] = component(c.g);
  palette[size_t(3 * index + 2)] = component(c.b);
}

// Entries first..last run evenly from one colour to the other.
void setRamp(Palette& palette, int first, int last, Rgb from, Rgb to) {
  for (int i = first; i <= last; ++i) {
    setEntry(palette, i, mix(from, to, double(i - first) / double(std::max(1, last - first))));
  }
}

// ---- Drawing surfaces ----------------------------------------------------------------------

// A rectangle in drawing coordinates; pixel (x, y) covers [x, x + 1) x [y, y + 1).
struct Box {
  double left, top, right, bottom;
  double width() const { return right - left; }
  double height() const { return bottom - top; }
};

// The box over columns firstCol..lastCol and rows firstRow..lastRow, shrunk by margin.
Box cells(int firstCol, int firstRow, int lastCol, int lastRow, double margin = 0) {
  return {firstCol + margin, firstRow + margin, lastCol + 1 - margin, lastRow + 1 - margin};
}

// The toy font API falls back silently to whatever font it finds, which would change every
// picture; so the face really resolved is checked.
void requireFont(cairo_t* cr) {
  bool found = false;
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  if (cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (face != nullptr) {
      found = face->family_name != nullptr && std::string(face->family_name) == fontFamily;
      cairo_ft_scaled_font_unlock_face(scaled);
    }
  }
  if (!found) {
    throw std::runtime_error(std::string("font \"") + fontFamily +
                             "\" not found (Debian package fonts-dejavu-core)");
  }
}

// An 8-bit alpha surface: whatever is filled reads back as coverage 0 (untouched) to 255 (fully
// covered) per pixel. Text is set in bold "DejaVu Sans", unhinted, so its outlines scale exactly.
class Coverage {
 public:
  Coverage(int width, int rows)
      : width_(width),
        rows_(rows),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, width, rows)),
        cr_(cairo_create(surface_)) {
    if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
      throw std::runtime_error("cannot create a drawing surface");
    }
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr_, fontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    try {
      requireFont(cr_);
    } catch (...) {
      cairo_destroy(cr_);
      cairo_surface_destroy(surface_);
      throw;
    }
  }
  ~Coverage() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Coverage(const Coverage&) = delete;
  Coverage& operator=(const Coverage&) = delete;

  cairo_t* cr() const { return cr_; }

  // Coverage of every pixel, rows top to bottom, without the surface's row padding.
  std::vector<uint8_t> values() const {
    cairo_surface_flush(surface_);
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    std::vector<uint8_t> out(size_t(width_) * size_t(rows_));
    for (int y = 0; y < rows_; ++y) {
      std::copy(data + y * stride, data + y * stride + width_, out.begin() + y * width_);
    }
    return out;
  }

 private:
  int width_;
  int rows_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

enum class Align { left, centre, right };

// Adds the outline of text to the path so that its ink fills box: as tall as the box unless the
// width forbids it, in which case the text shrinks or, with squeeze, only narrows.
void textPath(cairo_t* cr, const std::string& text, Box box, Align align = Align::centre,
              bool squeeze = false) {
  cairo_set_font_size(cr, 100);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, text.c_str(), &ink);
  double scaleY = box.height() / ink.height;
  double scaleX = scaleY;
  if (ink.width * scaleX > box.width()) {
    scaleX = box.width() / ink.width;
    if (!squeeze) scaleY = scaleX;
  }
  const double inkWidth = ink.width * scaleX;
  const double left = align == Align::left    ? box.left
                      : align == Align::right ? box.right - inkWidth
                                              : box.left + (box.width() - inkWidth) / 2;
  const double top = box.top + (box.height() - ink.height * scaleY) / 2;
  cairo_save(cr);
  cairo_translate(cr, left - ink.x_bearing * scaleX, top - ink.y_bearing * scaleY);
  cairo_scale(cr, scaleX, scaleY);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, text.c_str());
  cairo_restore(cr);
}

void fitText(cairo_t* cr, const std::string& text, Box box, Align align = Align::centre,
             bool squeeze = false) {
  textPath(cr, text, box, align, squeeze);
  cairo_fill(cr);
}

// Sets text at a given size and baseline, stretched vertically by stretch, with its ink ending
// at inkRight and starting no further left than inkLeft: narrowed when it is too wide, widened
// up to widen times when it is too narrow. Used where text must end at exact columns.
void setTextEndingAt(cairo_t* cr, const std::string& text, double size, double stretch,
                     double baseline, double inkLeft, double inkRight, double widen) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, text.c_str(), &ink);
  const double scaleX = std::min(widen, (inkRight - inkLeft) / ink.width);
  cairo_save(cr);
  cairo_translate(cr, inkRight - (ink.x_bearing + ink.width) * scaleX, baseline);
  cairo_scale(cr, scaleX, stretch);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, text.c_str());
  cairo_restore(cr);
  cairo_fill(cr);
}

// Centres one line of text on the picture's middle column at a given size and baseline.
void setCentredLine(cairo_t* cr, const std::string& text, double size, double baseline) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, text.c_str(), &ink);
  cairo_move_to(cr, pictureWidth / 2.0 - ink.x_bearing - ink.width / 2, baseline);
  cairo_text_path(cr, text.c_str());
  cairo_fill(cr);
}

void roundedRectangle(cairo_t* cr, Box box, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, box.right - radius, box.top + radius, radius, -pi / 2, 0);
  cairo_arc(cr, box.right - radius, box.bottom - radius, radius, 0, pi / 2);
  cairo_arc(cr, box.left + radius, box.bottom - radius, radius, pi / 2, pi);
  cairo_arc(cr, box.left + radius, box.top + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void star(cairo_t* cr, double centreX, double centreY, double outer, double inner) {
  for (int k = 0; k < 10; ++k) {
    const double angle = -pi / 2 + k * pi / 5;
    const double radius = k % 2 == 0 ? outer : inner;
    cairo_line_to(cr, centreX + radius * std::cos(angle), centreY + radius * std::sin(angle));
  }
  cairo_close_path(cr);
}

// ---- Masks and fields ----------------------------------------------------------------------

using Mask = std::vector<bool>;

// Flat-colour pictures count a pixel as ink when it is at least half covered.
Mask inked(const std::vector<uint8_t>& coverage) {
  Mask mask(coverage.size());
  std::transform(coverage.begin(), coverage.end(), mask.begin(),
                 [](uint8_t c) { return c >= 128; });
  return mask;
}

// Every pixel within radius of ink: an outline around the ink once the ink is drawn over it.
Mask grow(const Mask& mask, int width, int rows, int radius) {
  Mask out(mask.size(), false);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!mask[size_t(y * width + x)]) continue;
      for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (dx * dx + dy * dy <= radius * radius && nx >= 0 && nx < width && ny >= 0 &&
              ny < rows) {
            out[size_t(ny * width + nx)] = true;
          }
        }
      }
    }
  }
  return out;
}

// A pixel of the mask within distance pixels of its edge along a row or column; outside the
// picture counts as outside the mask.
bool nearEdge(const Mask& mask, int width, int rows, int x, int y, int distance) {
  auto at = [&](int px, int py) {
    return px >= 0 && px < width && py >= 0 && py < rows && mask[size_t(py * width + px)];
  };
  return !at(x - distance, y) || !at(x + distance, y) || !at(x, y - distance) ||
         !at(x, y + distance);
}

// Sixteen coverage levels: level 0 leaves index 0 (background), levels 1..15 pick entries
// first + 1 .. first + 15 of a ramp from black to the ink colour.
uint8_t coverageIndex(uint8_t coverage, int first) {
  const int level = (coverage * 15 + 127) / 255;
  return level == 0 ? 0 : uint8_t(first + level);
}

void setCoverageRamp(Palette& palette, int first, Rgb ink) {
  setRamp(palette, first, first + 15, {0, 0, 0}, ink);
}

// Three passes of a box blur come close to a Gaussian: drawn edges become smooth slopes.
std::vector<double> soften(std::vector<double> field, int width, int rows, int radius) {
  std::vector<double> pass(field.size());
  const double weight = 1.0 / (2 * radius + 1);
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        double sum = 0;
        for (int d = -radius; d <= radius; ++d) {
          sum += field[size_t(y * width + std::clamp(x + d, 0, width - 1))];
        }
        pass[size_t(y * width + x)] = sum * weight;
      }
    }
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < width; ++x) {
        double sum = 0;
        for (int d = -radius; d <= radius; ++d) {
          sum += pass[size_t(std::clamp(y + d, 0, rows - 1) * width + x)];
        }
        field[size_t(y * width + x)] = sum * weight;
      }
    }
  }
  return field;
}

std::vector<double> coverageField(const Coverage& drawing) {
  const std::vector<uint8_t> coverage = drawing.values();
  std::vector<double> field(coverage.size());
  std::transform(coverage.begin(), coverage.end(), field.begin(),
                 [](uint8_t c) { return c / 255.0; });
  return field;
}

ArchiveSlot emptySlot(int slot) {
  ArchiveSlot out;
  out.picture.assign(archivePictureBytes(slot), 0);
  return out;
}

// ---- Posters: the full-screen pictures ------------------------------------------------------

// A poster is a background field under big flat text with an outline and a drop shadow. Its
// palette: entries 16..127 the background ramp, 160..223 the text's top-to-bottom gradient,
// 224 the shadow, 225 the outline; entry 0 is black and unused, so is everything else.
constexpr int posterBackFirst = 16;
constexpr int posterBackLast = 127;
constexpr int posterInkFirst = 160;
constexpr int posterInkLast = 223;
constexpr int posterShadow = 224;
constexpr int posterOutline = 225;

struct Poster {
  std::function<double(int x, int y)> field;  // background shade 0..1
  Rgb backDark, backMid, backLight;
  Rgb inkTop, inkBottom, shadow, outline;
  std::vector<std::pair<std::string, Box>> texts;
  int shadowOffset;
};

ArchiveSlot drawPoster(int slot, const Poster& poster) {
  Coverage drawing(pictureWidth, screenRows);
  for (const auto& [text, box] : poster.texts) fitText(drawing.cr(), text, box);
  const Mask ink = inked(drawing.values());
  const Mask rim = grow(ink, pictureWidth, screenRows, 2);

  ArchiveSlot out = emptySlot(slot);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      const double shade = std::clamp(poster.field(x, y), 0.0, 1.0);
      int index = posterBackFirst + int(std::lround(shade * (posterBackLast - posterBackFirst)));
      const int sx = x - poster.shadowOffset, sy = y - poster.shadowOffset;
      if (sx >= 0 && sy >= 0 && rim[size_t(sy * pictureWidth + sx)]) index = posterShadow;
      if (rim[i]) index = posterOutline;
      if (ink[i]) index = posterInkFirst + y * (posterInkLast - posterInkFirst) / (screenRows - 1);
      out.picture[i] = uint8_t(index);
    }
  }
  const int backMiddle = (posterBackFirst + posterBackLast) / 2;
  setRamp(out.palette, posterBackFirst, backMiddle, poster.backDark, poster.backMid);
  setRamp(out.palette, backMiddle, posterBackLast, poster.backMid, poster.backLight);
  setRamp(out.palette, posterInkFirst, posterInkLast, poster.inkTop, poster.inkBottom);
  setEntry(out.palette, posterShadow, poster.shadow);
  setEntry(out.palette, posterOutline, poster.outline);
  return out;
}

double distanceFromCentre(int x, int y) { return std::hypot(x - 159.5, y - 99.5); }

const Box posterNumber{20, 4, 300, 148};
const Box posterCaption{24, 155, 296, 191};

// Slot 0, the title, fading in at the start of the intro. The overlays of slot 16 glow in entry
// 1 over columns 0..146 rows 0..58 and columns 124..307 rows 142..199, so the title stays
// between them on a smooth dark gradient and leaves entry 1 alone (posters start at 16).
ArchiveSlot drawTitle() {
  return drawPoster(0, {[](int, int y) { return y / 199.0; },
                        {1, 1, 6},
                        {4, 2, 13},
                        {11, 3, 17},
                        {63, 58, 36},
                        {63, 24, 10},
                        {0, 0, 2},
                        {3, 0, 8},
                        {{"morvane", {14, 68, 306, 128}}},
                        3});
}

// Slot 2, shown at once on an intro cue.
ArchiveSlot drawFirstCue() {
  return drawPoster(2, {[](int x, int y) {
                          const double fade = std::min(1.0, distanceFromCentre(x, y) / 40);
                          const double angle = std::atan2(y - 99.5, x - 159.5);
                          return 0.5 + 0.5 * std::cos(12 * angle) * fade;
                        },
                        {24, 4, 2},
                        {56, 24, 0},
                        {63, 54, 20},
                        {63, 63, 63},
                        {30, 50, 63},
                        {10, 2, 0},
                        {4, 2, 10},
                        {{"2", posterNumber}, {"FIRST CUE", posterCaption}},
                        5});
}

// Slot 3, the last intro picture, held 9.5 s.
ArchiveSlot drawLastCue() {
  return drawPoster(3, {[](int x, int y) {
                          return 0.5 + 0.5 * std::cos(distanceFromCentre(x, y) / 9);
                        },
                        {0, 8, 16},
                        {4, 28, 40},
                        {30, 56, 63},
                        {63, 63, 40},
                        {63, 36, 10},
                        {0, 4, 10},
                        {2, 2, 8},
                        {{"3", posterNumber}, {"LAST CUE", posterCaption}},
                        5});
}

// Slot 4, held while the main song builds up; the whole screen flashes in its entry 138, which
// the poster itself never uses.
ArchiveSlot drawOpening() {
  ArchiveSlot out =
      drawPoster(4, {[](int x, int y) { return y / 199.0 + 0.06 * std::sin(x / 25.0); },
                     {8, 0, 20},
                     {50, 10, 24},
                     {63, 40, 8},
                     {63, 63, 63},
                     {50, 60, 63},
                     {12, 0, 20},
                     {6, 0, 12},
                     {{"4", posterNumber}, {"OPENING", posterCaption}},
                     5});
  setEntry(out.palette, 138, {63, 63, 56});
  return out;
}

// Slot 7, held five seconds and then dissolved to colour 0, which is black.
ArchiveSlot drawDissolvePicture() {
  return drawPoster(7, {[](int x, int y) {
                          return (std::sin(x / 23.0) + std::sin(y / 17.0) +
                                  std::sin((x + y) / 31.0) +
                                  std::sin(distanceFromCentre(x, y) / 15) + 4) /
                                 8;
                        },
                        {0, 16, 4},
                        {10, 40, 10},
                        {48, 63, 24},
                        {63, 63, 63},
                        {63, 40, 56},
                        {0, 8, 0},
                        {0, 6, 2},
                        {{"7", posterNumber}, {"DISSOLVE", posterCaption}},
                        5});
}

// ---- Slots whose every pixel or entry has a job ---------------------------------------------

// Slot 16: only its two overlay areas are laid over the title, transparently, while entry 1
// alone glows; so both words are drawn in entry 1 and everything else is 0.
ArchiveSlot drawOverlayWords() {
  Coverage drawing(pictureWidth, screenRows);
  fitText(drawing.cr(), "Vantorel", cells(0, 0, 146, 58, 6));
  fitText(drawing.cr(), "presents", cells(124, 142, 307, 199, 6));
  const Mask ink = inked(drawing.values());
  ArchiveSlot out = emptySlot(16);
  std::transform(ink.begin(), ink.end(), out.picture.begin(),
                 [](bool on) { return uint8_t(on ? 1 : 0); });
  setEntry(out.palette, 1, {44, 44, 44});
  return out;
}

// Slots 5 and 6 are never shown: every non-zero pixel inside the stamped rectangles becomes a
// silhouette in slot 5's entry 255 over the torus. One word or shape per rectangle, 0 elsewhere.
ArchiveSlot drawStampPicture(int slot, const std::function<void(cairo_t*)>& draw, Rgb stamp) {
  Coverage drawing(pictureWidth, screenRows);
  draw(drawing.cr());
  const Mask ink = inked(drawing.values());
  ArchiveSlot out = emptySlot(slot);
  std::transform(ink.begin(), ink.end(), out.picture.begin(),
                 [](bool on) { return uint8_t(on ? 255 : 0); });
  setRamp(out.palette, 0, 254, {0, 0, 0}, {40, 40, 40});
  setEntry(out.palette, 255, stamp);
  return out;
}

ArchiveSlot drawTorusStamps() {
  return drawStampPicture(
      5,
      [](cairo_t* cr) {
        fitText(cr, "VANTOREL", cells(0, 0, 165, 41, 3));
        fitText(cr, "PRESENTS", cells(0, 44, 202, 83, 3));
        star(cr, 66.5, 113, 25, 10);
        cairo_fill(cr);
        fitText(cr, "MORVANE", cells(0, 143, 319, 189, 3));
      },
      {63, 60, 36});
}

ArchiveSlot drawMoreTorusStamps() {
  return drawStampPicture(
      6,
      [](cairo_t* cr) {
        fitText(cr, "GLOW", cells(0, 0, 114, 25, 2));
        fitText(cr, "DOT TORUS", cells(0, 57, 214, 91, 3));
        cairo_save(cr);
        cairo_translate(cr, 60.5, 146.5);
        cairo_scale(cr, 54, 10);
        cairo_arc(cr, 0, 0, 1, 0, 2 * pi);
        cairo_restore(cr);
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
      },
      {20, 50, 63});
}

// Slot 8's sixteen colours: the tinting box adds 16 to every index it covers and shows entries
// 16..31 as a tinted copy of these, and slot 11's overlay piece is shown with them too.
// 0 black (outlines), 1..10 background bands, 11 shadow, 12..14 ink from top to bottom, 15 white.
void setSixteenColours(Palette& palette) {
  setEntry(palette, 0, {0, 0, 0});
  setRamp(palette, 1, 10, {2, 6, 14}, {12, 32, 46});
  setEntry(palette, 11, {1, 3, 8});
  setEntry(palette, 12, {63, 60, 30});
  setEntry(palette, 13, {63, 46, 14});
  setEntry(palette, 14, {58, 26, 6});
  setEntry(palette, 15, {63, 63, 63});
}

// Slot 8, the picture behind the tinting box, in indices 0..15 only.
ArchiveSlot drawTintBackground() {
  Coverage number(pictureWidth, screenRows);
  fitText(number.cr(), "8", {60, 4, 260, 148});
  Coverage caption(pictureWidth, screenRows);
  fitText(caption.cr(), "TINT BOX", posterCaption);
  const Mask digit = inked(number.values());
  const Mask words = inked(caption.values());
  Mask ink(digit.size());
  std::transform(digit.begin(), digit.end(), words.begin(), ink.begin(), std::logical_or<>());
  const Mask rim = grow(ink, pictureWidth, screenRows, 2);

  ArchiveSlot out = emptySlot(8);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      const double shade = (x + 1.6 * y) / (319 + 1.6 * 199);
      int index = 1 + std::min(9, int(shade * 10));
      if (x >= 5 && y >= 5 && rim[size_t((y - 5) * pictureWidth + x - 5)]) index = 11;
      if (rim[i]) index = 0;
      if (digit[i]) index = y < 53 ? 12 : y < 102 ? 13 : 14;
      if (words[i]) index = 15;
      out.picture[i] = uint8_t(index);
    }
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
// Entries 32..47 and 48..63 are the ramps of the two bands, 64..79 the logo's, 80..95 the block's.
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

ArchiveSlot drawAtlas() {
  ArchiveSlot out = emptySlot(11);

  Coverage text(pictureWidth, screenRows);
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
    for (int y = band.firstRow; y < band.firstRow + band.rows; ++y) {
      for (int x = 0; x < band.widths.back(); ++x) {
        const size_t i = size_t(y * pictureWidth + x);
        out.picture[i] = coverageIndex(bandCoverage[i], band.rampFirst);
      }
    }
  }

  Coverage logo(pictureWidth, screenRows);
  fitText(logo.cr(), "morvane", cells(0, 0, 319, 36, 4));
  cairo_rectangle(logo.cr(), 4, 16, 30, 4);
  cairo_rectangle(logo.cr(), 286, 16, 30, 4);
  cairo_fill(logo.cr());
  const std::vector<uint8_t> logoCoverage = logo.values();
  for (size_t i = 0; i < size_t(37 * pictureWidth); ++i) {
    out.picture[i] = coverageIndex(logoCoverage[i], 64);
  }

  Coverage block(pictureWidth, screenRows);
  roundedRectangle(block.cr(), cells(243, 35, 319, 116, 4), 8);
  cairo_set_line_width(block.cr(), 3);
  cairo_stroke(block.cr());
  fitText(block.cr(), "11", cells(243, 35, 319, 116, 14));
  const std::vector<uint8_t> blockCoverage = block.values();
  for (int y = 35; y <= 116; ++y) {
    for (int x = 243; x <= 319; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      out.picture[i] = coverageIndex(blockCoverage[i], 80);
    }
  }

  Coverage panel(pictureWidth, screenRows);
  roundedRectangle(panel.cr(), cells(5, 124, 267, 196, 2), 10);
  cairo_fill(panel.cr());
  Coverage words(pictureWidth, screenRows);
  fitText(words.cr(), "OVERLAY", cells(5, 124, 267, 196, 14));
  const Mask inside = inked(panel.values());
  const Mask ink = inked(words.values());
  const Mask rim = grow(ink, pictureWidth, screenRows, 2);
  for (int y = 124; y <= 196; ++y) {
    for (int x = 5; x <= 267; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      if (!inside[i]) continue;
      // A white border two pixels wide, then the band colours of slot 8 under the word.
      const bool border = nearEdge(inside, pictureWidth, screenRows, x, y, 2);
      int index = border ? 15 : 3 + (y - 124) * 6 / 73;
      if (rim[i]) index = 11;
      if (ink[i]) index = 12 + (y - 124) * 3 / 73;
      out.picture[i] = uint8_t(index);
    }
  }

  setSixteenColours(out.palette);
  setCoverageRamp(out.palette, 32, {63, 62, 48});
  setCoverageRamp(out.palette, 48, {36, 56, 63});
  setCoverageRamp(out.palette, 64, {63, 44, 63});
  setCoverageRamp(out.palette, 80, {36, 63, 36});
  return out;
}

// Slot 10: every non-zero pixel is a point that flies in from the top-left corner and glows;
// at most 440 of them, inside columns 1..300 and rows 1..198. Dots are laid along the outline of
// a circle and of the number, as closely spaced as the limit allows.
constexpr size_t maximumPoints = 440;

std::set<std::pair<int, int>> sampleOutline(const cairo_path_t* path, double spacing) {
  std::set<std::pair<int, int>> dots;  // (row, column), so the order is the scan order
  auto emit = [&](double x, double y) { dots.insert({int(std::floor(y)), int(std::floor(x))}); };
  double startX = 0, startY = 0, atX = 0, atY = 0, sinceDot = 0;
  bool startPending = false;  // a lone move, such as the pen position after text, is no dot
  auto walkTo = [&](double toX, double toY) {
    if (startPending) emit(startX, startY);
    startPending = false;
    const double length = std::hypot(toX - atX, toY - atY);
    double along = spacing - sinceDot;
    for (; along <= length; along += spacing) {
      emit(atX + (toX - atX) * along / length, atY + (toY - atY) * along / length);
    }
    sinceDot = length - (along - spacing);
    atX = toX;
    atY = toY;
  };
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t* item = &path->data[i];
    switch (item->header.type) {
      case CAIRO_PATH_MOVE_TO:
        startX = atX = item[1].point.x;
        startY = atY = item[1].point.y;
        sinceDot = 0;
        startPending = true;
        break;
      case CAIRO_PATH_LINE_TO:
        walkTo(item[1].point.x, item[1].point.y);
        break;
      case CAIRO_PATH_CLOSE_PATH:
        walkTo(startX, startY);
        break;
      case CAIRO_PATH_CURVE_TO:  // a flattened path has none
        break;
    }
  }
  return dots;
}

ArchiveSlot drawDotDrawing() {
  Coverage drawing(pictureWidth, screenRows);
  cairo_t* cr = drawing.cr();
  cairo_new_sub_path(cr);
  cairo_arc(cr, 150.5, 100.5, 92, 0, 2 * pi);
  cairo_close_path(cr);
  textPath(cr, "10", cells(88, 50, 212, 150));
  cairo_path_t* path = cairo_copy_path_flat(cr);
  double spacing = 3;
  std::set<std::pair<int, int>> dots = sampleOutline(path, spacing);
  while (dots.size() > maximumPoints) {
    spacing += 0.25;
    dots = sampleOutline(path, spacing);
  }
  cairo_path_destroy(path);

  ArchiveSlot out = emptySlot(10);
  for (const auto& [row, column] : dots) out.picture[size_t(row * pictureWidth + column)] = 63;
  setRamp(out.palette, 0, 63, {0, 0, 0}, {63, 63, 63});
  return out;
}

// A height field from a drawing: softened coverage scaled to low..high, plus extra, rounded.
ArchiveSlot heightField(int slot, const Coverage& drawing, int softness, double low, double high,
                        const std::function<double(int x, int y)>& extra) {
  const std::vector<double> soft =
      soften(coverageField(drawing), pictureWidth, screenRows, softness);
  ArchiveSlot out = emptySlot(slot);
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      const double height = low + (high - low) * soft[i] + extra(x, y);
      out.picture[i] = uint8_t(std::clamp(std::lround(height), 0L, 255L));
    }
  }
  return out;
}

// Slot 1: the height map of the bump sweep. Its slopes bend the texture lookup, so it is an
// embossed number in a frame with smooth flanks, flat elsewhere so the texture reads undistorted.
ArchiveSlot drawBumpMap() {
  Coverage drawing(pictureWidth, screenRows);
  fitText(drawing.cr(), "1", {110, 30, 210, 170});
  roundedRectangle(drawing.cr(), {16, 14, 304, 186}, 20);
  cairo_set_line_width(drawing.cr(), 12);
  cairo_stroke(drawing.cr());
  ArchiveSlot out = heightField(1, drawing, 5, 24, 220, [](int, int) { return 0.0; });
  setRamp(out.palette, 0, 255, {0, 0, 0}, {63, 63, 63});
  return out;
}

// Slot 13: the height field of the moving light, an embossed number on gentle waves; what is
// shown is a light value used as an index, so the palette runs smoothly from black to white.
ArchiveSlot drawLightRelief() {
  Coverage drawing(pictureWidth, screenRows);
  fitText(drawing.cr(), "13", {60, 36, 260, 164});
  ArchiveSlot out = heightField(13, drawing, 5, 40, 190, [](int x, int y) {
    return 30 * (1 + std::sin(x * 2 * pi / 80) * std::sin(y * 2 * pi / 64));
  });
  for (int i = 0; i < 256; ++i) {
    const double t = i / 255.0;
    setEntry(out.palette, i, {63 * std::pow(t, 0.9), 63 * std::pow(t, 1.1), 63 * std::pow(t, 1.6)});
  }
  return out;
}

// Slot 9: the dissolve order (a pixel of slot 7 vanishes at step value + 1) and the scroller's
// background, whose colours travel along entries 1 .. largest + 2. A smooth field up to exactly
// 251 (a radial spread with the number raised), and a palette that is smooth along that ring,
// which passes 1..251, then 0, then 253 and 254.
constexpr int dissolveLargest = 251;

ArchiveSlot drawDissolveOrder() {
  Coverage drawing(pictureWidth, screenRows);
  fitText(drawing.cr(), "9", {100, 12, 220, 188});
  const std::vector<double> number = soften(coverageField(drawing), pictureWidth, screenRows, 9);
  std::vector<double> field(number.size());
  for (int y = 0; y < screenRows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      field[i] = 0.7 * distanceFromCentre(x, y) / std::hypot(159.5, 99.5) + 0.3 * number[i];
    }
  }
  const auto [lowest, highest] = std::minmax_element(field.begin(), field.end());
  const double low = *lowest, range = *highest - *lowest;
  ArchiveSlot out = emptySlot(9);
  std::transform(field.begin(), field.end(), out.picture.begin(), [&](double v) {
    return uint8_t(std::lround((v - low) / range * dissolveLargest));
  });

  const int ringLength = dissolveLargest + 3;
  for (int i = 0; i < 255; ++i) {
    const int place = i == 0 ? dissolveLargest + 1 : i;
    const double angle = 2 * pi * place / ringLength;
    setEntry(out.palette, i,
             {22 + 18 * std::sin(angle), 20 + 16 * std::sin(angle + 2 * pi / 3),
              28 + 18 * std::sin(angle + 4 * pi / 3)});
  }
  setEntry(out.palette, 255, {63, 63, 63});
  return out;
}

// Slot 12: an atlas of six pieces shown opaque on black, each a framed panel with its number.
// The first piece's last column is read from column 0 of the next row, so column 0 of rows
// 2..87 stays 0: every panel keeps one blank pixel around it.
struct Piece {
  int firstCol, firstRow, lastCol, lastRow;
  Rgb colour;
  std::vector<std::pair<std::string, Box>> labels;
};

ArchiveSlot drawCutouts() {
  const std::array<Piece, 6> pieces{{
      {164, 1, 319, 86, {63, 24, 20}, {{"1 SHAKE", cells(164, 1, 319, 86, 12)}}},
      {0, 0, 135, 141, {63, 50, 10}, {{"2", {20, 10, 116, 100}}, {"FLASH", {14, 106, 122, 130}}}},
      {176, 88, 314, 126, {20, 63, 24}, {{"3", cells(176, 88, 314, 126, 7)}}},
      {209, 128, 319, 199, {12, 40, 63}, {{"4", cells(209, 128, 319, 199, 10)}}},
      {0, 157, 137, 199, {50, 20, 63}, {{"5", cells(0, 157, 137, 199, 8)}}},
      {139, 169, 202, 185, {10, 63, 60}, {{"6", cells(139, 169, 202, 185, 3)}}},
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
    for (const auto& [text, box] : piece.labels) fitText(label.cr(), text, box);
    const Mask inside = inked(panel.values());
    const Mask ink = inked(label.values());
    const Mask rim = grow(ink, pictureWidth, screenRows, 1);
    const int rows = piece.lastRow - piece.firstRow + 1;
    for (int y = piece.firstRow; y <= piece.lastRow; ++y) {
      for (int x = piece.firstCol; x <= piece.lastCol; ++x) {
        const size_t i = size_t(y * pictureWidth + x);
        if (!inside[i]) continue;
        const bool border = nearEdge(inside, pictureWidth, screenRows, x, y, 2);
        int index = border ? base + 31 : base + (y - piece.firstRow) * 30 / rows;
        if (rim[i]) index = labelOutline;
        if (ink[i]) index = labelInk;
        out.picture[i] = uint8_t(index);
      }
    }
    setRamp(out.palette, base, base + 30, mix({0, 0, 0}, piece.colour, 0.25),
            mix({0, 0, 0}, piece.colour, 0.7));
    setEntry(out.palette, base + 31, piece.colour);
  }
  setEntry(out.palette, labelInk, {63, 63, 63});
  setEntry(out.palette, labelOutline, {2, 2, 4});
  return out;
}

// Slot 14, 320x300: three bands become the sweep's texture in turn (rows 5..58 columns 0..210,
// rows 74..216 columns 0..255, rows 221..278 columns 0..241), each a clear motif on black 0.
// Entries 16..31 and 32..47 ramp the two words; 80..84 colour the disc of the middle band.
ArchiveSlot drawTextureBands() {
  constexpr int rows = 300;
  Coverage words(pictureWidth, rows);
  fitText(words.cr(), "MORVANE", cells(0, 5, 210, 58, 5));
  fitText(words.cr(), "VANTOREL", cells(0, 221, 241, 278, 5));
  const std::vector<uint8_t> wordCoverage = words.values();

  Coverage disc(pictureWidth, rows);
  cairo_arc(disc.cr(), 128, 145.5, 68, 0, 2 * pi);
  cairo_fill(disc.cr());
  Coverage ring(pictureWidth, rows);
  cairo_arc(ring.cr(), 128, 145.5, 65, 0, 2 * pi);
  cairo_set_line_width(ring.cr(), 6);
  cairo_stroke(ring.cr());
  Coverage number(pictureWidth, rows);
  fitText(number.cr(), "14", {72, 110, 184, 181});
  const Mask inside = inked(disc.values());
  const Mask rim = inked(ring.values());
  const Mask digits = inked(number.values());
  const Mask digitRim = grow(digits, pictureWidth, rows, 2);

  ArchiveSlot out = emptySlot(14);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const size_t i = size_t(y * pictureWidth + x);
      if (y <= 58) {
        out.picture[i] = coverageIndex(wordCoverage[i], 16);
      } else if (y >= 221) {
        out.picture[i] = coverageIndex(wordCoverage[i], 32);
      } else if (inside[i]) {
        int index = ((x / 12) + (y / 12)) % 2 == 0 ? 80 : 81;
        if (rim[i]) index = 82;
        if (digitRim[i]) index = 84;
        if (digits[i]) index = 83;
        out.picture[i] = uint8_t(index);
      }
    }
  }
  setCoverageRamp(out.palette, 16, {63, 48, 16});
  setCoverageRamp(out.palette, 32, {24, 52, 63});
  setEntry(out.palette, 80, {12, 12, 40});
  setEntry(out.palette, 81, {40, 40, 63});
  setEntry(out.palette, 82, {63, 63, 63});
  setEntry(out.palette, 83, {63, 58, 20});
  setEntry(out.palette, 84, {4, 2, 10});
  return out;
}

// Slot 15, 320x1200: the credits, scrolled up in white over slot 9 (every non-zero pixel is
// drawn white), so large centred lines in one index on 0, starting one screen down.
ArchiveSlot drawCredits() {
  struct Line {
    const char* text;
    double size, baseline;
  };
  const std::array<Line, 13> lines{{
      {"morvane", 56, 270},   {"a demo by", 26, 330}, {"Vantorel", 44, 390},
      {"code", 24, 500},      {"Vantorel", 36, 550},  {"music", 24, 640},
      {"Vantorel", 36, 690},  {"pictures", 24, 780},  {"Vantorel", 36, 830},
      {"font", 24, 920},      {"DejaVu Sans", 32, 970}, {"thanks for", 32, 1080},
      {"watching", 32, 1125},
  }};
  Coverage drawing(pictureWidth, 1200);
  for (const Line& line : lines) setCentredLine(drawing.cr(), line.text, line.size, line.baseline);
  const Mask ink = inked(drawing.values());
  ArchiveSlot out = emptySlot(15);
  std::transform(ink.begin(), ink.end(), out.picture.begin(),
                 [](bool on) { return uint8_t(on ? 255 : 0); });
  setEntry(out.palette, 255, {63, 63, 63});
  return out;
}

}  // namespace

ArchiveSlot drawPlaceholderSlot(int slot) {
  static const std::array<ArchiveSlot (*)(), archiveSlotCount> drawings{{
      drawTitle, drawBumpMap, drawFirstCue, drawLastCue, drawOpening, drawTorusStamps,
      drawMoreTorusStamps, drawDissolvePicture, drawTintBackground, drawDissolveOrder,
      drawDotDrawing, drawAtlas, drawCutouts, drawLightRelief, drawTextureBands, drawCredits,
      drawOverlayWords,
  }};
  if (slot < 0 || slot >= archiveSlotCount) {
    throw std::out_of_range("no archive slot " + std::to_string(slot));
  }
  return drawings[size_t(slot)]();
}

std::vector<ArchiveSlot> drawPlaceholderArchive() {
  std::vector<ArchiveSlot> slots;
  for (int slot = 0; slot < archiveSlotCount; ++slot) slots.push_back(drawPlaceholderSlot(slot));
  return slots;
}
