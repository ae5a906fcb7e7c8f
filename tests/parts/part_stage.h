// Helpers shared by the torus and tinting box tests: an empty data folder, scan-out predicates
// and palette layouts.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "support/run_program.h"

// A fresh folder without the generated data: each test writes what it needs.
inline std::string emptyFolder(const std::string& name) { return dataFolder(name, {"vt.dat", "intro.xm", "main.xm"}); }

inline bool allPixels(const Scanout& s, uint8_t value) {
  return std::all_of(s.pixels.begin(), s.pixels.end(), [value](uint8_t p) { return p == value; });
}

inline bool allPixels(const uint8_t* picture, uint8_t value) {
  return std::all_of(picture, picture + 64000, [value](uint8_t p) { return p == value; });
}

// A planar palette (256 reds, 256 greens, 256 blues) as red, green, blue per entry.
inline std::array<uint8_t, 768> interleaved(const uint8_t* planar) {
  std::array<uint8_t, 768> out{};
  for (int i = 0; i < 256; ++i) {
    out[3 * i] = planar[i];
    out[3 * i + 1] = planar[256 + i];
    out[3 * i + 2] = planar[512 + i];
  }
  return out;
}

inline int64_t msToNs(double ms) { return int64_t(ms * 1e6); }
