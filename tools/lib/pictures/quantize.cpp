// libimagequant picks the palette that best fits a painting and remaps it with dithering; the
// chosen colours are then rounded to the 6-bit DAC.
#include "tools/lib/pictures/quantize.h"

#include <libimagequant.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace pictures {

namespace {

// Deleter overloaded once per libimagequant handle type, so each unique_ptr below frees its handle
// with the matching destroy call, also when check throws partway through.
struct Release {
  void operator()(liq_attr* a) const { liq_attr_destroy(a); }
  void operator()(liq_image* i) const { liq_image_destroy(i); }
  void operator()(liq_result* r) const { liq_result_destroy(r); }
};

// Turns any failed condition into a std::runtime_error whose message is "libimagequant: " followed
// by what.
void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("libimagequant: ") + what);
}

}  // namespace

void quantizeInto(ArchiveSlot& out, const std::vector<uint8_t>& rgba, int width, int rows,
                  const std::vector<int>& entries, float dithering) {
  // Both buffers must describe exactly width times rows pixels, e.g. 320x200 needs 256000 RGBA
  // bytes and a 64000-byte picture.
  check(rgba.size() == size_t(width) * size_t(rows) * 4 && out.picture.size() * 4 == rgba.size(), "picture size");
  std::unique_ptr<liq_attr, Release> attr(liq_attr_create());
  check(attr != nullptr, "no attributes");
  // The quantizer may return fewer colours than entries holds, never more, so every index it
  // writes has an entry to map to.
  check(liq_set_max_colors(attr.get(), int(entries.size())) == LIQ_OK, "colour count");
  check(liq_set_speed(attr.get(), 1) == LIQ_OK, "speed");
  std::unique_ptr<liq_image, Release> image(liq_image_create_rgba(attr.get(), rgba.data(), width, rows, 0));
  check(image != nullptr, "image");
  liq_result* raw = nullptr;
  // The result arrives through a raw out-pointer and is wrapped only on success, so it is
  // destroyed before attr and image.
  check(liq_image_quantize(image.get(), attr.get(), &raw) == LIQ_OK, "quantization");
  std::unique_ptr<liq_result, Release> result(raw);
  // The dithering level belongs to the result and must be set before remapping for the remapped
  // indices to use it.
  check(liq_set_dithering_level(result.get(), dithering) == LIQ_OK, "dithering");
  std::vector<uint8_t> indices(size_t(width) * size_t(rows));
  check(liq_write_remapped_image(result.get(), image.get(), indices.data(), indices.size()) == LIQ_OK, "remapping");
  const liq_palette* palette = liq_get_palette(result.get());
  // Guards the entries[k] lookups in the loop below.
  check(palette->count <= entries.size(), "palette too large");
  for (unsigned k = 0; k < palette->count; ++k) {
    const liq_color c = palette->entries[k];
    // The palette holds three bytes per entry, so entry e starts at byte 3e.
    const size_t at = size_t(3 * entries[k]);
    // Rounds 0..255 to the nearest 0..63: 255 gives 16192/255 = 63, 128 gives 8191/255 = 32.
    out.palette[at] = uint8_t((c.r * 63 + 127) / 255);
    out.palette[at + 1] = uint8_t((c.g * 63 + 127) / 255);
    out.palette[at + 2] = uint8_t((c.b * 63 + 127) / 255);
  }
  // Quantizer index k becomes entry entries[k]; palette entries not named in entries keep their
  // values.
  std::transform(indices.begin(), indices.end(), out.picture.begin(), [&](uint8_t k) { return uint8_t(entries[k]); });
}

void quantizeRegionInto(ArchiveSlot& out, const std::vector<uint8_t>& rgba, int width, int firstCol, int firstRow,
                        int lastCol, int lastRow, const std::vector<int>& entries, float dithering) {
  // Bounds are inclusive: columns 0..210 give a width of 211.
  const int regionWidth = lastCol - firstCol + 1, regionRows = lastRow - firstRow + 1;
  check(regionWidth > 0 && regionRows > 0 && firstCol >= 0 && firstRow >= 0 && lastCol < width &&
            size_t(lastRow + 1) * size_t(width) * 4 <= rgba.size() &&
            size_t(lastRow + 1) * size_t(width) <= out.picture.size(),
        "region");
  std::vector<uint8_t> region;
  region.reserve(size_t(regionWidth) * size_t(regionRows) * 4);
  for (int y = firstRow; y <= lastRow; ++y) {
    // Start of row y's slice: with width 320, firstCol 0 and y 74, the offset is 74*320*4 bytes.
    const auto row = rgba.begin() + (long(y) * width + firstCol) * 4;
    region.insert(region.end(), row, row + long(regionWidth) * 4);
  }
  ArchiveSlot part;
  // Sized to the rectangle so that quantizeInto's size check passes.
  part.picture.assign(size_t(regionWidth) * size_t(regionRows), 0);
  quantizeInto(part, region, regionWidth, regionRows, entries, dithering);
  for (int y = 0; y < regionRows; ++y) {
    // Row y of the rectangle goes back to row y + firstRow, starting at column firstCol; pixels
    // outside the rectangle keep their values.
    std::copy_n(part.picture.begin() + long(y) * regionWidth, regionWidth,
                out.picture.begin() + long(y + firstRow) * width + firstCol);
  }
  // Every listed entry's colour is copied into out, whether or not the quantizer used it.
  for (int e : entries) {
    std::copy_n(part.palette.begin() + 3 * e, 3, out.palette.begin() + 3 * e);
  }
}

// Inclusive range minus the listed values: entryRange(1, 5, {3}) gives 1, 2, 4, 5; first greater
// than last gives an empty vector.
std::vector<int> entryRange(int first, int last, const std::vector<int>& without) {
  std::vector<int> out;
  for (int e = first; e <= last; ++e) {
    if (std::find(without.begin(), without.end(), e) == without.end()) out.push_back(e);
  }
  return out;
}

}  // namespace pictures
