// Palettes, surfaces and type for the slot recipes.
#include "tools/lib/pictures/canvas.h"

#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace pictures {

// Linear interpolation per component: t = 0 gives a and t = 1 gives b. t is not clamped, so values
// outside 0..1 extrapolate.
Rgb mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

void setEntry(Palette& palette, int index, Rgb c) {
  // Clamps, then rounds to the DAC range: 63.4 gives 63, -2 gives 0, and 31.5 gives 32, because
  // lround rounds halves away from zero.
  auto component = [](double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 63.0))); };
  palette[size_t(3 * index)] = component(c.r);
  palette[size_t(3 * index + 1)] = component(c.g);
  palette[size_t(3 * index + 2)] = component(c.b);
}

void setRamp(Palette& palette, int first, int last, Rgb from, Rgb to) {
  for (int i = first; i <= last; ++i) {
    // max(1, ...) avoids dividing by zero when first == last; that single entry gets `from`. When
    // last < first, nothing is set.
    setEntry(palette, i, mix(from, to, double(i - first) / double(std::max(1, last - first))));
  }
}

uint8_t coverageIndex(uint8_t coverage, int first) {
  // Rounds coverage 0..255 to level 0..15. Coverage 8 gives (120 + 127) / 255 = 0, so index 0.
  // Coverage 9 gives 262 / 255 = 1, so first + 1. Coverage 255 gives 15, so first + 15.
  const int level = (coverage * 15 + 127) / 255;
  return level == 0 ? 0 : uint8_t(first + level);
}

// Entry first itself is black but is never returned by coverageIndex, which maps level 0 to index
// 0.
void setCoverageRamp(Palette& palette, int first, Rgb ink) { setRamp(palette, first, first + 15, {0, 0, 0}, ink); }

Box cells(int firstCol, int firstRow, int lastCol, int lastRow, double margin) {
  // Each cell is one pixel, so the right and bottom edges add 1. For example, cells(2, 3, 4, 5,
  // 0.5) is {2.5, 3.5, 4.5, 5.5}.
  return {firstCol + margin, firstRow + margin, lastCol + 1 - margin, lastRow + 1 - margin};
}

namespace {

// Asks FreeType which face Cairo actually chose and compares its family name exactly. A font that
// isn't FreeType counts as not found.
bool resolvesTo(cairo_t* cr, const char* family) {
  bool found = false;
  cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr);
  if (cairo_scaled_font_get_type(scaled) == CAIRO_FONT_TYPE_FT) {
    FT_Face face = cairo_ft_scaled_font_lock_face(scaled);
    if (face != nullptr) {
      found = face->family_name != nullptr && std::string(face->family_name) == family;
      cairo_ft_scaled_font_unlock_face(scaled);
    }
  }
  return found;
}

}  // namespace

Surface::Surface(cairo_format_t format, int width, int rows, const char* family)
    : width_(width),
      rows_(rows),
      surface_(cairo_image_surface_create(format, width, rows)),
      cr_(cairo_create(surface_)) {
  // Checks the context, which is left in an error state when either creation failed.
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw std::runtime_error("cannot create a drawing surface");
  }
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, options);
  cairo_font_options_destroy(options);
  // A constructor that throws gets no destructor call, so the Cairo objects are released here
  // before rethrowing.
  try {
    useFont(family);
  } catch (...) {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
    throw;
  }
}

Surface::~Surface() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

