// The gathering points and the bump sweep: the sweep's path, the points' walk and glow, the limit
// of 440 points, the waits between the two phases, the band seen through a flat and a sloped bump
// map, and the buffers as the part leaves them. The pictures come from an archive written by the
// test; the tall picture's pixels encode their place, so a texel from the wrong row or column
// shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bump_stage.h"
#include "gfx/raster.h"
#include "parts/bump_sweep_frame.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "support/show_fixture.h"

namespace {

using Picture = std::vector<uint8_t>;

constexpr int pointSlot = 10, bumpSlot = 1, bandSlot = 14;

// Which rectangle of the tall picture each pass lays into the texture, and how far its rows move.
struct Band {
  int firstRow, lastRow, lastColumn, shift;
};
constexpr Band bands[3] = {{5, 58, 210, 69}, {74, 216, 255, -40}, {221, 278, 241, -110}};

std::array<uint8_t, 3> bandEntry(int i) { return {uint8_t(i % 64), uint8_t((i / 4) % 64), uint8_t(63 - i % 64)}; }

// Pixels of the tall picture are 64 or more, above anything the first phase draws, and differ
// between neighbouring rows and columns.
SyntheticArchive sweepArchive(const std::function<uint8_t(int x, int y)>& bump,
                              const std::vector<std::pair<int, int>>& points) {
  SyntheticArchive a;
  for (auto [x, y] : points) a.set(pointSlot, x, y, 200);
  a.setPalette(pointSlot, [](int) { return std::array<uint8_t, 3>{1, 2, 3}; });
  a.setPicture(bumpSlot, bump);
  a.setPicture(bandSlot, [](int x, int y) { return uint8_t((x * 3 + y * 17) % 192 + 64); });
  a.setPalette(bandSlot, bandEntry);
  return a;
}

uint8_t texel(const SyntheticArchive& a, int pass, int row, int column) {
  const Band& b = bands[pass];
  const int source = row - b.shift;
  if (source < b.firstRow || source > b.lastRow || column > b.lastColumn) return 0;
  return a.pixel(bandSlot, column, source);
}

// A screen pixel whose lookup is bent by a slope: it shows texture (row, column).
struct Bent {
  int x, y, row, column;
};

// A sweep frame with the window at (ox, oy): on flat ground window pixel (i, j) shows texture row
// j + 1 (row 256 being row 0), column i; the bent pixels show what they name.
Picture sweepFrame(const SyntheticArchive& a, int pass, int ox, int oy, const std::vector<Bent>& bent = {}) {
  Picture f(64000, 0);
  for (int j = 1; j <= 255; ++j) {
    for (int i = 1; i <= 255; ++i) {
      const int x = ox + i, y = oy + j;
      if (x >= 1 && x <= 318 && y >= 1 && y <= 198) f[size_t(y * 320 + x)] = texel(a, pass, (j + 1) % 256, i);
    }
  }
  for (const Bent& b : bent) f[size_t(b.y * 320 + b.x)] = texel(a, pass, b.row, b.column);
  return f;
}

bool wasShown(const ShownLog& log, const Picture& p) {
  for (const ShownPicture& s : log.shown) {
    if (std::equal(p.begin(), p.end(), s.pixels.begin())) return true;
  }
  return false;
}

bool sweeping(const ShownPicture& s) {
  return std::any_of(s.pixels.begin(), s.pixels.end(), [](uint8_t p) { return p >= 64; });
}

// The frames of the first phase, each where it was first shown: not black, nothing above 63. The
// last one may be seen in the sweep's palette only, so the palette does not count here.
std::vector<const ShownPicture*> gatherFrames(const ShownLog& log) {
  std::vector<const ShownPicture*> frames;
  for (const ShownPicture& s : log.shown) {
    if (allPixels(s.pixels.data(), 0) || sweeping(s)) continue;
    if (frames.empty() || frames.back()->pixels != s.pixels) frames.push_back(&s);
  }
  return frames;
}

// Entries 0..63 grey, the rest as the picture of points left them.
Palette greyRamp() {
  Palette p{};
  for (int k = 0; k < 256; ++k) {
    const std::array<uint8_t, 3> c = k < 64 ? std::array<uint8_t, 3>{uint8_t(k), uint8_t(k), uint8_t(k)}
                                            : std::array<uint8_t, 3>{1, 2, 3};
    std::memcpy(&p[size_t(3 * k)], c.data(), 3);
  }
  return p;
}

// The part on a stage with its song position held at `song` and everything it shows logged.
struct SweepRun {
  SweepRun(const SyntheticArchive& archive, const std::string& name, std::vector<ScriptedRow> song = {{0, 13, 1}})
      : stage(archive.writeFolder(name)) {
    stage.pc().addObserver(&log);
    stage.script(std::move(song));
  }
  int run() { return stage.run(pointsAndBumpPart); }

