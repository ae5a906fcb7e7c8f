// The BIOS default palette of mode 13h: the 16 text colours, a 16-step grey scale, nine rings of
// 24 hues (three saturations at high, medium and low intensity), then 8 black entries.
#include "platform/vga_default_palette.h"

namespace {

std::array<uint8_t, 768> buildPalette() {
  std::array<uint8_t, 768> p{};
  int entry = 0;
  auto put = [&](int r, int g, int b) {
    p[entry * 3] = uint8_t(r);
    p[entry * 3 + 1] = uint8_t(g);
    p[entry * 3 + 2] = uint8_t(b);
    ++entry;
  };
  static const int text[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
                                  {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                  {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (const auto& c : text) put(c[0], c[1], c[2]);
  static const int greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int g : greys) put(g, g, g);
  // Each ring walks blue, magenta, red, yellow, green, cyan and back, with the five levels
  // lo < a < b < c < hi of its intensity and saturation.
  static const int levels[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                   {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                   {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  for (const auto& l : levels) {
    const int lo = l[0], hi = l[4];
    for (int i = 0; i < 4; ++i) put(l[i], lo, hi);  // blue to magenta
    for (int i = 4; i > 0; --i) put(hi, lo, l[i]);  // magenta to red
    for (int i = 0; i < 4; ++i) put(hi, l[i], lo);  // red to yellow
    for (int i = 4; i > 0; --i) put(l[i], hi, lo);  // yellow to green
    for (int i = 0; i < 4; ++i) put(lo, hi, l[i]);  // green to cyan
    for (int i = 4; i > 0; --i) put(lo, l[i], hi);  // cyan to blue
  }
  while (entry < 256) put(0, 0, 0);
  return p;
}

}  // namespace

const std::array<uint8_t, 768>& vgaDefaultPalette() {
  static const std::array<uint8_t, 768> palette = buildPalette();
  return palette;
}
