// The golden check's picture files: what they are written as reads back as the same colours at
// every palette size, and a comparison names and shows exactly the pixels that differ.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <iterator>

#include "golden/golden_pictures.h"
#include "support/run_program.h"

namespace {

// A picture of an odd width (rows that end inside a packed byte) in which each of `colours`
// distinct colours appears.
RgbPicture pictureOf(int colours) {
  RgbPicture p{37, 23, {}};
  for (int i = 0; i < p.width * p.height; ++i) {
    const int k = (i * 7) % colours;
    p.rgb.insert(p.rgb.end(), {uint8_t(k * 5), uint8_t(k >> 8), uint8_t(255 - k % 3)});
  }
  return p;
}

// Palette sizes around each depth's limit (1, 2, 4 and 8 bits) and past the palette's.
TEST(GoldenPictures, WrittenPicturesReadBackAsTheirColoursIndexedWhenAPaletteHoldsThem) {
  const std::string dir = dataFolder("write");
  for (int colours : {1, 2, 3, 4, 5, 16, 17, 255, 256, 257, 851}) {
    const RgbPicture picture = pictureOf(colours);
    const std::string path = dir + "/" + std::to_string(colours) + ".png";
    std::string error;
    ASSERT_TRUE(writeSmallPng(path, picture, error)) << colours << ": " << error;
    RgbPicture back;
    ASSERT_TRUE(readRgbPng(path, back, error)) << colours << ": " << error;
    EXPECT_EQ(back.width, picture.width) << colours;
    EXPECT_EQ(back.height, picture.height) << colours;
    EXPECT_TRUE(back.rgb == picture.rgb) << colours << " colours do not read back as written";

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    EXPECT_EQ((image.format & PNG_FORMAT_FLAG_COLORMAP) != 0, colours <= 256) << colours;
    png_image_free(&image);
  }
}

TEST(GoldenPictures, AComparisonCountsAndShowsTheDifferingPixels) {
  const std::string dir = dataFolder("compare");
  const RgbPicture expected = pictureOf(300);
  RgbPicture actual = expected;
  // Corners and one inside, each changed by one step in red, green or blue.
  const size_t changed[] = {0, 36, 37 * 11 + 5, 37 * 23 - 1};
  for (size_t j = 0; j < std::size(changed); ++j) actual.rgb[changed[j] * 3 + j % 3] ^= 1;
  std::string error;
  ASSERT_TRUE(writeSmallPng(dir + "/expected.png", expected, error)) << error;
  ASSERT_TRUE(writeSmallPng(dir + "/actual.png", actual, error)) << error;

  EXPECT_EQ(comparePngPictures(dir + "/expected.png", dir + "/expected.png", dir + "/same"), "");
  const std::string message = comparePngPictures(dir + "/expected.png", dir + "/actual.png", dir + "/out/moment");
  EXPECT_NE(message.find("4 of 851 pixels differ from " + dir + "/expected.png"), std::string::npos) << message;
  EXPECT_NE(message.find(dir + "/out/moment.actual.png"), std::string::npos) << message;
  EXPECT_NE(message.find(dir + "/out/moment.difference.png"), std::string::npos) << message;

  RgbPicture written, difference;
  ASSERT_TRUE(readRgbPng(dir + "/out/moment.actual.png", written, error)) << error;
  EXPECT_TRUE(written.rgb == actual.rgb);
  ASSERT_TRUE(readRgbPng(dir + "/out/moment.difference.png", difference, error)) << error;
  ASSERT_EQ(difference.rgb.size(), expected.rgb.size());
  for (size_t i = 0; i < difference.rgb.size() / 3; ++i) {
    const uint8_t* p = &difference.rgb[i * 3];
    const bool magenta = p[0] == 255 && p[1] == 0 && p[2] == 255;
    const bool marked = std::find(std::begin(changed), std::end(changed), i) != std::end(changed);
    EXPECT_EQ(magenta, marked) << "pixel " << i;
    EXPECT_TRUE(marked || (p[0] == p[1] && p[1] == p[2] && p[0] <= 102)) << "pixel " << i << " is no dim grey";
  }

  RgbPicture narrower = expected;
  narrower.width -= 1;
  narrower.rgb.resize(size_t(narrower.width * narrower.height) * 3);
  ASSERT_TRUE(writeSmallPng(dir + "/narrower.png", narrower, error)) << error;
  EXPECT_NE(comparePngPictures(dir + "/expected.png", dir + "/narrower.png", dir + "/out/size")
                .find("the picture is 36x23, " + dir + "/expected.png is 37x23"),
            std::string::npos);
}

}  // namespace