void Surface::useFont(const char* family) {
  cairo_select_font_face(cr_, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  // Selecting a face succeeds even for an absent family; only the resolved face shows the
  // fallback.
  if (!resolvesTo(cr_, family)) {
    throw std::runtime_error(std::string("font \"") + family +
                             "\" not found (Debian packages fonts-urw-base35, fonts-dejavu-core)");
  }
}

// Flushes so pending drawing reaches memory, then copies rowBytes of each row and skips the
// stride's padding. An A8 surface 320 wide yields exactly 320 * rows bytes, whatever its stride.
std::vector<uint8_t> Surface::bytes(int bytesPerPixel) const {
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const int rowBytes = width_ * bytesPerPixel;
  std::vector<uint8_t> out(size_t(rowBytes) * size_t(rows_));
  for (int y = 0; y < rows_; ++y) {
    std::copy(data + y * stride, data + y * stride + rowBytes, out.begin() + y * rowBytes);
  }
  return out;
}

std::vector<uint8_t> Painting::rgba() const {
  // Cairo keeps RGB24 as native-endian 32-bit words 0x00RRGGBB.
  const std::vector<uint8_t> raw = bytes(4);
  std::vector<uint8_t> out(raw.size());
  // Each pixel is read as a host-order word, so the shifts pick red, green and blue on either byte
  // order. The unused top byte is replaced by 255.
  for (size_t i = 0; i < raw.size(); i += 4) {
    uint32_t word = 0;
    std::copy(raw.begin() + long(i), raw.begin() + long(i) + 4, reinterpret_cast<uint8_t*>(&word));
    out[i] = uint8_t(word >> 16);
    out[i + 1] = uint8_t(word >> 8);
    out[i + 2] = uint8_t(word);
    out[i + 3] = 255;
  }
  return out;
}

// Writes directly into the target's memory. flush() before completes Cairo's pending work;
// mark_dirty() after tells Cairo the pixels changed. Each component is clamped to 0..1 and scaled,
// so 0.5 gives lround(127.5) = 128.
void Painting::paintPixels(const std::function<Rgb(int x, int y)>& colour) {
  cairo_surface_t* surface = cairo_get_target(cr());
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  auto byte = [](double v) { return uint32_t(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  for (int y = 0; y < rows(); ++y) {
    for (int x = 0; x < width(); ++x) {
      const Rgb c = colour(x, y);
      const uint32_t word = byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
      std::copy(reinterpret_cast<const uint8_t*>(&word), reinterpret_cast<const uint8_t*>(&word) + 4,
                data + y * stride + 4 * x);
    }
  }
  cairo_surface_mark_dirty(surface);
}

void textPath(cairo_t* cr, const std::string& text, Box box, Align align, bool squeeze) {
  // Measures the ink at size 100 and scales to the box. Take ink 300 x 70 in a 100 x 40 box:
  // scaleY = 40 / 70 = 0.571 would be 171 wide, so scaleX = 100 / 300 = 0.333. Without squeeze,
  // scaleY follows to 0.333 and the text is centred vertically; with squeeze, it stays 0.571.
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
  // Subtracting the scaled bearings puts the ink's corner, not the text origin, at (left, top).
  // The path is kept in device space, so restoring the transform leaves it in place and the
  // caller's matrix unchanged.
  cairo_translate(cr, left - ink.x_bearing * scaleX, top - ink.y_bearing * scaleY);
  cairo_scale(cr, scaleX, scaleY);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, text.c_str());
  cairo_restore(cr);
}

void fitText(cairo_t* cr, const std::string& text, Box box, Align align, bool squeeze) {
  textPath(cr, text, box, align, squeeze);
  cairo_fill(cr);
}

void setTextEndingAt(cairo_t* cr, const std::string& text, double size, double stretch, double baseline, double inkLeft,
                     double inkRight, double widen) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, text.c_str(), &ink);
  // The width scale is whatever makes the ink span inkLeft..inkRight, capped at widen. For
  // example, ink 50 wide, a span of 100 and widen 1.5 give 75 units ending at inkRight, so the
  // left end stays inside inkLeft.
  const double scaleX = std::min(widen, (inkRight - inkLeft) / ink.width);
  cairo_save(cr);
  cairo_translate(cr, inkRight - (ink.x_bearing + ink.width) * scaleX, baseline);
  cairo_scale(cr, scaleX, stretch);
  cairo_move_to(cr, 0, 0);
  cairo_text_path(cr, text.c_str());
  cairo_restore(cr);
  cairo_fill(cr);
}

void setCentredLine(cairo_t* cr, const std::string& text, double size, double baseline) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t ink;
  cairo_text_extents(cr, text.c_str(), &ink);
  // Puts the ink's horizontal centre on x = 160, compensating for the left bearing.
  cairo_move_to(cr, pictureWidth / 2.0 - ink.x_bearing - ink.width / 2, baseline);
  cairo_text_path(cr, text.c_str());
  cairo_fill(cr);
}

void roundedRectangle(cairo_t* cr, Box box, double radius) {
  // Starting a new sub-path keeps the first arc from being joined to the current point. The
  // corners go clockwise from the top right.
  cairo_new_sub_path(cr);
  cairo_arc(cr, box.right - radius, box.top + radius, radius, -pi / 2, 0);
  cairo_arc(cr, box.right - radius, box.bottom - radius, radius, 0, pi / 2);
  cairo_arc(cr, box.left + radius, box.bottom - radius, radius, pi / 2, pi);
  cairo_arc(cr, box.left + radius, box.top + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void star(cairo_t* cr, double centreX, double centreY, double outer, double inner, int points) {
  cairo_new_sub_path(cr);
  // Alternates outer and inner radii over 2 * points vertices, starting straight up. Five points
  // give ten vertices 36° apart.
  for (int k = 0; k < 2 * points; ++k) {
    const double angle = -pi / 2 + k * pi / points;
    const double radius = k % 2 == 0 ? outer : inner;
    cairo_line_to(cr, centreX + radius * std::cos(angle), centreY + radius * std::sin(angle));
  }
  cairo_close_path(cr);
}

// The picture is zero-filled to the slot's size; the palette stays all zero from ArchiveSlot's
// initialiser.
ArchiveSlot emptySlot(int slot) {
  ArchiveSlot out;
  out.picture.assign(archivePictureBytes(slot), 0);
  return out;
}

}  // namespace pictures
