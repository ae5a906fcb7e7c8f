// Raster primitives: byte runs, whole-picture clear and copy, and rectangle copies with clipping
// and the transparent colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "gfx/raster.h"

namespace {

constexpr int W = 320;
constexpr int H = 200;
constexpr int picture = W * H;

// A buffer with guard bytes on both sides, so writes past either end are seen.
struct Guarded {
  static constexpr int guard = 64;
  std::vector<uint8_t> bytes;
  explicit Guarded(int size, uint8_t fill = 0xEE) : bytes(size + 2 * guard, fill) {}
  uint8_t* data() { return bytes.data() + guard; }
  bool guardsIntact(int size, uint8_t fill = 0xEE) const {
    for (int i = 0; i < guard; ++i) {
      if (bytes[i] != fill || bytes[guard + size + i] != fill) return false;
    }
    return true;
  }
};

TEST(FillBytes, WritesLengthBytesOfTheLowByte) {
  struct Case {
    int32_t length;
    int32_t value;
    int written;
    uint8_t expect;
  };
  const Case cases[] = {
      {0, 7, 0, 0}, {-1, 7, 0, 0}, {-64000, 7, 0, 0}, {1, 7, 1, 7}, {13, 0x1A5, 13, 0xA5}, {40, -1, 40, 0xFF},
  };
  for (const Case& c : cases) {
    Guarded buf(64);
    fillBytes(buf.data(), c.length, c.value);
    for (int i = 0; i < 64; ++i) {
      EXPECT_EQ(buf.data()[i], i < c.written ? c.expect : 0xEE) << "length " << c.length << " byte " << i;
    }
    EXPECT_TRUE(buf.guardsIntact(64));
  }
}

TEST(ClearPicture, SetsAll64000BytesAndNoMore) {
  for (int colour : {0, 255, 0xA5, 1}) {
    Guarded buf(picture);
    clearPicture(buf.data(), static_cast<uint8_t>(colour));
    int wrong = 0;
    for (int i = 0; i < picture; ++i) wrong += buf.data()[i] != colour;
    EXPECT_EQ(wrong, 0) << "colour " << colour;
    EXPECT_TRUE(buf.guardsIntact(picture));
  }
}

TEST(CopyPicture, CopiesAll64000BytesAndNoMore) {
  std::vector<uint8_t> src(picture);
  for (int i = 0; i < picture; ++i) src[i] = static_cast<uint8_t>(i * 7 + i / 320);
  Guarded dst(picture);
  copyPicture(dst.data(), src.data());
  EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.data()));
  EXPECT_TRUE(dst.guardsIntact(picture));
}

// Rectangle copies. The source is a pattern that names its position, so a pixel shows where it
// was read from; no byte of it is 0 except where a case puts one.
class BlitRect : public ::testing::Test {
 protected:
  static constexpr int srcPitch = 320;
  std::vector<uint8_t> src = std::vector<uint8_t>(srcPitch * 200);
  std::vector<uint8_t> dst = std::vector<uint8_t>(W * (H + 2), 0xEE);  // two rows of slack

  void SetUp() override {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < srcPitch; ++x) src[y * srcPitch + x] = sourceByte(x, y);
  }
  // 1..200: never 0 and never the 0xEE of untouched destination bytes.
  static uint8_t sourceByte(int x, int y) { return static_cast<uint8_t>(1 + (x * 3 + y * 11) % 200); }
  uint8_t at(int x, int y) const { return dst[y * W + x]; }
  int changed() const {
    int n = 0;
    for (uint8_t b : dst) n += b != 0xEE;
    return n;
  }
};

TEST_F(BlitRect, OnePixelForLastColAndLastRowZero) {
  blitRect(5, 6, 30, 40, 0, 0, W, srcPitch, dst.data(), src.data(), 0);
  EXPECT_EQ(changed(), 1);
  EXPECT_EQ(at(5, 6), sourceByte(30, 40));
}

TEST_F(BlitRect, LeftClipKeepsTheSourceInStep) {
  blitRect(-10, 3, 20, 7, 29, 4, W, srcPitch, dst.data(), src.data(), 0);
  EXPECT_EQ(changed(), 20 * 5);
  for (int y = 3; y <= 7; ++y) {
    for (int x = 0; x < 20; ++x) EXPECT_EQ(at(x, y), sourceByte(20 + 10 + x, 7 + y - 3));
  }
}

