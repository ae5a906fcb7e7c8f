// Where each numbered slot of vt.dat lies: a picture of 320 x rows bytes followed directly by its
// 768-byte palette (red, green, blue per entry, 0..63), slots back to back, no header.
#pragma once

#include <cstdint>

constexpr const char* archiveFileName = "vt.dat";
constexpr int archiveSlotCount = 17;
constexpr uint32_t archivePaletteBytes = 768;
constexpr uint32_t archiveFileBytes = 1453056;

// Picture bytes of a slot: 320x300 in slot 14, 320x1200 in slot 15, 320x200 elsewhere.
constexpr uint32_t archivePictureBytes(int slot) { return slot == 14 ? 96000u : slot == 15 ? 384000u : 64000u; }

// Offset of a slot's picture from the start of the file.
constexpr uint32_t archiveSlotOffset(int slot) {
  return slot == 15 ? 1003520u : slot == 16 ? 1388288u : uint32_t(slot) * 64768u;
}
