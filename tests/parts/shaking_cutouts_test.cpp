// The shaking cut-outs over a synthetic atlas: which pieces each order and row shows and where,
// the flash phase of piece 2 kept across frames where it is not due, the shake advancing on
// every frame, the song position read afresh by every condition but the first, and the part's
// setup, pacing and exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gfx/raster.h"
#include "music/song_position.h"
#include "parts/parts.h"
#include "parts/shaking_cutouts_frame.h"
#include "picture_model.h"
#include "stage/globals.h"
#include "support/screen_log.h"
#include "support/show_fixture.h"
#include "support/synthetic_archive.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr int atlasSlot = 12;
constexpr int32_t shakeX[8] = {130, 128, 140, 134, 132, 136, 128, 120};
constexpr double refreshMs = 1000.0 / 70;

// The pieces as laid for shake position x.
std::vector<Rect> piece(int n, int32_t x) {
  switch (n) {
    case 1: return {{x, 0, 164, 1, 156, 85}};
    case 2: return {{0, 0, 0, 0, 135, 141}};
    case 3: return {{0, 75, 176, 88, 138, 38}};
    case 4: return {{130, 110, 209, 128, 110, 71}};
    case 5: return {{91, 79, 0, 157, 137, 42}};
    case 6: return {{x, 50, 139, 169, 63, 16}, {x, 140, 139, 169, 63, 16}};
  }
  return {};
}

// A frame with these pieces, in table order, on colour 0.
Picture frameOf(const std::vector<int>& pieces, int32_t x) {
  static const Picture atlas = patternPicture();
  Picture f{};
  for (int n : pieces) {
    for (const Rect& r : piece(n, x)) copyRect(f, atlas, r);
  }
  return f;
}

SyntheticArchive atlasArchive() {
  SyntheticArchive a;
  a.setPicture(atlasSlot, patternPixel);
  a.setPalette(atlasSlot, [](int i) { return Rgb{uint8_t(i % 64), uint8_t(63 - i % 64), uint8_t(i / 4)}; });
  return a;
}

// A stage without an archive, the atlas put straight into workBuffer1, the frame code driven one
// frame at a time with the song position set between frames.
struct AtlasStage {
  AtlasStage() : stage(dataFolder("cutout_frames", {"vt.dat", "intro.xm", "main.xm"})) {
    const Picture atlas = patternPicture();
    std::copy(atlas.begin(), atlas.end(), workBuffer1);
    resetCutouts();
    clearPicture(workBuffer2, 0);
  }
  ShowStage stage;
};

TEST(ShakingCutouts, EachOrderAndRowShowsItsPieces) {
  struct Case {
    uint16_t order, row;
    std::vector<int> pieces;
  };
  const Case cases[] = {
      {15, 0, {}},  {15, 1, {1}},  {15, 32, {1}},    {15, 33, {1, 2}}, {15, 59, {1, 2}}, {15, 60, {}},
      {16, 0, {}},  {16, 1, {3}},  {16, 32, {3}},    {16, 33, {3, 4}}, {16, 59, {3, 4}}, {16, 60, {}},
      {17, 0, {5}}, {17, 32, {5}}, {17, 33, {5, 6}}, {17, 59, {5, 6}}, {17, 60, {5}},    {17, 200, {5}},
  };
  const SyntheticArchive archive = atlasArchive();
  const std::string folder = archive.writeFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " row " << c.row);
    ShowStage stage(folder);
    // One frame at this position, then order 18 before the second.
    const int64_t t0 = int64_t(stage.nowMs());
    stage.script({{0, c.order, c.row}, {t0 + 40, 18, 1}});
    ASSERT_EQ(stage.run(shakingCutoutsPart), -1);
    EXPECT_TRUE(samePicture(screen, frameOf(c.pieces, shakeX[0])));
  }
}

TEST(ShakingCutouts, TheFirstPieceTakesItsLastColumnFromTheNextAtlasRow) {
  AtlasStage b;
  setSongPositionScript([](int64_t) { return SongPosition{15, 1}; });
  ASSERT_TRUE(runCutoutsFrame());
  for (int y = 0; y <= 85; ++y) EXPECT_EQ(screen[y * 320 + 130 + 156], patternPixel(0, y + 2)) << y;
}

