// How the designed pictures look on the 4:3 screen and next to the effects that show them:
// round things round, the reveal bands in large evenly spaced type, the closing logo, the
// credits lasting the whole scroller, and colours that flash, stamp or fade without harm.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/pictures/archive_view.h"

namespace {

// The smallest rectangle around the pixels of area that satisfy keep.
template <typename Keep>
PixelRect boundingBox(const SlotView& v, PixelRect area, Keep keep) {
  PixelRect box{320, v.rows, -1, -1};
  for (int y = area.firstRow; y <= area.lastRow; ++y) {
    for (int x = area.firstCol; x <= area.lastCol; ++x) {
      if (!keep(x, y)) continue;
      box = {std::min(box.firstCol, x), std::min(box.firstRow, y), std::max(box.lastCol, x), std::max(box.lastRow, y)};
    }
  }
  return box;
}

int wordInkInColumns(const SlotView& v, int firstCol, int lastCol, int firstRow, int lastRow) {
  int count = 0;
  for (int y = firstRow; y <= lastRow; ++y) {
    for (int x = firstCol; x <= lastCol; ++x) count += bandWordAt(v, x, y);
  }
  return count;
}

int brightness(std::array<int, 3> c) { return c[0] + c[1] + c[2]; }

TEST(RoundOnScreen, EmblemBlockIsRoundAndInsideTheScreen) {
  // The block of columns 243..319 is shown at the same columns, the last one on the screen's
  // edge; a pixel is 1.2 times as tall as wide, so a round emblem is 1.2 times wider in pixels.
  const SlotView atlas = archiveSlot(11);
  const PixelRect box = boundingBox(atlas, {243, 35, 319, 116}, [&](int x, int y) { return atlas.at(x, y) != 0; });
  ASSERT_GE(box.lastCol, box.firstCol) << "no emblem";
  const double width = box.lastCol - box.firstCol + 1, height = box.lastRow - box.firstRow + 1;
  EXPECT_NEAR(width / height, 1.2, 0.05);
  EXPECT_GT(box.firstCol, 243);
  EXPECT_LT(box.lastCol, 319) << "the emblem touches the screen's right edge";
  EXPECT_GT(box.firstRow, 35);
  EXPECT_LT(box.lastRow, 116);
}

TEST(RoundOnScreen, GatheringPointsPlanetIsRound) {
  // The planet's outline: dots on a circle round at 4:3, centred at column 150.5, row 100.5,
  // 58 columns in radius (so 48 rows). Measured in square units (rows times 1.2), most of
  // them lie on the circle, as they would not on one round in pixels.
  const SlotView dots = archiveSlot(10);
  int onCircle = 0, onPixelCircle = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (dots.at(x, y) == 0) continue;
      const double dx = x + 0.5 - 150.5, dy = y + 0.5 - 100.5;
      onCircle += std::abs(std::hypot(dx, dy * 1.2) - 58) < 2;
      onPixelCircle += std::abs(std::hypot(dx, dy) - 58) < 2;
    }
  }
  EXPECT_GE(onCircle, 80);
  EXPECT_GT(onCircle, 2 * onPixelCircle);
}

struct RevealBand {
  int firstRow, lastRow;
  std::vector<int> widths;
  int leastInkRows;  // ascender to descender: the band's type is large
};

const RevealBand revealBands[] = {
    {45, 76, {26, 60, 77, 100, 123, 141, 174, 193, 206, 217, 226}, 26},
    {82, 121, {27, 52, 70, 84, 95, 117, 154, 176, 192, 206}, 32},
};

