// Reduction of a full-colour painting to palette entries with libimagequant.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/lib/archive_writer.h"

namespace pictures {

// Quantizes rgba (4 bytes a pixel, the slot's picture size) to at most the number of entries
// in `entries` and writes the picture and those palette entries into out: colour k of the
// quantizer becomes entry entries[k]. Floyd-Steinberg dithering at the given level (0..1).
// Throws std::runtime_error when libimagequant fails.
void quantizeInto(ArchiveSlot& out, const std::vector<uint8_t>& rgba, int width, int rows,
                  const std::vector<int>& entries, float dithering = 0.6f);

// The same for one rectangle of a full-colour picture `width` pixels wide (columns
// firstCol..lastCol, rows firstRow..lastRow, inclusive): only that rectangle of out's picture is
// written, so each rectangle can have its own entries and the rest of the picture stays.
void quantizeRegionInto(ArchiveSlot& out, const std::vector<uint8_t>& rgba, int width, int firstCol, int firstRow,
                        int lastCol, int lastRow, const std::vector<int>& entries, float dithering = 0.6f);

// first..last with the listed entries left out.
std::vector<int> entryRange(int first, int last, const std::vector<int>& without = {});

}  // namespace pictures
