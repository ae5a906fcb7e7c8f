// Helpers of the bump part tests: a vt.dat written by the test (slot 14 with its 300 rows
// included), a log of the pictures shown, a watch on the size of a work buffer's block, and
// picture predicates.
#pragma once

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive_layout.h"
#include "platform/host.h"
#include "support/run_program.h"
#include "support/synthetic_archive.h"

using Palette = std::array<uint8_t, 768>;  // red, green, blue per entry

// One picture as it was shown: the first refresh that showed it and how many refreshes did.
struct ShownPicture {
  std::array<uint8_t, 64000> pixels;
  Palette palette;
  double ms;
  int refreshes;

  uint8_t at(int x, int y) const { return pixels[size_t(y * 320 + x)]; }
};

// Every change of the picture shown in mode 13h (pixels or palette), in order.
struct ShownLog : ScanoutObserver {
  std::vector<ShownPicture> shown;
  void onScanout(const Scanout& s) override {
    if (!s.graphics) return;
    if (!shown.empty() && shown.back().pixels == s.pixels && shown.back().palette == s.palette) {
      ++shown.back().refreshes;
      return;
    }
    shown.push_back({s.pixels, s.palette, double(s.timeNs) / 1e6, 1});
  }
};

// The usable size of a memory block: at least what was asked for, and less than 64 bytes more
// (AddressSanitizer reports exactly the size asked for).
inline size_t blockBytes(const void* block) { return malloc_usable_size(const_cast<void*>(block)); }

inline bool isPictureBlock(const void* block) {
  const size_t bytes = blockBytes(block);
  return bytes >= 64000 && bytes < 64000 + 64;
}

// The largest block that a work buffer held at any refresh while a part ran.
struct BlockWatch : ScanoutObserver {
  explicit BlockWatch(uint8_t*& buffer) : buffer(buffer) {}
  void onScanout(const Scanout&) override {
    if (buffer) largest = std::max(largest, blockBytes(buffer));
  }
  uint8_t*& buffer;
  size_t largest = 0;
};

inline bool allPixels(const uint8_t* picture, uint8_t value) {
  return std::all_of(picture, picture + 64000, [value](uint8_t p) { return p == value; });
}