  ShownLog log;
  ShowStage stage;
};

TEST(SweepPath, TellingEntriesAndRanges) {
  SweepPath path{};
  buildSweepPath(path);
  EXPECT_EQ(path.length, 240);
  struct Entry {
    int degrees, x, y;
  };
  // 180, 360 and 540 degrees land on 126, 414 and 6 because the angle uses 3.1415926.
  for (const Entry& e : {Entry{0, 310, 0},
                         {45, 289, -5},
                         {90, 240, -9},
                         {180, 126, 0},
                         {270, 240, 16},
                         {360, 414, 0},
                         {450, 240, -23},
                         {540, 6, 0},
                         {630, 240, 30},
                         {717, 533, 1}}) {
    SCOPED_TRACE(e.degrees);
    EXPECT_EQ(path.origins[e.degrees / 3].x, e.x);
    EXPECT_EQ(path.origins[e.degrees / 3].y, e.y);
  }
  int minX = 1000, maxX = -1000, minY = 1000, maxY = -1000;
  for (int n = 0; n < 240; ++n) {
    const WindowOrigin o = path.origins[n];
    minX = std::min(minX, o.x), maxX = std::max(maxX, o.x), minY = std::min(minY, o.y), maxY = std::max(maxY, o.y);
    // Off the screen to the right exactly for entries 101..142 and 216..239.
    EXPECT_EQ(o.x >= 318, (n >= 101 && n <= 142) || n >= 216) << n;
  }
  EXPECT_EQ(minX, 5);
  EXPECT_EQ(maxX, 533);
  EXPECT_EQ(minY, -23);
  EXPECT_EQ(maxY, 30);
}

TEST(GatheringPoints, PointsWalkDiagonallyThenStraightAndStopAtColumn300) {
  // P1 heads for (310, 12), P2 for (20, 150); both start in the top-left corner.
  const SyntheticArchive archive = sweepArchive([](int, int) { return uint8_t(0); }, {{310, 12}, {20, 150}});
  SweepRun r(archive, "walk");
  ASSERT_EQ(r.run(), -1);
  const std::vector<const ShownPicture*> frames = gatherFrames(r.log);
  ASSERT_EQ(frames.size(), 300u);

  // A point of 63 lends its four neighbours 15 each in the smoothed frame; the outer rows and
  // columns are never written.
  std::vector<int> lit;
  for (int p = 0; p < 64000; ++p) {
    if (frames[0]->pixels[size_t(p)] != 0) lit.push_back(p);
  }
  EXPECT_EQ(lit, (std::vector<int>{1 * 320 + 2, 2 * 320 + 1}));
  EXPECT_EQ(frames[0]->at(2, 1), 15);
  EXPECT_EQ(frames[0]->palette, greyRamp());

  // Where the points are after frame f, and the last lit column and row while a point still
  // moves that way (-1: not determined).
  struct Moment {
    int frame, p1x, p1y, p2x, p2y, lastColumn, lastRow;
  };
  for (const Moment& m : {Moment{10, 11, 11, 11, 11, 12, 12},
                          {11, 12, 12, 12, 12, 13, 13},
                          {19, 20, 12, 20, 20, 21, 21},
                          {50, 51, 12, 20, 51, 52, 52},
                          {149, 150, 12, 20, 150, 151, 151},
                          {299, 300, 12, 20, 150, 301, -1}}) {
    SCOPED_TRACE(m.frame);
    const ShownPicture& f = *frames[size_t(m.frame)];
    for (auto [x, y] : {std::pair{m.p1x, m.p1y}, {m.p2x, m.p2y}}) {
      EXPECT_GE(f.at(x + 1, y), 15) << x << "," << y;
      EXPECT_GE(f.at(x - 1, y), 15) << x << "," << y;
      EXPECT_GE(f.at(x, y + 1), 15) << x << "," << y;
      EXPECT_GE(f.at(x, y - 1), 15) << x << "," << y;
    }
    int lastColumn = 0, lastRow = 0;
    for (int y = 0; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) {
        if (f.at(x, y) != 0) lastColumn = std::max(lastColumn, x), lastRow = std::max(lastRow, y);
      }
    }
    EXPECT_EQ(lastColumn, m.lastColumn);
    if (m.lastRow >= 0) {
      EXPECT_EQ(lastRow, m.lastRow);
    }
  }
}

