// The processor's sharp scale against a plain model of what the GPU draws (nearest to a whole
// multiple, then linear sampling at pixel centres, in floating point), at the window sizes that
// matter, and its redrawing of only the rows whose source changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "hosts/sdl/sharp_scaler.h"

namespace {

constexpr int W = SharpScaler::sourceWidth, H = SharpScaler::sourceHeight;

struct Picture {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(size_t(W) * H);
  std::vector<uint32_t> colours = std::vector<uint32_t>(256);
  explicit Picture(unsigned seed) {
    std::mt19937 random(seed);
    for (auto& c : colours) c = 0xFF000000u | (random() & 0xFFFFFFu);
    // Runs of one colour as well as single pixels, so both flat areas and edges are sampled.
    for (size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = random() % 3 == 0 ? uint8_t(random()) : pixels[i ? i - 1 : 0];
  }
};

// The GPU's two passes: the multiple by repetition, then bilinear sampling clamped at the edges.
std::vector<uint32_t> model(const Picture& p, int width, int height) {
  const int kx = std::max(1, (width + W - 1) / W), ky = std::max(1, (height + H - 1) / H);
  const int mw = W * kx, mh = H * ky;
  auto texel = [&](int x, int y, int channel) {
    x = std::clamp(x, 0, mw - 1);
    y = std::clamp(y, 0, mh - 1);
    return double((p.colours[p.pixels[size_t(y / ky) * W + size_t(x / kx)]] >> (8 * channel)) & 0xFF);
  };
  std::vector<uint32_t> out(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = (x + 0.5) * mw / width - 0.5, v = (y + 0.5) * mh / height - 0.5;
      const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
      const double fx = u - x0, fy = v - y0;
      uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) {
        const double top = texel(x0, y0, c) * (1 - fx) + texel(x0 + 1, y0, c) * fx;
        const double bottom = texel(x0, y0 + 1, c) * (1 - fx) + texel(x0 + 1, y0 + 1, c) * fx;
        pixel |= uint32_t(std::lround(top * (1 - fy) + bottom * fy)) << (8 * c);
      }
      out[size_t(y) * size_t(width) + size_t(x)] = pixel;
    }
  }
  return out;
}

int largestChannelDifference(uint32_t a, uint32_t b) {
  int largest = 0;
  for (int c = 0; c < 4; ++c)
    largest = std::max(largest, std::abs(int((a >> (8 * c)) & 0xFF) - int((b >> (8 * c)) & 0xFF)));
  return largest;
}

struct Output {
  int width, height, pitch;
  std::vector<uint8_t> bytes;
  Output(int w, int h) : width(w), height(h), pitch(w * 4 + 12), bytes(size_t(pitch) * size_t(h), 0xAB) {}
  uint32_t at(int x, int y) const {
    uint32_t v;
    std::memcpy(&v, bytes.data() + size_t(y) * size_t(pitch) + size_t(x) * 4, 4);
    return v;
  }
};

class SharpScalerSizes : public testing::TestWithParam<std::pair<int, int>> {};

// 960x720: the default window (columns repeat, rows blend); 1066x800: fullscreen at 1280x800
// (rows repeat, columns blend); 320x240 the smallest window; 1440x1080 and 1000x750 blend both
// ways; 1280x800 a whole multiple both ways (no blending at all).
INSTANTIATE_TEST_SUITE_P(WindowSizes, SharpScalerSizes,
                         testing::Values(std::pair{960, 720}, std::pair{1066, 800}, std::pair{320, 240},
                                         std::pair{1440, 1080}, std::pair{1000, 750}, std::pair{1280, 800}));

TEST_P(SharpScalerSizes, MatchesTheGpusTwoPassesWithinRounding) {
  const auto [width, height] = GetParam();
  const Picture picture(unsigned(width * 7 + height));
  SharpScaler scaler;
  scaler.resize(width, height);
  Output out(width, height);
  const SharpScaler::Rows rows = scaler.draw(picture.pixels.data(), picture.colours.data(), out.bytes.data(),
                                             out.pitch);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.end, height);
  const std::vector<uint32_t> expected = model(picture, width, height);
  int worst = 0, exact = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const int d = largestChannelDifference(out.at(x, y), expected[size_t(y) * size_t(width) + size_t(x)]);
      worst = std::max(worst, d);
      exact += d == 0;
    }
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(exact, width * height * 9 / 10);
  // The padding at the end of each row is the caller's.
  EXPECT_EQ(out.bytes[size_t(width) * 4], 0xAB);
}

