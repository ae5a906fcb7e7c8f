// A vt.dat of the right size whose 320x200 slots hold pictures and palettes made by the test,
// so every pixel and colour a part shows can be predicted. Unset slots stay all 0.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "archive/archive_layout.h"
#include "support/run_program.h"

class SyntheticArchive {
 public:
  SyntheticArchive() : file_(archiveFileBytes, '\0') {}

  void setPicture(int slot, const std::function<uint8_t(int x, int y)>& pixel) {
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) file_[archiveSlotOffset(slot) + uint32_t(y * 320 + x)] = char(pixel(x, y));
    }
  }
  // Red, green, blue of entry i, each 0..63.
  void setPalette(int slot, const std::function<std::array<uint8_t, 3>(int i)>& entry) {
    const uint32_t at = archiveSlotOffset(slot) + archivePictureBytes(slot);
    for (int i = 0; i < 256; ++i) {
      const auto rgb = entry(i);
      for (int c = 0; c < 3; ++c) file_[at + uint32_t(i * 3 + c)] = char(rgb[size_t(c)]);
    }
  }

  uint8_t pixel(int slot, int x, int y) const {
    return uint8_t(file_[archiveSlotOffset(slot) + uint32_t(y * 320 + x)]);
  }
  std::array<uint8_t, 768> palette(int slot) const {
    std::array<uint8_t, 768> p{};
    const uint32_t at = archiveSlotOffset(slot) + archivePictureBytes(slot);
    for (size_t i = 0; i < 768; ++i) p[i] = uint8_t(file_[at + i]);
    return p;
  }
  std::array<uint8_t, 64000> picture(int slot) const {
    std::array<uint8_t, 64000> p{};
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(file_[archiveSlotOffset(slot) + i]);
    return p;
  }

  // A fresh folder named after the running test, holding only this archive as vt.dat.
  std::string writeFolder() const {
    const std::string dir = dataFolder(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                       {"vt.dat", "intro.xm", "main.xm"});
    writeFile(dir + "/vt.dat", file_);
    return dir;
  }

 private:
  std::string file_;
};