TEST(GatheringPoints, TakesTheFirst440PixelsAndStartsAfreshOnEveryEntry) {
  // 320 pixels in row 5 and 120 in row 100 fill the table; the 200 in row 190 are left out.
  std::vector<std::pair<int, int>> many;
  for (int x = 0; x < 320; ++x) many.push_back({x, 5});
  for (int x = 0; x < 120; ++x) many.push_back({x, 100});
  for (int x = 0; x < 200; ++x) many.push_back({x, 190});
  {
    SweepRun r(sweepArchive([](int, int) { return uint8_t(0); }, many), "many");
    ASSERT_EQ(r.run(), -1);
    const ShownPicture& last = *gatherFrames(r.log).back();
    EXPECT_GE(last.at(60, 101), 15);
    for (int y = 150; y < 200; ++y) {
      for (int x = 0; x < 320; ++x) ASSERT_EQ(last.at(x, y), 0) << x << "," << y;
    }
  }
  // One point after a full table: the other 439 are back in the corner, where nobody sees them.
  SweepRun r(sweepArchive([](int, int) { return uint8_t(0); }, {{50, 50}}), "one");
  ASSERT_EQ(r.run(), -1);
  const ShownPicture& last = *gatherFrames(r.log).back();
  EXPECT_GE(last.at(51, 50), 15);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      if (std::abs(x - 50) > 10 || std::abs(y - 50) > 10) {
        ASSERT_EQ(last.at(x, y), 0) << x << "," << y;
      }
    }
  }
}

TEST(GatheringPoints, BeforeOrder13TheLastFrameIsHeld500MsAndTheSweepWaitsForIt) {
  struct Case {
    const char* name;
    int64_t order13Ms;
    double minHold, maxHold;  // from the last gathered frame to the sweep's palette, in ms
  };
  // The 300 frames end after about 4.3 s. Without the hold the last frame is first seen in the
  // sweep's palette.
  for (const Case& c : {Case{"order 13 already", 0, 0, 0}, Case{"order 13 during the hold", 4500, 485, 515},
                        Case{"order 13 later", 10000, 485, 515}}) {
    SCOPED_TRACE(c.name);
    const SyntheticArchive archive = sweepArchive([](int, int) { return uint8_t(0); }, {{100, 100}});
    SweepRun r(archive, "hold", {{0, 12, 1}, {c.order13Ms, 13, 1}});
    ASSERT_EQ(r.run(), -1);

    const ShownPicture* lastGathered = gatherFrames(r.log).back();
    const ShownPicture* switched = nullptr;
    const ShownPicture* swept = nullptr;
    for (const ShownPicture& s : r.log.shown) {
      if (!switched && s.palette == archive.palette(bandSlot)) switched = &s;
      if (!swept && sweeping(s)) swept = &s;
    }
    ASSERT_NE(switched, nullptr);
    ASSERT_NE(swept, nullptr);
    EXPECT_GE(switched->ms - lastGathered->ms, c.minHold);
    EXPECT_LE(switched->ms - lastGathered->ms, c.maxHold);
    const double sweepFrom = std::max(switched->ms, double(c.order13Ms));
    EXPECT_GE(swept->ms, sweepFrom);
    EXPECT_LT(swept->ms, sweepFrom + 30);
  }
}

