// What each effect relies on in its picture, checked on the generated vt.dat: one row of the
// table per rule, named after what the effect would show wrongly if it were broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tools/pictures/archive_view.h"

namespace {

int countInk(const SlotView& v, PixelRect r) {
  int count = 0;
  for (int y = r.firstRow; y <= r.lastRow; ++y) {
    for (int x = r.firstCol; x <= r.lastCol; ++x) count += v.at(x, y) != 0;
  }
  return count;
}

// The dark ink of the reveal bands' words (archive_view.h).
int countWordInk(const SlotView& v, PixelRect r) {
  int count = 0;
  for (int y = r.firstRow; y <= r.lastRow; ++y) {
    for (int x = r.firstCol; x <= r.lastCol; ++x) count += bandWordAt(v, x, y);
  }
  return count;
}

int area(PixelRect r) { return (r.lastCol - r.firstCol + 1) * (r.lastRow - r.firstRow + 1); }

int largestIndex(const SlotView& v, PixelRect r) {
  int largest = 0;
  for (int y = r.firstRow; y <= r.lastRow; ++y) {
    for (int x = r.firstCol; x <= r.lastCol; ++x) largest = std::max<int>(largest, v.at(x, y));
  }
  return largest;
}

PixelRect whole(const SlotView& v) { return {0, 0, 319, v.rows - 1}; }

int brightness(std::array<int, 3> c) { return c[0] + c[1] + c[2]; }

int colourStep(std::array<int, 3> a, std::array<int, 3> b) {
  return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])});
}

// Every non-zero pixel lies in one of the rectangles, and each rectangle holds some ink.
void expectInkOnlyIn(const SlotView& v, const std::vector<PixelRect>& rects, int leastInkEach) {
  for (int y = 0; y < v.rows; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool allowed = std::any_of(rects.begin(), rects.end(), [&](PixelRect r) { return r.contains(x, y); });
      if (!allowed && v.at(x, y) != 0) {
        ADD_FAILURE() << "ink outside its areas at column " << x << ", row " << y;
        return;
      }
    }
  }
  for (const PixelRect& r : rects) {
    EXPECT_GE(countInk(v, r), leastInkEach)
        << "columns " << r.firstCol << ".." << r.lastCol << ", rows " << r.firstRow << ".." << r.lastRow;
  }
}

// A height field or order field without noise: neighbouring values differ by at most maxStep,
// and no pixel stands out from the line through its two neighbours by more than maxBend.
void expectSmooth(const SlotView& v, int maxStep, int maxBend) {
  int step = 0, bend = 0;
  for (int y = 1; y < v.rows - 1; ++y) {
    for (int x = 1; x < 319; ++x) {
      const int c = v.at(x, y), l = v.at(x - 1, y), r = v.at(x + 1, y);
      const int u = v.at(x, y - 1), d = v.at(x, y + 1);
      step = std::max({step, std::abs(c - l), std::abs(c - u)});
      bend = std::max({bend, std::abs(2 * c - l - r), std::abs(2 * c - u - d)});
    }
  }
  EXPECT_LE(step, maxStep) << "largest step between neighbours";
  EXPECT_LE(bend, maxBend) << "largest bend between neighbours";
}

// A height field of flat faces and straight ramps joined by crisp bevels, without noise: it
// spans the whole 0..255, climbs at least 200 within 4 pixels along the bevels, and a pixel
// stands out from the line through its two neighbours by more than 6 only on a bevel (where the
// heights within 2 pixels differ by more than 16), and only a few pixels do.
void expectCrispBevels(const SlotView& v) {
  auto onBevel = [&](int x, int y) {
    int low = 255, high = 0;
    for (int ny = std::max(0, y - 2); ny <= std::min(v.rows - 1, y + 2); ++ny) {
      for (int nx = std::max(0, x - 2); nx <= std::min(319, x + 2); ++nx) {
        low = std::min<int>(low, v.at(nx, ny));
        high = std::max<int>(high, v.at(nx, ny));
      }
    }
    return high - low > 16;
  };
  int bent = 0, strayBends = 0, crispRises = 0, lowest = 255, highest = 0;
  std::array<int, 2> firstStray{};
  for (int y = 0; y < v.rows; ++y) {
    for (int x = 0; x < 320; ++x) {
      const int c = v.at(x, y);
      lowest = std::min(lowest, c);
      highest = std::max(highest, c);
      if (x + 4 < 320 && std::abs(v.at(x + 4, y) - c) >= 200) ++crispRises;
      if (y + 4 < v.rows && std::abs(v.at(x, y + 4) - c) >= 200) ++crispRises;
      if (x == 0 || x == 319 || y == 0 || y == v.rows - 1) continue;
      const int bend = std::max(std::abs(2 * c - v.at(x - 1, y) - v.at(x + 1, y)),
                                std::abs(2 * c - v.at(x, y - 1) - v.at(x, y + 1)));
      if (bend <= 6) continue;
      ++bent;
      if (!onBevel(x, y) && strayBends++ == 0) firstStray = {x, y};
    }
  }
  EXPECT_EQ(strayBends, 0) << "pixels bent away from the bevels, the first at " << firstStray[0] << ", "
                           << firstStray[1];
  EXPECT_LT(bent, 320 * v.rows / 10) << "pixels bent by more than 6";
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 255);
  EXPECT_GE(crispRises, 200) << "places that climb 200 within 4 pixels";
}