TEST_F(BlitRect, TopClipKeepsTheSourceInStep) {
  blitRect(100, -5, 0, 50, 3, 9, W, srcPitch, dst.data(), src.data(), 0);
  EXPECT_EQ(changed(), 4 * 5);
  EXPECT_EQ(at(100, 0), sourceByte(0, 55));
  EXPECT_EQ(at(103, 4), sourceByte(3, 59));
}

TEST_F(BlitRect, SourceOutsideIsNeverReadForClippedPixels) {
  // The pixels left of column 0 would read before the source buffer; only the visible ones are
  // read, and they start at the source's column 0.
  blitRect(-4, 0, -4, 0, 7, 0, W, srcPitch, dst.data(), src.data(), 0);
  EXPECT_EQ(changed(), 4);
  EXPECT_EQ(at(0, 0), sourceByte(0, 0));
  EXPECT_EQ(at(3, 0), sourceByte(3, 0));
}

TEST_F(BlitRect, RightAndBottomEdgesDropPixelsWithoutWrapping) {
  // Column 320 of row 5 would be column 0 of row 6 in memory.
  blitRect(0, 5, 0, 0, 320, 0, W, srcPitch, dst.data(), src.data(), 0);
  EXPECT_EQ(changed(), 320);
  EXPECT_EQ(at(319, 5), sourceByte(319, 0));
  EXPECT_EQ(at(0, 6), 0xEE);

  // Rows 200 and 201 exist in memory but lie outside the picture.
  blitRect(10, 198, 0, 0, 0, 3, W, srcPitch, dst.data(), src.data(), 0);
  EXPECT_EQ(at(10, 199), sourceByte(0, 1));
  EXPECT_EQ(at(10, 200), 0xEE);
  EXPECT_EQ(at(10, 201), 0xEE);
}

TEST_F(BlitRect, WhollyOutsideDrawsNothing) {
  struct Case {
    int32_t dstX, dstY, lastCol, lastRow;
  };
  const Case cases[] = {{-5, 0, 4, 0}, {320, 0, 5, 5}, {0, 200, 5, 5},          {0, -3, 5, 2},
                        {3, 3, -1, 0}, {3, 3, 0, -1},  {2147483000, 0, 2000, 0}};
  for (const Case& c : cases) {
    blitRect(c.dstX, c.dstY, 0, 0, c.lastCol, c.lastRow, W, srcPitch, dst.data(), src.data(), 0);
    EXPECT_EQ(changed(), 0) << c.dstX << "," << c.dstY;
  }
}

TEST_F(BlitRect, ClipUsesFixedBoundsWhateverThePitch) {
  // A 400-byte-wide destination: columns 320..399 exist but are never written.
  std::vector<uint8_t> wide(400 * 200, 0xEE);
  blitRect(310, 0, 0, 0, 29, 0, 400, srcPitch, wide.data(), src.data(), 0);
  for (int x = 300; x < 400; ++x) {
    EXPECT_EQ(wide[x], x >= 310 && x < 320 ? sourceByte(x - 310, 0) : 0xEE) << x;
  }
}

TEST_F(BlitRect, TransparentOneSkipsZeroBytesOnly) {
  src[0] = 0;
  src[2] = 0;
  struct Case {
    uint8_t transparent;
    bool zerosCopied;
  };
  for (const Case c : {Case{1, false}, Case{0, true}, Case{2, true}, Case{255, true}}) {
    std::fill(dst.begin(), dst.end(), 0xEE);
    blitRect(50, 50, 0, 0, 3, 0, W, srcPitch, dst.data(), src.data(), c.transparent);
    const uint8_t zero = c.zerosCopied ? 0 : 0xEE;
    EXPECT_EQ(at(50, 50), zero) << int(c.transparent);
    EXPECT_EQ(at(51, 50), sourceByte(1, 0));
    EXPECT_EQ(at(52, 50), zero);
    EXPECT_EQ(at(53, 50), sourceByte(3, 0));
  }
}

TEST_F(BlitRect, OverlappingCopyWithinOneBufferGoesInAscendingOrder) {
  // Pixel by pixel from the left: shifting a row right by one inside the same buffer repeats
  // its first byte all along.
  for (int x = 0; x < 8; ++x) dst[x] = static_cast<uint8_t>(x + 1);
  blitRect(1, 0, 0, 0, 6, 0, W, W, dst.data(), dst.data(), 0);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(dst[x], 1) << x;
}

