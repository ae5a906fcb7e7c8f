// What a part showed, refresh by refresh: the time, the DAC, and which picture was scanned out
// (pictures are kept once per change, so a long run stays small).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host.h"

struct ShownFrame {
  double ms;
  std::array<uint8_t, 768> dac;
  size_t picture;  // index into ScreenLog::pictures
  bool graphics;
};

struct ScreenLog : ScanoutObserver {
  std::vector<ShownFrame> frames;
  std::vector<std::array<uint8_t, 64000>> pictures;

  void onScanout(const Scanout& s) override {
    if (pictures.empty() || pictures.back() != s.pixels) pictures.push_back(s.pixels);
    frames.push_back(ShownFrame{double(s.timeNs) / 1e6, s.palette, pictures.size() - 1, s.graphics});
  }

  const std::array<uint8_t, 64000>& pictureOf(const ShownFrame& f) const { return pictures[f.picture]; }

  // The first frame at or after `fromMs` that satisfies `test`, or null.
  const ShownFrame* first(const std::function<bool(const ShownFrame&)>& test, double fromMs = 0) const {
    for (const ShownFrame& f : frames) {
      if (f.ms >= fromMs && test(f)) return &f;
    }
    return nullptr;
  }
};

inline std::array<uint8_t, 3> entryOf(const ShownFrame& f, int i) {
  return {f.dac[size_t(i * 3)], f.dac[size_t(i * 3 + 1)], f.dac[size_t(i * 3 + 2)]};
}

inline std::array<uint8_t, 64000> filledPicture(uint8_t colour) {
  std::array<uint8_t, 64000> p;
  p.fill(colour);
  return p;
}