TEST(BumpSweep, AFlatMapShowsTheBandOneRowHigherAndThePartLeavesPictureBlocks) {
  // Flat at any height: only differences of heights count.
  const SyntheticArchive archive = sweepArchive([](int, int) { return uint8_t(77); }, {});
  SweepRun r(archive, "flat");
  BlockWatch texture(workBuffer2), tall(workBuffer4);
  r.stage.pc().addObserver(&texture);
  r.stage.pc().addObserver(&tall);
  clearPicture(workBuffer5, 99);
  const size_t blocks = r.stage.pc().blocksInUse();
  ASSERT_EQ(r.run(), -1);

  struct Frame {
    int pass, ox, oy;  // path entries 180, 60, 30, 90 and 0
  };
  for (const Frame& f : {Frame{0, 6, 0}, {1, 126, 0}, {2, 240, -9}, {0, 240, 16}, {2, 310, 0}}) {
    SCOPED_TRACE(testing::Message() << "pass " << f.pass << " at " << f.ox << "," << f.oy);
    EXPECT_TRUE(wasShown(r.log, sweepFrame(archive, f.pass, f.ox, f.oy)));
  }

  // The sweep ran in a 65536-byte texture and the whole 96000-byte picture; both went back.
  EXPECT_GE(texture.largest, 65536u);
  EXPECT_GE(tall.largest, 96000u);
  EXPECT_TRUE(isPictureBlock(workBuffer2));
  EXPECT_TRUE(isPictureBlock(workBuffer4));
  EXPECT_EQ(r.stage.pc().blocksInUse(), blocks);

  EXPECT_TRUE(allPixels(screen, 0));
  EXPECT_EQ(r.stage.pc().dac(), archive.palette(bandSlot));
  EXPECT_EQ(std::memcmp(archivePalette, archive.palette(bandSlot).data(), 768), 0);
  EXPECT_TRUE(allPixels(workBuffer1, 77));
  EXPECT_TRUE(allPixels(workBuffer3, 0));
  EXPECT_TRUE(allPixels(workBuffer5, 99));
}

TEST(BumpSweep, SlopesBendTheLookupByHalfTheDifferenceRoundedDown) {
  // Three raised pixels on flat ground at 0. The window of path entry 180 (ox 6, oy 0) in
  // pass 1 covers them: window pixel (i, j) is screen pixel (6 + i, j) and shows texture row
  // j + 1, column i, unless a neighbour bends it. Left minus right moves the column, above minus
  // below the row; a column past 255 carries into the next row, and rows wrap at 256.
  const SyntheticArchive archive = sweepArchive(
      [](int x, int y) {
        if (x == 100 && y == 60) return uint8_t(3);
        if ((x == 258 && y == 100) || (x == 150 && y == 170)) return uint8_t(255);
        return uint8_t(0);
      },
      {});
  SweepRun r(archive, "slopes");
  ASSERT_EQ(r.run(), -1);
  const std::vector<Bent> bent = {
      // Height 3: +3 halves to +1, -3 to -2.
      {101, 60, 61, 96},
      {99, 60, 61, 91},
      {100, 61, 63, 94},
      {100, 59, 58, 94},
      // Height 255 near the window's right edge: +127 carries column 380 into row 102, -128.
      {259, 100, 102, 124},
      {257, 100, 101, 123},
      {258, 101, 229, 252},
      {258, 99, 228, 252},
      // Height 255 low in the window: row 172 + 127 wraps to 43; 145 + 127 carries.
      {150, 171, 43, 144},
      {150, 169, 42, 144},
      {151, 170, 172, 16},
      {149, 170, 171, 15}};
  EXPECT_TRUE(wasShown(r.log, sweepFrame(archive, 1, 6, 0, bent)));
}

}  // namespace