// The pixel-by-pixel rule: walk every rectangle pixel row by row, left to right, skip those
// outside 320x200, copy the rest (0 left out when transparent).
void blitPixelByPixel(int dstX, int dstY, int srcX, int srcY, int lastCol, int lastRow, uint8_t* dst,
                      const uint8_t* src, uint8_t transparent) {
  for (int r = dstY; r <= dstY + lastRow; ++r) {
    for (int c = dstX; c <= dstX + lastCol; ++c) {
      if (r < 0 || r >= 200 || c < 0 || c >= 320) continue;
      const uint8_t s = src[(srcY + r - dstY) * W + srcX + c - dstX];
      if (transparent == 1 && s == 0) continue;
      dst[r * W + c] = s;
    }
  }
}

struct RandomRect {
  int dstX, dstY, srcX, srcY, lastCol, lastRow;
  uint8_t transparent;
};

// Rectangles up to 121 x 121 anywhere around the screen, read from inside a 320x200 source.
RandomRect randomRect(std::mt19937& rng) {
  std::uniform_int_distribution<int> pos(-80, 360), size(0, 120), bit(0, 1);
  RandomRect r{};
  r.dstX = pos(rng);
  r.dstY = pos(rng) * 2 / 3;
  r.lastCol = size(rng);
  r.lastRow = size(rng);
  r.srcX = std::uniform_int_distribution<int>(0, 319 - r.lastCol)(rng);
  r.srcY = std::uniform_int_distribution<int>(0, 199 - r.lastRow)(rng);
  r.transparent = static_cast<uint8_t>(bit(rng));
  return r;
}

std::vector<uint8_t> holeyPicture() {
  std::vector<uint8_t> p(W * H);
  for (int i = 0; i < W * H; ++i) p[i] = static_cast<uint8_t>(i % 5 == 0 ? 0 : 1 + i % 253);
  return p;
}

TEST(BlitRectRule, MatchesPixelByPixelOnRandomRectangles) {
  std::mt19937 rng(1234);
  const std::vector<uint8_t> source = holeyPicture();
  for (int i = 0; i < 300; ++i) {
    const RandomRect r = randomRect(rng);
    std::vector<uint8_t> expected(W * (H + 2));
    for (size_t k = 0; k < expected.size(); ++k) expected[k] = static_cast<uint8_t>(k * 13);
    std::vector<uint8_t> actual = expected;
    blitPixelByPixel(r.dstX, r.dstY, r.srcX, r.srcY, r.lastCol, r.lastRow, expected.data(), source.data(),
                     r.transparent);
    blitRect(r.dstX, r.dstY, r.srcX, r.srcY, r.lastCol, r.lastRow, W, W, actual.data(), source.data(), r.transparent);
    ASSERT_EQ(actual, expected) << "rect " << r.dstX << "," << r.dstY << " " << r.lastCol << "x" << r.lastRow
                                << " transparent " << int(r.transparent);
  }
}

TEST(BlitRectRule, MatchesPixelByPixelWithinOneBuffer) {
  // Source and destination in the same picture, overlapping either way: the pixels written
  // earlier are the ones read later, exactly as pixel by pixel.
  std::mt19937 rng(99);
  for (int i = 0; i < 300; ++i) {
    RandomRect r = randomRect(rng);
    if (i % 2 == 0) {  // close to the source, so the two overlap
      r.dstX = r.srcX + std::uniform_int_distribution<int>(-20, 20)(rng);
      r.dstY = r.srcY + std::uniform_int_distribution<int>(-2, 2)(rng);
    }
    std::vector<uint8_t> expected = holeyPicture();
    std::vector<uint8_t> actual = expected;
    blitPixelByPixel(r.dstX, r.dstY, r.srcX, r.srcY, r.lastCol, r.lastRow, expected.data(), expected.data(),
                     r.transparent);
    blitRect(r.dstX, r.dstY, r.srcX, r.srcY, r.lastCol, r.lastRow, W, W, actual.data(), actual.data(), r.transparent);
    ASSERT_EQ(actual, expected) << "rect " << r.dstX << "," << r.dstY << " from " << r.srcX << "," << r.srcY << " "
                                << r.lastCol << "x" << r.lastRow << " transparent " << int(r.transparent);
  }
}

}  // namespace