TEST(ShakingCutouts, TheFlashKeepsItsPhaseAndTheShakeAdvancesEveryFrame) {
  struct Step {
    uint16_t order, row;
    std::vector<int> pieces;
  };
  const Step steps[] = {
      {15, 33, {1, 2}}, {15, 40, {1}},    {15, 59, {1, 2}}, {15, 60, {}},  // not due: the phase stays where it was
      {16, 40, {3, 4}}, {15, 33, {1}},                                     // the pattern goes on from the stored phase
      {15, 34, {1, 2}}, {17, 33, {5, 6}}, {17, 59, {5, 6}},  // the ninth frame: the shake table starts again
      {17, 10, {5}},
  };
  AtlasStage b;
  SongPosition now;
  setSongPositionScript([&now](int64_t) { return now; });
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "frame " << frame << ": order " << s.order << " row " << s.row);
    now = {s.order, s.row};
    ASSERT_TRUE(runCutoutsFrame());
    EXPECT_TRUE(samePicture(screen, frameOf(s.pieces, shakeX[frame % 8])));
    EXPECT_TRUE(samePicture(workBuffer2, Picture{}));
    ++frame;
  }
  now = {18, 1};
  const Picture last = frameOf(steps[std::size(steps) - 1].pieces, shakeX[(frame - 1) % 8]);
  EXPECT_FALSE(runCutoutsFrame());
  EXPECT_TRUE(samePicture(screen, last));
}

TEST(ShakingCutouts, OnlyTheFirstPieceUsesTheOrderOfTheLoopTest) {
  // The loop test sees order 15; every later reading sees order 17, row 40.
  AtlasStage b;
  auto readings = std::make_shared<int>(0);
  setSongPositionScript([readings](int64_t) { return ++*readings == 1 ? SongPosition{15, 40} : SongPosition{17, 40}; });
  ASSERT_TRUE(runCutoutsFrame());
  EXPECT_TRUE(samePicture(screen, frameOf({1, 5, 6}, shakeX[0])));
}

TEST(ShakingCutouts, SetsUpOnColourZeroPacesBy80MsAndEndsAtOrder18) {
  const SyntheticArchive archive = atlasArchive();
  ShowStage stage(archive.writeFolder());
  ScreenLog log;
  stage.pc().addObserver(&log);
  // What the part finds must not show: a screen, a frame buffer and an atlas buffer in use.
  clearPicture(screen, 77);
  clearPicture(workBuffer1, 5);
  clearPicture(workBuffer2, 99);
  const size_t blocks = stage.pc().blocksInUse();
  const int64_t t0 = int64_t(stage.nowMs());
  const int64_t end = t0 + 1200;
  stage.script({{0, 15, 33}, {t0 + 400, 16, 40}, {t0 + 800, 17, 40}, {end, 18, 1}});
  ASSERT_EQ(stage.run(shakingCutoutsPart), -1);

  // It returns only at the top of a frame: within one frame's pause after order 18.
  EXPECT_GE(stage.nowMs(), double(end));
  EXPECT_LT(stage.nowMs(), double(end) + 80 + 2 * refreshMs);

  // The old screen, black from the setup, then the first frame composed on colour 0.
  const Picture old = filledPicture(77);
  size_t from = 0;
  while (from < log.frames.size() && log.pictureOf(log.frames[from]) != old) ++from;
  ASSERT_LT(from, log.frames.size());
  std::vector<size_t> changes;  // indices into log.frames where the picture changes
  for (size_t i = from + 1; i < log.frames.size(); ++i) {
    if (log.frames[i].picture != log.frames[i - 1].picture) changes.push_back(i);
  }
  ASSERT_GE(changes.size(), 3u);
  EXPECT_TRUE(log.pictureOf(log.frames[changes[0]]) == Picture{});
  EXPECT_TRUE(log.pictureOf(log.frames[changes[1]]) == frameOf({1, 2}, shakeX[0]));
  EXPECT_EQ(log.frames[changes[1]].dac, archive.palette(atlasSlot));
  // Every later frame the 80 ms pause after the one before; it shows at the next refresh, so
  // the gaps seen are whole refreshes on either side of 80 ms.
  for (size_t k = 2; k < changes.size(); ++k) {
    EXPECT_GT(log.frames[changes[k]].ms - log.frames[changes[k - 1]].ms, 80.0 - refreshMs) << k;
  }

  // Left behind: the last frame of order 17 (piece 5 with the shaking pair) on screen, the
  // frame buffer cleared, the atlas and its palette, no block taken or given back.
  EXPECT_TRUE(std::any_of(std::begin(shakeX), std::end(shakeX), [](int32_t x) {
    return samePicture(screen, frameOf({5, 6}, x));
  }));
  EXPECT_TRUE(samePicture(workBuffer2, Picture{}));
  EXPECT_TRUE(samePicture(workBuffer1, archive.picture(atlasSlot)));
  EXPECT_EQ(stage.pc().dac(), archive.palette(atlasSlot));
  const auto palette = archive.palette(atlasSlot);
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), archivePalette));
  EXPECT_EQ(stage.pc().blocksInUse(), blocks);
}

}  // namespace