TEST(SharpScaler, RedrawsOnlyTheRowsOfChangedSourceRows) {
  Picture picture(1);
  SharpScaler scaler;
  scaler.resize(960, 720);
  Output out(960, 720);
  scaler.draw(picture.pixels.data(), picture.colours.data(), out.bytes.data(), out.pitch);

  SharpScaler::Rows rows = scaler.draw(picture.pixels.data(), picture.colours.data(), out.bytes.data(), out.pitch);
  EXPECT_EQ(rows.first, rows.end) << "nothing changed";

  picture.pixels[size_t(100) * W + 5] ^= 1;
  rows = scaler.draw(picture.pixels.data(), picture.colours.data(), out.bytes.data(), out.pitch);
  // Source row 100 covers output rows 360..363 and blends into the rows either side.
  EXPECT_GE(rows.first, 358);
  EXPECT_LE(rows.first, 360);
  EXPECT_GE(rows.end, 364);
  EXPECT_LE(rows.end, 366);

  const Output before = out;
  picture.colours[picture.pixels[0]] ^= 0x00102030u;
  rows = scaler.draw(picture.pixels.data(), picture.colours.data(), out.bytes.data(), out.pitch);
  EXPECT_EQ(rows.first, 0);
  EXPECT_EQ(rows.end, 720) << "a new palette changes every row";

  // What was drawn piecemeal is what a new scaler draws at once.
  SharpScaler fresh;
  fresh.resize(960, 720);
  Output whole(960, 720);
  fresh.draw(picture.pixels.data(), picture.colours.data(), whole.bytes.data(), whole.pitch);
  EXPECT_EQ(out.bytes, whole.bytes);
  EXPECT_NE(before.bytes, whole.bytes);
}

TEST(SharpScaler, DrawsEverythingAgainAfterInvalidateOrResize) {
  const Picture picture(2);
  SharpScaler scaler;
  scaler.resize(960, 720);
  Output out(960, 720);
  scaler.draw(picture.pixels.data(), picture.colours.data(), out.bytes.data(), out.pitch);
  scaler.invalidate();
  SharpScaler::Rows rows = scaler.draw(picture.pixels.data(), picture.colours.data(), out.bytes.data(), out.pitch);
  EXPECT_EQ(rows.end - rows.first, 720);
  scaler.resize(640, 480);
  rows = scaler.draw(picture.pixels.data(), picture.colours.data(), out.bytes.data(), out.pitch);
  EXPECT_EQ(rows.end - rows.first, 480);
}

// Reduced flashing's pictures come as pixel values: drawn as the same picture in indices would
// be, switching between the two kinds redraws everything, and a changed row is redrawn alone.
TEST(SharpScaler, DrawsPixelValuesAsItDrawsIndices) {
  Picture picture(3);
  std::vector<uint32_t> values(size_t(W) * H);
  for (size_t i = 0; i < values.size(); ++i) values[i] = picture.colours[picture.pixels[i]];
  SharpScaler indexed, direct;
  indexed.resize(960, 720);
  direct.resize(960, 720);
  Output a(960, 720), b(960, 720);
  indexed.draw(picture.pixels.data(), picture.colours.data(), a.bytes.data(), a.pitch);
  direct.draw(values.data(), b.bytes.data(), b.pitch);
  EXPECT_EQ(a.bytes, b.bytes);

  SharpScaler::Rows rows = direct.draw(values.data(), b.bytes.data(), b.pitch);
  EXPECT_EQ(rows.first, rows.end) << "nothing changed";
  values[size_t(100) * W + 5] ^= 1;
  rows = direct.draw(values.data(), b.bytes.data(), b.pitch);
  EXPECT_GE(rows.first, 358);
  EXPECT_LE(rows.end, 366);
  rows = direct.draw(picture.pixels.data(), picture.colours.data(), b.bytes.data(), b.pitch);
  EXPECT_EQ(rows.end - rows.first, 720) << "from pixel values to indices";
  EXPECT_EQ(a.bytes, b.bytes);
  rows = direct.draw(values.data(), b.bytes.data(), b.pitch);
  EXPECT_EQ(rows.end - rows.first, 720) << "from indices to pixel values";
}

}  // namespace
