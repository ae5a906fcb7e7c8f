// Helpers of the dissolve and scroller tests: a vt.dat written from pictures and palettes the
// test makes (the tall slot included), and a recorder of the pictures a part shows.
#pragma once

#include <gtest/gtest.h>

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

using Picture = std::vector<uint8_t>;
using Palette = std::array<uint8_t, 768>;  // red, green, blue per entry

// A picture of a slot's size (320 x rows) made from pixel(x, y).
inline Picture makePicture(int rows, const std::function<uint8_t(int x, int y)>& pixel) {
  Picture p(size_t(rows) * 320);
  for (int y = 0; y < rows; ++y) {
    for (int x = 0; x < 320; ++x) p[size_t(y) * 320 + size_t(x)] = pixel(x, y);
  }
  return p;
}

inline Palette makePalette(const std::function<std::array<uint8_t, 3>(int i)>& entry) {
  Palette p{};
  for (int i = 0; i < 256; ++i) {
    const auto rgb = entry(i);
    std::copy(rgb.begin(), rgb.end(), p.begin() + 3 * i);
  }
  return p;
}

// A distinct colour for every entry.
inline std::array<uint8_t, 3> distinctColour(int i) {
  return {uint8_t(i & 63), uint8_t(i >> 6), uint8_t(40 + (i & 7))};
}

// Every scan-out whose pixels differ from the scan-out before it is one change. Changes are
// counted from the first one that `counts` accepts; the pixels are kept of those that `keep`
// names by their index.
struct ChangeRecorder : ScanoutObserver {
  struct Change {
    size_t index;
    Picture pixels;
    Palette palette;
    uint64_t refresh;
  };
  std::function<bool(const Scanout&)> counts = [](const Scanout&) { return true; };
  std::function<bool(size_t index)> keep = [](size_t) { return true; };
  std::vector<Change> kept;
  size_t changes = 0;

  void onScanout(const Scanout& s) override {
    if (!s.graphics) return;
    if (started_ && s.pixels == last_) return;
    if (!started_ && !counts(s)) return;
    started_ = true;
    last_ = s.pixels;
    if (keep(changes)) kept.push_back({changes, Picture(s.pixels.begin(), s.pixels.end()), s.palette, s.refresh});
    ++changes;
  }

 private:
  bool started_ = false;
  std::array<uint8_t, 64000> last_{};
};

inline bool samePicture(const Picture& a, const uint8_t* b) { return std::equal(a.begin(), a.end(), b); }
