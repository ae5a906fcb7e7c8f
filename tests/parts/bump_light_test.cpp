// The bump-mapped moving light: the light map and the light's path, frames on flat and sloped
// ground, the end on order 19 or after 298 frames, the palette passes, and the buffers as the
// part leaves them. The height field and its palette come from an archive written by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bump_stage.h"
#include "gfx/raster.h"
#include "parts/bump_light_frame.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "support/show_fixture.h"

namespace {

using Picture = std::vector<uint8_t>;

constexpr int heightSlot = 13;

std::vector<uint8_t> lightMap() {
  std::vector<uint8_t> map(65536);
  buildLightMap(map.data());
  return map;
}

uint8_t mapAt(const std::vector<uint8_t>& map, int row, int column) { return map[size_t(row * 256 + column)]; }

// Components from 0 up, so the floor at 0 shows in the fades.
std::array<uint8_t, 3> heightEntry(int i) { return {uint8_t(i % 64), uint8_t((i * 7 + 5) % 64), uint8_t(63 - i % 64)}; }

SyntheticArchive lightArchive(const std::function<uint8_t(int x, int y)>& heights) {
  SyntheticArchive a;
  a.setPicture(heightSlot, heights);
  a.setPalette(heightSlot, heightEntry);
  return a;
}

// A frame on flat ground with the window at (ox, oy): window pixel (x, y) shows map row y + 1
// (row 256 being row 0), column x.
Picture flatFrame(const std::vector<uint8_t>& map, int ox, int oy) {
  Picture f(64000, 0);
  for (int y = 1; y <= 255; ++y) {
    for (int x = 1; x <= 255; ++x) {
      const int sx = x + ox, sy = y + oy;
      if (sx >= 1 && sx <= 318 && sy >= 1 && sy <= 198) f[size_t(sy * 320 + sx)] = mapAt(map, (y + 1) % 256, x);
    }
  }
  return f;
}

// The palette after `green` passes over green and `redBlue` over red and blue.
Palette faded(const Palette& p, int green, int redBlue) {
  Palette out = p;
  for (size_t i = 0; i < 768; ++i) {
    const int steps = i % 3 == 1 ? green : redBlue;
    out[i] = uint8_t(std::max(0, int(p[i]) - steps));
  }
  return out;
}

// The part on a stage with its song position scripted and every picture it shows logged.
struct LightRun {
  LightRun(const SyntheticArchive& archive, const std::string& name, std::vector<ScriptedRow> song)
      : stage(archive.writeFolder(name)) {
    stage.pc().addObserver(&log);
    stage.script(std::move(song));
  }
  int run() { return stage.run(bumpLightPart); }

  // The light's frames, one per refresh: everything shown that is not black.
  std::vector<const ShownPicture*> frames() const {
    std::vector<const ShownPicture*> out;
    for (const ShownPicture& s : log.shown) {
      if (!allPixels(s.pixels.data(), 0)) out.push_back(&s);
    }
    return out;
  }

  ShownLog log;
  ShowStage stage;
};

TEST(LightMap, TellingValues) {
  const std::vector<uint8_t> map = lightMap();
  struct Value {
    int x, y, value;
  };
  for (const Value& v : {Value{128, 128, 255},
                         {129, 128, 252},
                         {138, 128, 226},
                         {0, 128, 2},
                         {255, 128, 2},
                         {128, 0, 2},
                         {128, 255, 2},
                         {0, 0, 22},
                         {255, 0, 21},
                         {0, 255, 21},
                         {255, 255, 20}}) {
    EXPECT_EQ(mapAt(map, v.y, v.x), v.value) << v.x << "," << v.y;
  }
  // Dark exactly on a ring between distances of about 131 and 154 from the centre.
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      const double d = std::hypot(x - 128, y - 128);
      if (d < 130.5 || d >= 154) {
        ASSERT_GT(mapAt(map, y, x), 0) << x << "," << y;
      }
      if (d >= 131 && d <= 153.5) {
        ASSERT_EQ(mapAt(map, y, x), 0) << x << "," << y;
      }
    }
  }
}

TEST(LightPath, TellingEntriesAndRanges) {
  int32_t xs[lightPathSteps], ys[lightPathSteps];
  buildLightPath(xs, ys);
  struct Entry {
    int i, x, y;
  };
  // At 180 degrees the cosine stays just above -1 with this pi, so x is -94 + 20.
  for (const Entry& e : {Entry{0, 115, -20}, {30, 20, 51}, {60, -74, -20}, {90, 20, -91}}) {
    EXPECT_EQ(xs[e.i], e.x) << e.i;
    EXPECT_EQ(ys[e.i], e.y) << e.i;
  }
  EXPECT_EQ(*std::min_element(xs, xs + lightPathSteps), -74);
  EXPECT_EQ(*std::max_element(xs, xs + lightPathSteps), 115);
  EXPECT_EQ(*std::min_element(ys, ys + lightPathSteps), -91);
  EXPECT_EQ(*std::max_element(ys, ys + lightPathSteps), 51);
}

