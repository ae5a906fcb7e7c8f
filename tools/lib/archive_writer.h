// Assembles the picture archive vt.dat: 17 slots, each a picture of 320 x rows palette indices
// followed by its 768-byte interleaved palette, back to back at the offsets of archive_layout.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_layout.h"

// One slot: the picture (archivePictureBytes(slot) bytes, rows top to bottom) and its palette,
// red, green, blue per entry, each a 6-bit DAC component 0..63.
struct ArchiveSlot {
  std::vector<uint8_t> picture;
  std::array<uint8_t, archivePaletteBytes> palette{};
};

// The whole file, archiveFileBytes long. Throws std::invalid_argument naming the slot when
// there are not exactly archiveSlotCount slots, a picture has the wrong length for its slot or
// a palette component is above 63.
std::vector<uint8_t> assembleArchive(const std::vector<ArchiveSlot>& slots);

// Writes the bytes to a temporary file beside path and renames it into place, so that a failed
// run never leaves a truncated archive behind. Throws std::runtime_error on failure.
void writeArchiveFile(const std::string& path, const std::vector<uint8_t>& bytes);