// A picture that fills the screen: almost no colour 0, many colours, light and dark.
void expectStrongPicture(const SlotView& v) {
  EXPECT_GE(countInk(v, whole(v)), 64000 * 95 / 100);
  std::set<int> used;
  for (int y = 0; y < v.rows; ++y) {
    for (int x = 0; x < 320; ++x) used.insert(v.at(x, y));
  }
  EXPECT_GE(used.size(), 32u);
  int darkest = 189, lightest = 0;
  for (int entry : used) {
    darkest = std::min(darkest, brightness(v.colour(entry)));
    lightest = std::max(lightest, brightness(v.colour(entry)));
  }
  EXPECT_GE(lightest - darkest, 120);
}

// Title and its two overlay areas, in which slot 16 glows in entry 1.
const PixelRect upperOverlay{0, 0, 146, 58};
const PixelRect lowerOverlay{124, 142, 307, 199};

// The two band steps of the stepwise reveal (visible widths) and the block shown after them.
struct Band {
  int firstRow, lastRow;
  std::vector<int> widths;
};
const std::vector<Band> revealBands{
    {45, 76, {26, 60, 77, 100, 123, 141, 174, 193, 206, 217, 226}},
    {82, 121, {27, 52, 70, 84, 95, 117, 154, 176, 192, 206}},
};
const PixelRect atlasBlock{243, 35, 319, 116};
const PixelRect atlasOverlayPiece{5, 124, 267, 196};

const std::vector<PixelRect> cutoutPieces{
    {164, 1, 319, 86},    {0, 0, 135, 141},   {176, 88, 314, 126},
    {209, 128, 319, 199}, {0, 157, 137, 199}, {139, 169, 202, 185},
};

struct Rule {
  const char* name;
  int slot;
  void (*check)(const SlotView&);
};