TEST(BumpLight, FlatGroundShowsTheMapOneRowHigherAndThePartLeavesPictureBlocks) {
  // Flat at any height: only differences of heights count.
  const SyntheticArchive archive = lightArchive([](int, int) { return uint8_t(77); });
  LightRun r(archive, "light_flat", {{0, 18, 1}});
  BlockWatch watch(workBuffer3);
  r.stage.pc().addObserver(&watch);
  clearPicture(workBuffer4, 5);
  clearPicture(workBuffer5, 99);
  const size_t blocks = r.stage.pc().blocksInUse();
  ASSERT_EQ(r.run(), -1);

  const std::vector<uint8_t> map = lightMap();
  const std::vector<const ShownPicture*> frames = r.frames();
  ASSERT_EQ(frames.size(), 298u);
  struct Frame {
    int index, ox, oy;
  };
  // The path repeats after 120 frames; at path step 90 the window's last row, map row 0, shows
  // in screen row 164.
  for (const Frame& f : {Frame{0, 115, -20}, {30, 20, 51}, {60, -74, -20}, {90, 20, -91}, {120, 115, -20}}) {
    SCOPED_TRACE(f.index);
    const Picture want = flatFrame(map, f.ox, f.oy);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), frames[size_t(f.index)]->pixels.begin()));
  }

  EXPECT_GE(watch.largest, 65536u);
  EXPECT_TRUE(isPictureBlock(workBuffer3));
  EXPECT_EQ(r.stage.pc().blocksInUse(), blocks);
  for (const uint8_t* b : {screen, workBuffer1, workBuffer2, workBuffer3, workBuffer4}) EXPECT_TRUE(allPixels(b, 0));
  EXPECT_TRUE(allPixels(workBuffer5, 99));
}

TEST(BumpLight, SlopesBendTheLookupByHalfTheDifferenceRoundedDown) {
  // Raised pixels on flat ground at 0. Right minus left moves the map column, below minus above
  // the map row; a column past 255 carries into the next row, and rows wrap at 256.
  const SyntheticArchive archive = lightArchive([](int x, int y) {
    if ((x == 303 && y == 107) || (x == 243 && y == 167)) return uint8_t(3);
    if (x == 270 && y == 89) return uint8_t(255);
    return uint8_t(0);
  });
  LightRun r(archive, "light_slopes", {{0, 18, 1}});
  ASSERT_EQ(r.run(), -1);
  const std::vector<uint8_t> map = lightMap();
  const std::vector<const ShownPicture*> frames = r.frames();
  ASSERT_GT(frames.size(), 30u);

  struct Bent {
    int frame, x, y, row, column;
  };
  // Frame 0: window at (115, -20), so screen (x, y) is window (x - 115, y + 20). Frame 30:
  // window at (20, 51).
  for (const Bent& b : {// Height 3 right of the centre: -3 halves to -2, +3 to +1.
                        // (The map changes along columns there, so only those neighbours tell.)
                        Bent{0, 304, 107, 128, 187},
                        {0, 302, 107, 128, 188},
                        // Height 3 below the centre, where the map changes along rows.
                        {0, 243, 168, 187, 128},
                        {0, 243, 166, 188, 128},
                        // Height 255: window column 249 + 127 carries into the next row.
                        {30, 269, 89, 40, 120},
                        {30, 271, 89, 39, 123},
                        {30, 270, 90, 168, 250},
                        {30, 270, 88, 165, 250}}) {
    EXPECT_EQ(frames[size_t(b.frame)]->at(b.x, b.y), mapAt(map, b.row, b.column))
        << "frame " << b.frame << " at " << b.x << "," << b.y;
  }
}

TEST(BumpLight, EndsOnOrder19OrAfter298FramesAndFadesGreenThenRedAndBlue) {
  struct Case {
    const char* name;
    std::vector<ScriptedRow> song;
    size_t frames;  // 0: ends on order 19 (or later) at order19Ms
    int64_t order19Ms;
  };
  const std::vector<Case> cases = {
      {"order 19 at entry", {{0, 19, 1}}, 1, 0},
      {"order 19 later", {{0, 18, 1}, {2000, 19, 1}}, 0, 2000},
      {"order 20, past 19, ends it too", {{0, 18, 1}, {1000, 20, 1}}, 0, 1000},
      {"order stays 18", {{0, 18, 1}}, 298, 0},
  };
  const SyntheticArchive archive = lightArchive([](int x, int y) { return uint8_t((x * x + y * 3) % 256); });
  const Palette original = archive.palette(heightSlot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LightRun r(archive, "light_end", c.song);
    ASSERT_EQ(r.run(), -1);
    const std::vector<const ShownPicture*> frames = r.frames();
    const size_t n = frames.size();
    if (c.frames != 0) {
      EXPECT_EQ(n, c.frames);
    } else {
      // The order is tested after each frame: the last frame began after it came, the one
      // before it earlier.
      ASSERT_GE(n, 2u);
      EXPECT_LT(n, 298u);
      EXPECT_GE(frames[n - 1]->ms, double(c.order19Ms));
      EXPECT_LT(frames[n - 2]->ms, double(c.order19Ms) + 1000.0 / 70);
    }
    // Frame k (from 0) is shown after its own passes: green from the 120th frame, red and blue
    // from the 239th.
    for (size_t k = 0; k < n; ++k) {
      ASSERT_EQ(frames[k]->palette, faded(original, std::max(0, int(k) - 118), std::max(0, int(k) - 237))) << k;
    }
    EXPECT_EQ(r.stage.pc().dac(), faded(original, std::max(0, int(n) - 119), std::max(0, int(n) - 238)));
    EXPECT_TRUE(allPixels(screen, 0));
  }
}

}  // namespace
