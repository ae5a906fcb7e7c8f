// A vt.dat of the right size whose slots hold pictures and palettes made by the test, so every
// pixel and colour a part shows can be predicted. Slots left unset stay all 0.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_layout.h"
#include "support/run_program.h"

class SyntheticArchive {
 public:
  SyntheticArchive() : file_(archiveFileBytes, '\0') {}

  static int rows(int slot) { return int(archivePictureBytes(slot) / 320); }

  // Every pixel of the slot (all its rows) from pixel(x, y).
  void setPicture(int slot, const std::function<uint8_t(int x, int y)>& pixel) {
    for (int y = 0; y < rows(slot); ++y) {
      for (int x = 0; x < 320; ++x) set(slot, x, y, pixel(x, y));
    }
  }
  void set(int slot, int x, int y, uint8_t value) { file_[at(slot, x, y)] = char(value); }
  // A whole slot: its picture (320 x rows bytes) and its palette.
  void set(int slot, const std::vector<uint8_t>& picture, const std::array<uint8_t, 768>& palette) {
    ASSERT_EQ(picture.size(), archivePictureBytes(slot));
    std::memcpy(&file_[archiveSlotOffset(slot)], picture.data(), picture.size());
    std::memcpy(&file_[paletteAt(slot)], palette.data(), palette.size());
  }
  // Red, green, blue of entry i, each 0..63.
  void setPalette(int slot, const std::function<std::array<uint8_t, 3>(int i)>& entry) {
    for (int i = 0; i < 256; ++i) {
      const auto rgb = entry(i);
      std::memcpy(&file_[paletteAt(slot) + 3 * uint32_t(i)], rgb.data(), 3);
    }
  }

  uint8_t pixel(int slot, int x, int y) const { return uint8_t(file_[at(slot, x, y)]); }
  std::array<uint8_t, 768> palette(int slot) const {
    std::array<uint8_t, 768> p{};
    std::memcpy(p.data(), &file_[paletteAt(slot)], p.size());
    return p;
  }
  // The first 320x200 pixels of the slot.
  std::array<uint8_t, 64000> picture(int slot) const {
    std::array<uint8_t, 64000> p{};
    std::memcpy(p.data(), &file_[archiveSlotOffset(slot)], p.size());
    return p;
  }

  // A fresh folder holding only this archive as vt.dat, named after the running test or `name`.
  std::string writeFolder(const std::string& name = "") const {
    const std::string dir = dataFolder(name.empty() ? ::testing::UnitTest::GetInstance()->current_test_info()->name()
                                                    : name,
                                       {"vt.dat", "intro.xm", "main.xm"});
    writeFile(dir + "/vt.dat", file_);
    return dir;
  }

 private:
  static uint32_t at(int slot, int x, int y) { return archiveSlotOffset(slot) + uint32_t(y * 320 + x); }
  static uint32_t paletteAt(int slot) { return archiveSlotOffset(slot) + archivePictureBytes(slot); }
  std::string file_;
};