const Rule rules[] = {
    {"TitleLeavesEntryOneToTheOverlays", 0,
     [](const SlotView& v) {
       for (int y = 0; y < 200; ++y) {
         for (int x = 0; x < 320; ++x) ASSERT_NE(v.at(x, y), 1) << x << ", " << y;
       }
     }},
    {"TitleIsCalmUnderTheOverlays", 0,
     [](const SlotView& v) {
       for (const PixelRect& r : {upperOverlay, lowerOverlay}) {
         int step = 0;
         for (int y = r.firstRow; y <= r.lastRow; ++y) {
           for (int x = r.firstCol; x <= r.lastCol; ++x) {
             const auto here = v.colour(v.at(x, y));
             if (x < r.lastCol) step = std::max(step, colourStep(here, v.colour(v.at(x + 1, y))));
             if (y < r.lastRow) step = std::max(step, colourStep(here, v.colour(v.at(x, y + 1))));
           }
         }
         EXPECT_LE(step, 2) << "at columns " << r.firstCol << ".." << r.lastCol;
       }
     }},
    {"OverlaysDrawOnlyEntryOneInTheirAreas", 16,
     [](const SlotView& v) {
       EXPECT_EQ(largestIndex(v, whole(v)), 1);
       expectInkOnlyIn(v, {upperOverlay, lowerOverlay}, 300);
     }},
    {"FirstCuePictureIsStrong", 2, expectStrongPicture},
    {"LastCuePictureIsStrong", 3, expectStrongPicture},
    {"OpeningFlashColourIsBright", 4, [](const SlotView& v) { EXPECT_GE(brightness(v.colour(138)), 160); }},
    {"TorusStampsStayInTheirRectangles", 5,
     [](const SlotView& v) {
       expectInkOnlyIn(v, {{0, 0, 165, 41}, {0, 44, 202, 83}, {0, 87, 132, 137}, {0, 143, 319, 189}}, 200);
       EXPECT_GE(brightness(v.colour(255)), 150) << "the stamp colour, entry 255";
     }},
    {"MoreTorusStampsStayInTheirRectangles", 6,
     [](const SlotView& v) {
       expectInkOnlyIn(v, {{0, 0, 114, 25}, {0, 57, 214, 91}, {0, 133, 120, 159}}, 200);
     }},
    {"DissolvePictureIsStrongAndFadesToBlack", 7,
     [](const SlotView& v) {
       expectStrongPicture(v);
       EXPECT_EQ(brightness(v.colour(0)), 0);
     }},
    {"TintBackgroundUsesSixteenColours", 8, [](const SlotView& v) { EXPECT_LE(largestIndex(v, whole(v)), 15); }},
    {"DissolveOrderIsSmoothAndBelow252", 9,
     [](const SlotView& v) {
       const int largest = largestIndex(v, whole(v));
       EXPECT_LE(largest, 251);
       EXPECT_GE(largest, 200) << "the dissolve would end early";
       expectSmooth(v, 8, 8);
     }},
    {"ScrollerBackgroundColoursTravelSmoothly", 9,
     [](const SlotView& v) {
       // The ring the colours move along: 1..largest, 0, largest + 2, largest + 3, back to 1.
       std::vector<int> ring;
       const int largest = largestIndex(v, whole(v));
       for (int e = 1; e <= largest; ++e) ring.push_back(e);
       ring.insert(ring.end(), {0, largest + 2, largest + 3});
       for (size_t k = 0; k < ring.size(); ++k) {
         const int next = ring[(k + 1) % ring.size()];
         EXPECT_LE(colourStep(v.colour(ring[k]), v.colour(next)), 2) << "entries " << ring[k] << " and " << next;
       }
     }},
    {"DotDrawingFitsThePointTable", 10,
     [](const SlotView& v) {
       const int dots = countInk(v, whole(v));
       EXPECT_LE(dots, 440);
       EXPECT_GE(dots, 250) << "too few dots to draw with";
       expectInkOnlyIn(v, {{1, 1, 300, 198}}, 250);
     }},
    {"AtlasOverlayPieceUsesTheTintColours", 11,
     [](const SlotView& v) {
       EXPECT_LE(largestIndex(v, atlasOverlayPiece), 15);
       EXPECT_GE(countInk(v, atlasOverlayPiece), area(atlasOverlayPiece) / 2);
       const SlotView tint = archiveSlot(8);
       EXPECT_TRUE(std::equal(v.palette(), v.palette() + 48, tint.palette())) << "entries 0..15 differ from slot 8's";
     }},
    {"AtlasBandStepsUncoverWholeSyllables", 11,
     [](const SlotView& v) {
       for (const Band& band : revealBands) {
         int start = 0;
         for (int width : band.widths) {
           SCOPED_TRACE("band at row " + std::to_string(band.firstRow) + ", width " + std::to_string(width));
           // The last column a step shows holds no word's ink, so no letter is cut; the
           // syllable ends close to it and the step uncovers something.
           EXPECT_EQ(countWordInk(v, {width - 1, band.firstRow, width - 1, band.lastRow}), 0);
           EXPECT_GT(countWordInk(v, {width - 6, band.firstRow, width - 2, band.lastRow}), 0);
           EXPECT_GT(countWordInk(v, {start, band.firstRow, width - 1, band.lastRow}), 20);
           start = width;
         }
         EXPECT_EQ(countInk(v, {start, band.firstRow, atlasBlock.firstCol - 1, band.lastRow}), 0)
             << "ink that no step reveals";
       }
     }},
    {"AtlasBandsAreLitStripsAsLongAsTheirLastStep", 11,
     [](const SlotView& v) {
       // Seen from across a room a band is a strip of light with dark words in it, not thin
       // type on black: its rows are drawn from column 0 to its last width, mostly in the
       // strip's light.
       for (const Band& band : revealBands) {
         const PixelRect strip{0, band.firstRow, band.widths.back() - 1, band.lastRow};
         EXPECT_GE(countInk(v, strip), area(strip) * 95 / 100) << "band at row " << band.firstRow;
         EXPECT_GE(countInk(v, strip) - countWordInk(v, strip), area(strip) / 2) << "band at row " << band.firstRow;
       }
     }},
    {"AtlasHasClosingLogoAndBlock", 11,
     [](const SlotView& v) {
       EXPECT_GE(countInk(v, {0, 0, 319, 36}), 2000);
       EXPECT_GT(countInk(v, {0, 0, 59, 36}), 0) << "logo does not span the screen";
       EXPECT_GT(countInk(v, {260, 0, 319, 36}), 0) << "logo does not span the screen";
       EXPECT_GE(countInk(v, atlasBlock), 500);
     }},
    {"BumpMapIsASmoothRelief", 1,
     [](const SlotView& v) {
       expectSmooth(v, 16, 6);
       EXPECT_GE(largestIndex(v, whole(v)), 128);
     }},
    {"CutoutPiecesAndTheirDarkWrapColumn", 12,
     [](const SlotView& v) {
       EXPECT_EQ(countInk(v, {0, 2, 0, 87}), 0) << "the first piece's wrapped column";
       for (const PixelRect& piece : cutoutPieces) {
         EXPECT_GE(countInk(v, piece), area(piece) * 6 / 10) << "piece at " << piece.firstCol << ", " << piece.firstRow;
       }
       EXPECT_EQ(brightness(v.colour(0)), 0);
     }},
    {"CutoutPiecesAreLitTiles", 12,
     [](const SlotView& v) {
       // Each piece reads from across a room as a tile of colour, not a dark plate on the black
       // screen: most of its pixels are well away from black.
       for (const PixelRect& piece : cutoutPieces) {
         int lit = 0;
         for (int y = piece.firstRow; y <= piece.lastRow; ++y) {
           for (int x = piece.firstCol; x <= piece.lastCol; ++x) lit += brightness(v.colour(v.at(x, y))) >= 45;
         }
         EXPECT_GE(lit, area(piece) * 3 / 4) << "piece at " << piece.firstCol << ", " << piece.firstRow;
       }
     }},
    {"LightReliefHasCrispBevelsUnderABlackToBrightRamp", 13,
     [](const SlotView& v) {
       expectCrispBevels(v);
       EXPECT_EQ(brightness(v.colour(0)), 0);
       EXPECT_GE(brightness(v.colour(255)), 180);
       for (int e = 1; e < 256; ++e) {
         for (int c = 0; c < 3; ++c) {
           const int rise = v.colour(e)[size_t(c)] - v.colour(e - 1)[size_t(c)];
           ASSERT_TRUE(rise >= 0 && rise <= 2) << "entry " << e << ", component " << c;
         }
       }
     }},
    {"TextureBandsOnADarkBackground", 14,
     [](const SlotView& v) {
       expectInkOnlyIn(v, {{0, 5, 210, 58}, {0, 74, 255, 216}, {0, 221, 241, 278}}, 1500);
       EXPECT_LE(brightness(v.colour(0)), 12);
     }},
    {"CreditsAreCentredLinesInOneColour", 15,
     [](const SlotView& v) {
       std::set<int> values;
       // A line ends after a few blank rows (fewer lie between an i and its dot).
       int lines = 0, tallest = 0, lineTop = -1, lineBottom = -1, lineLeft = 320, lineRight = -1;
       for (int y = 0; y <= v.rows; ++y) {
         int left = 320, right = -1;
         for (int x = 0; y < v.rows && x < 320; ++x) {
           if (v.at(x, y) == 0) continue;
           values.insert(v.at(x, y));
           left = std::min(left, x);
           right = std::max(right, x);
         }
         if (right >= 0) {
           if (lineTop < 0) lineTop = y;
           lineBottom = y;
           lineLeft = std::min(lineLeft, left);
           lineRight = std::max(lineRight, right);
         } else if (lineTop >= 0 && (y - lineBottom > 6 || y == v.rows)) {
           ++lines;
           tallest = std::max(tallest, lineBottom + 1 - lineTop);
           EXPECT_NEAR((lineLeft + lineRight) / 2.0, 159.5, 3) << "line at row " << lineTop;
           lineTop = -1, lineLeft = 320, lineRight = -1;
         }
       }
       EXPECT_EQ(values.size(), 1u);
       EXPECT_GE(lines, 8);
       EXPECT_GE(tallest, 30);
     }},
};

void PrintTo(const Rule& rule, std::ostream* out) { *out << rule.name; }

class SlotRule : public testing::TestWithParam<Rule> {};

TEST_P(SlotRule, Holds) {
  ASSERT_EQ(generatedArchive().size(), archiveFileBytes);
  GetParam().check(archiveSlot(GetParam().slot));
}

INSTANTIATE_TEST_SUITE_P(GeneratedArchive, SlotRule, testing::ValuesIn(rules),
                         [](const testing::TestParamInfo<Rule>& info) {
                           return "Slot" + std::to_string(info.param.slot) + "_" + info.param.name;
                         });

}  // namespace
