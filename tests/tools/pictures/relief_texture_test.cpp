// What the bump effects and the cut-outs need beyond the basic slot rules, checked on the
// generated vt.dat: texture bands that are shaded material (a flat colour does not move when the
// sweep bends it), a light relief whose bevel reads crisply without showing the lit window's
// edge, a sweep relief gentle enough to keep the texture's words legible, and cut-out pieces
// that are designed panels rather than small labels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>

#include "tools/pictures/archive_view.h"

namespace {

int brightness(std::array<int, 3> c) { return c[0] + c[1] + c[2]; }

struct Area {
  const char* name;
  PixelRect rect;
};

class TextureBand : public testing::TestWithParam<Area> {};

TEST_P(TextureBand, IsShadedMaterialFromEdgeToEdge) {
  const SlotView v = archiveSlot(14);
  const PixelRect r = GetParam().rect;
  std::set<int> tones;
  int longestRun = 0;
  for (int y = r.firstRow; y <= r.lastRow; ++y) {
    int run = 0;
    for (int x = r.firstCol; x <= r.lastCol; ++x) {
      ASSERT_NE(v.at(x, y), 0) << "background inside the band at " << x << ", " << y;
      tones.insert(v.at(x, y));
      run = x > r.firstCol && v.at(x, y) == v.at(x - 1, y) ? run + 1 : 1;
      longestRun = std::max(longestRun, run);
    }
  }
  EXPECT_GE(tones.size(), 40u);
  EXPECT_LE(longestRun, (r.lastCol - r.firstCol + 1) / 4) << "a flat stretch along a row";
}

INSTANTIATE_TEST_SUITE_P(Slot14, TextureBand,
                         testing::Values(Area{"Upper", {0, 5, 210, 58}}, Area{"Middle", {0, 74, 255, 216}},
                                         Area{"Lower", {0, 221, 241, 278}}),
                         [](const testing::TestParamInfo<Area>& info) { return info.param.name; });

class CutoutPiece : public testing::TestWithParam<Area> {};

TEST_P(CutoutPiece, IsADesignedPanelFillingItsRectangle) {
  const SlotView v = archiveSlot(12);
  const PixelRect r = GetParam().rect;
  std::set<int> entries;
  int filled = 0, darkest = 189, lightest = 0;
  for (int y = r.firstRow; y <= r.lastRow; ++y) {
    for (int x = r.firstCol; x <= r.lastCol; ++x) {
      const int e = v.at(x, y);
      filled += e != 0;
      entries.insert(e);
      darkest = std::min(darkest, brightness(v.colour(e)));
      lightest = std::max(lightest, brightness(v.colour(e)));
    }
  }
  const int area = (r.lastCol - r.firstCol + 1) * (r.lastRow - r.firstRow + 1);
  EXPECT_GE(filled, area * 95 / 100);
  EXPECT_GE(entries.size(), 32u) << "a flat label, not a shaded piece";
  EXPECT_GE(lightest - darkest, 120) << "no light and shade";
}

// The crest's column 0 is left black for the first piece's wrapped column, so it is not counted.
INSTANTIATE_TEST_SUITE_P(Slot12, CutoutPiece,
                         testing::Values(Area{"Shaking", {164, 1, 319, 86}}, Area{"Flashing", {1, 0, 135, 141}},
                                         Area{"Strip", {176, 88, 314, 126}}, Area{"Corner", {209, 128, 319, 199}},
                                         Area{"Base", {0, 157, 137, 199}}, Area{"Small", {139, 169, 202, 185}}),
                         [](const testing::TestParamInfo<Area>& info) { return info.param.name; });

// The largest shift of the texture or light lookup that a height field causes: half the
// difference of the neighbours on either side, as both effects compute it.
int largestShift(const SlotView& v) {
  int shift = 0;
  for (int y = 1; y < v.rows - 1; ++y) {
    for (int x = 1; x < 319; ++x) {
      shift = std::max(
          {shift, std::abs(v.at(x - 1, y) - v.at(x + 1, y)) / 2, std::abs(v.at(x, y - 1) - v.at(x, y + 1)) / 2});
    }
  }
  return shift;
}

TEST(LightRelief, BevelIsSteepAndSpansTheWholeRange) {
  const SlotView v = archiveSlot(13);
  int lowest = 255, highest = 0;
  for (int y = 0; y < v.rows; ++y) {
    for (int x = 0; x < 320; ++x) {
      lowest = std::min<int>(lowest, v.at(x, y));
      highest = std::max<int>(highest, v.at(x, y));
    }
  }
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 255);
  EXPECT_GE(largestShift(v), 12) << "a soft blur, not a bevel";
}

TEST(LightRelief, ValuesOfTheWindowEdgeShowBlack) {
  // The spotlight's map falls to about 22 at the corners of the lit window.
  const SlotView v = archiveSlot(13);
  for (int e = 0; e <= 24; ++e) EXPECT_EQ(brightness(v.colour(e)), 0) << "entry " << e;
  EXPECT_GT(brightness(v.colour(40)), 0) << "the ramp starts late";
}

TEST(SweepRelief, BendsTheTextureGently) {
  const int shift = largestShift(archiveSlot(1));
  EXPECT_GE(shift, 4) << "the relief would not show";
  EXPECT_LE(shift, 9) << "the texture's words would tear";
}

}  // namespace