TEST(RevealBands, TypeIsLargeAndEvenlySpaced) {
  const SlotView atlas = archiveSlot(11);
  for (const RevealBand& band : revealBands) {
    SCOPED_TRACE("band at row " + std::to_string(band.firstRow));
    const PixelRect ink = boundingBox(atlas, {0, band.firstRow, 242, band.lastRow},
                                      [&](int x, int y) { return bandWordAt(atlas, x, y); });
    EXPECT_GE(ink.lastRow - ink.firstRow + 1, band.leastInkRows);
    EXPECT_LE(ink.firstCol, 8) << "the band does not start at the left";
    // Between the ink of one step and the next lies a space of a few columns: no step's
    // text runs into the next one and no gap opens up.
    int previousEnd = -1;
    for (int width : band.widths) {
      int first = -1, last = -1;
      for (int x = std::max(previousEnd + 1, 0); x < width; ++x) {
        if (wordInkInColumns(atlas, x, x, band.firstRow, band.lastRow) == 0) continue;
        if (first < 0) first = x;
        last = x;
      }
      ASSERT_GE(first, 0) << "step to width " << width << " uncovers nothing";
      if (previousEnd >= 0) {
        const int space = first - previousEnd - 1;
        EXPECT_GE(space, 2) << "before the step to width " << width;
        EXPECT_LE(space, 12) << "before the step to width " << width;
      }
      previousEnd = last;
    }
  }
}

TEST(ClosingLogo, ChromeStripThatFadesIntoTheBlackScreen) {
  const SlotView atlas = archiveSlot(11);
  std::set<int> colours;
  for (int y = 0; y <= 36; ++y) {
    for (int x = 0; x < 320; ++x) colours.insert(atlas.at(x, y));
  }
  EXPECT_GE(colours.size(), 40u) << "a flat logo";
  // The strip is shown on black: its top and bottom rows are nearly black.
  for (int y : {0, 36}) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_LE(brightness(atlas.colour(atlas.at(x, y))), 24) << "column " << x << ", row " << y;
    }
  }
}

TEST(TintBackground, LogoStaysClearOfTheOverlayPlate) {
  // The plate covers screen rows 0..72 for a while; the gold of the logo (12..14) lies below.
  const SlotView background = archiveSlot(8);
  for (int y = 0; y <= 72; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int index = background.at(x, y);
      ASSERT_FALSE(index >= 12 && index <= 14) << "column " << x << ", row " << y;
    }
  }
}

TEST(Credits, TextLastsUntilTheScrollerEnds) {
  // One row scrolls away per frame over 1200 frames: the last text leaves near the end.
  const SlotView credits = archiveSlot(15);
  const PixelRect ink = boundingBox(credits, {0, 0, 319, credits.rows - 1},
                                    [&](int x, int y) { return credits.at(x, y) != 0; });
  EXPECT_GE(ink.lastRow, 1150);
  EXPECT_GE(ink.firstRow, 180) << "the credits begin about a screen down";
}

TEST(ScrollerColours, StayWithinTheShowsPurplePinkOrangeAndBlue) {
  // The travelling colours are the background's entries 1..largest + 3: none of them green,
  // yellow or teal, where green would lead.
  const SlotView field = archiveSlot(9);
  int largest = 0;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) largest = std::max<int>(largest, field.at(x, y));
  }
  for (int e = 0; e <= largest + 3; ++e) {
    const auto c = field.colour(e);
    EXPECT_LE(c[1], std::max(c[0], c[2])) << "entry " << e;
    EXPECT_LE(brightness(c), 130) << "entry " << e << " too light for white text";
  }
}

struct FlashColour {
  const char* name;
  int slot, entry;
};

const FlashColour flashColours[] = {{"OpeningFlash", 4, 138}};

class FlashColours : public testing::TestWithParam<FlashColour> {};

TEST_P(FlashColours, StrongButNeitherWhiteNorAPurePrimary) {
  const auto c = archiveSlot(GetParam().slot).colour(GetParam().entry);
  EXPECT_GE(brightness(c), 150);
  EXPECT_LE(std::min({c[0], c[1], c[2]}), 56) << "white";
  const int strong = int(std::count_if(c.begin(), c.end(), [](int v) { return v >= 32; }));
  EXPECT_GE(strong, 2) << "a pure primary";
}

INSTANTIATE_TEST_SUITE_P(GeneratedArchive, FlashColours, testing::ValuesIn(flashColours),
                         [](const testing::TestParamInfo<FlashColour>& info) { return std::string(info.param.name); });

