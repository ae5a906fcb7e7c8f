// make_contact_sheet: one PNG showing every slot of a vt.dat under its own palette, for review.
// Slots 5 and 6 are never shown by the show; they appear as the masks the torus stamps (their
// non-zero pixels in slot 5's entry 255 on black). The tall credits are shown at half size.
// Usage: make_contact_sheet <vt.dat> <output.png>. Any failure prints one line, status 1.
#include <cairo.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive_layout.h"

namespace {

constexpr int tileWidth = 320, gap = 12, label = 14, columns = 4;

uint8_t dac(uint8_t c) { return uint8_t((c * 255 + 31) / 63); }

// A slot as a Cairo image: each index through the palette, or through the mask colour.
cairo_surface_t* slotImage(const std::vector<uint8_t>& file, int slot, bool asMask, const uint8_t* maskColour) {
  const int rows = int(archivePictureBytes(slot) / 320);
  const uint8_t* picture = file.data() + archiveSlotOffset(slot);
  const uint8_t* palette = picture + archivePictureBytes(slot);
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, tileWidth, rows);
  unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < tileWidth; ++x) {
      const uint8_t index = picture[y * 320 + x];
      const uint8_t* c = asMask ? (index != 0 ? maskColour : nullptr) : palette + 3 * index;
      const uint32_t word = c == nullptr ? 0u : uint32_t(dac(c[0])) << 16 | uint32_t(dac(c[1])) << 8 | dac(c[2]);
      *reinterpret_cast<uint32_t*>(data + y * stride + 4 * x) = word;
    }
  }
  cairo_surface_mark_dirty(image);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_contact_sheet <vt.dat> <output.png>\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (file.size() != archiveFileBytes) {
    std::fprintf(stderr, "make_contact_sheet: %s is not a full vt.dat\n", argv[1]);
    return 1;
  }
  const uint8_t* stampColour = file.data() + archiveSlotOffset(5) + archivePictureBytes(5) + 3 * 255;

  // Slots 0..14 and 16 in a grid of 200-row cells (slot 14 takes 300 rows), the credits in a
  // column of their own at the right.
  const int cellHeight = 300 + label + gap;
  const int gridRows = 4;
  const int width = gap + columns * (tileWidth + gap) + tileWidth / 2 + gap;
  const int height = gap + gridRows * cellHeight;
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(sheet);
  cairo_set_source_rgb(cr, 0.16, 0.16, 0.18);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 11);

  auto place = [&](int slot, double x, double y, double scale) {
    const bool mask = slot == 5 || slot == 6;
    cairo_surface_t* image = slotImage(file, slot, mask, stampColour);
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, x, y + 11);
    const std::string name = "slot " + std::to_string(slot) + (mask ? " (mask)" : "");
    cairo_show_text(cr, name.c_str());
    cairo_save(cr);
    cairo_translate(cr, x, y + label);
    cairo_scale(cr, scale, scale);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
  };
  int cell = 0;
  for (int slot = 0; slot < archiveSlotCount; ++slot) {
    if (slot == 15) continue;
    const int column = cell % columns, row = cell / columns;
    place(slot, gap + column * (tileWidth + gap), gap + row * cellHeight, 1);
    ++cell;
  }
  place(15, gap + columns * (tileWidth + gap), gap, 0.5);

  cairo_destroy(cr);
  const cairo_status_t status = cairo_surface_write_to_png(sheet, argv[2]);
  cairo_surface_destroy(sheet);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "make_contact_sheet: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
