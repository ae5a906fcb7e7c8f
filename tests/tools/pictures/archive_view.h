// Read access to the generated vt.dat for the checks: one slot's picture and palette at a time.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "archive/archive_layout.h"

// An inclusive rectangle of pixels, as the effects name them: columns and rows, first to last.
struct PixelRect {
  int firstCol, firstRow, lastCol, lastRow;
  bool contains(int x, int y) const { return x >= firstCol && x <= lastCol && y >= firstRow && y <= lastRow; }
};

class SlotView {
 public:
  SlotView(int slot, const uint8_t* picture, const uint8_t* palette)
      : slot(slot), rows(int(archivePictureBytes(slot) / 320)), picture_(picture), palette_(palette) {}

  uint8_t at(int x, int y) const { return picture_[y * 320 + x]; }
  std::array<int, 3> colour(int entry) const {
    return {palette_[3 * entry], palette_[3 * entry + 1], palette_[3 * entry + 2]};
  }
  const uint8_t* palette() const { return palette_; }

  const int slot;
  const int rows;

 private:
  const uint8_t* picture_;
  const uint8_t* palette_;
};

// The bytes of ${MORVANE_BUILD_DIR}/vt.dat, read once; empty when the file cannot be read.
const std::vector<uint8_t>& generatedArchive();

// A slot of the generated archive; the archive must have its full size.
SlotView archiveSlot(int slot);

// The reveal bands of slot 11 are lit strips with their words cut in dark ink: a pixel of a
// word is drawn (not 0) and dark, its components adding up to less than darkInkBelow, while
// every pixel of a strip adds up to more.
constexpr int darkInkBelow = 45;
bool bandWordAt(const SlotView& atlas, int x, int y);