// The saturated red of a DAC colour as WCAG 2.x measures it (and flashing/flash_meter.h with
// it): the components as 8-bit sRGB made linear, (R - G - B) x 320 when red is at least 80 % of
// R + G + B, else 0. A red transition is a change of it by more than 20, so a colour that never
// exceeds 20 can take part in none.
double saturatedRed(std::array<int, 3> dac) {
  double linear[3];
  for (int c = 0; c < 3; ++c) {
    const double v = ((dac[size_t(c)] * 255 + 31) / 63) / 255.0;
    linear[c] = v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  }
  const double sum = linear[0] + linear[1] + linear[2];
  return sum > 0 && linear[0] >= 0.8 * sum ? std::max(0.0, (linear[0] - linear[1] - linear[2]) * 320) : 0.0;
}

// The most saturated red a colour shows while a palette fade takes it to black: every step
// lowers each component above 0 by one.
double reddestOnTheWayToBlack(std::array<int, 3> c) {
  double reddest = 0;
  for (int step = 0; step <= 63; ++step) {
    reddest = std::max(reddest,
                       saturatedRed({std::max(0, c[0] - step), std::max(0, c[1] - step), std::max(0, c[2] - step)}));
  }
  return reddest;
}

// The tinting box shows entry i + 16 as this copy of entry i (0..15) of slot 8's palette.
std::array<int, 3> tinted(std::array<int, 3> c) { return {31 + (c[0] + 1) / 2, c[1] / 2, 31 + (c[2] + 1) / 2}; }

struct FadedPalette {
  const char* name;
  int slot;
  int lastEntry;      // the entries that can be on screen when the fade begins: 0..lastEntry
  bool withTintCopy;  // and the tinting box's copies of them
};

// The parts that end on a fade of their picture's colours: the tinting box fades slot 8's
// sixteen colours with the box's tinted copies of them on screen; the scroller fades slot 9's
// colours after travelling them round their ring, so any of its entries may be anywhere.
const FadedPalette fadedPalettes[] = {{"TintBox", 8, 15, true}, {"Scroller", 9, 255, false}};

class FadesToBlack : public testing::TestWithParam<FadedPalette> {};

TEST_P(FadesToBlack, WithoutASaturatedRedOnTheWay) {
  const FadedPalette& fade = GetParam();
  const SlotView v = archiveSlot(fade.slot);
  for (int e = 0; e <= fade.lastEntry; ++e) {
    EXPECT_LE(reddestOnTheWayToBlack(v.colour(e)), 20.0) << "entry " << e;
    if (fade.withTintCopy) {
      EXPECT_LE(reddestOnTheWayToBlack(tinted(v.colour(e))), 20.0) << "entry " << e + 16;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GeneratedArchive, FadesToBlack, testing::ValuesIn(fadedPalettes),
                         [](const testing::TestParamInfo<FadedPalette>& info) { return std::string(info.param.name); });

TEST(SaturatedRed, MeasuredAsTheFlashDefinitionSays) {
  // The measure itself, on colours whose answer is known: pure red counts, a red with enough
  // green or blue beside it does not, and a tint box copy of a deep orange turns red as it fades.
  EXPECT_NEAR(saturatedRed({63, 0, 0}), 320, 0.01);
  EXPECT_EQ(saturatedRed({63, 40, 0}), 0);
  EXPECT_EQ(saturatedRed({0, 0, 0}), 0);
  EXPECT_GT(reddestOnTheWayToBlack({63, 42, 20}), 20);
  EXPECT_GT(reddestOnTheWayToBlack(tinted({52, 20, 4})), 20);
  EXPECT_LE(reddestOnTheWayToBlack({63, 63, 63}), 20);
}

TEST(TorusStamps, ColourStandsApartFromEveryTrailRamp) {
  // The trail ramp entry k is k times (red, green, blue) in 0 or 1, k up to 62; the song picks
  // red, green, yellow and white while the stamps show.
  const auto stamp = archiveSlot(5).colour(255);
  const int hues[][3] = {{1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}};
  for (const auto& hue : hues) {
    for (int k = 0; k <= 62; ++k) {
      int apart = 0;
      for (int c = 0; c < 3; ++c) apart = std::max(apart, std::abs(stamp[size_t(c)] - k * hue[c]));
      ASSERT_GE(apart, 16) << "hue " << hue[0] << hue[1] << hue[2] << " at " << k;
    }
  }
}

}  // namespace
