// The band reveal over a synthetic picture, against scripted songs that are behind, partly
// ahead of and entirely ahead of its pauses: each step shows when its order has come and the
// pause before it has run out in full, the screen only ever holds one of the script's stages,
// and the part returns right after the block of order 23.
#include <gtest/gtest.h>

#include <vector>

#include "gfx/raster.h"
#include "parts/parts.h"
#include "picture_model.h"
#include "stage/globals.h"
#include "stage/stage.h"
#include "support/screen_log.h"
#include "support/show_fixture.h"
#include "support/synthetic_archive.h"

namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr int pictureSlot = 11;
// A step may show up to one refresh late, and the first one after the setup's screen clear,
// which itself waits up to a refresh.
constexpr double lateMs = 2 * 1000.0 / 70 + 2;

struct Step {
  uint16_t order;  // 0: no wait
  Rect rect;
  uint32_t pauseMs;
};

std::vector<Step> revealScript() {
  std::vector<Step> steps;
  const int32_t band1[] = {25, 59, 76, 99, 122, 140, 173, 192, 205, 216, 225};
  const uint32_t pause1[] = {0, 100, 1000, 100, 800, 1500, 500, 50, 50, 50, 0};
  for (size_t i = 0; i < std::size(band1); ++i) {
    steps.push_back({uint16_t(i == 0 ? 19 : i == 1 ? 20 : 0), {4, 45, 0, 45, band1[i], 31}, pause1[i]});
  }
  const int32_t band2[] = {26, 51, 69, 83, 94, 116, 153, 175, 191, 205};
  const uint32_t pause2[] = {0, 100, 100, 100, 100, 100, 4500, 1500, 100, 0};
  for (size_t i = 0; i < std::size(band2); ++i) {
    steps.push_back({uint16_t(i == 0 ? 21 : i == 1 ? 22 : 0), {4, 82, 0, 82, band2[i], 39}, pause2[i]});
  }
  steps.push_back({23, {243, 118, 243, 35, 76, 81}, 0});
  return steps;
}

// The screen after each step (stage 0: cleared).
std::vector<Picture> stages(const std::vector<Step>& steps) {
  const Picture source = patternPicture();
  std::vector<Picture> out{Picture{}};
  for (const Step& s : steps) {
    out.push_back(out.back());
    copyRect(out.back(), source, s.rect);
  }
  return out;
}

SyntheticArchive revealArchive() {
  SyntheticArchive a;
  a.setPicture(pictureSlot, patternPixel);
  a.setPalette(pictureSlot, [](int i) { return Rgb{uint8_t(i / 4), uint8_t(i % 64), 33}; });
  return a;
}

// Whether the column or block that step k adds is on the screen: its last column for a band
// step (each step reaches further than the one before), the whole block for the last one.
bool stepShown(const Picture& shown, const Picture& stage, const Rect& r, bool block) {
  for (int32_t y = r.dstY; y <= r.dstY + r.lastRow; ++y) {
    for (int32_t x = block ? r.dstX : r.dstX + r.lastCol; x <= r.dstX + r.lastCol; ++x) {
      if (shown[size_t(y * 320 + x)] != stage[size_t(y * 320 + x)]) return false;
    }
  }
  return true;
}

TEST(BandReveal, StepsWaitForTheirOrdersAndPauseInFull) {
  struct Case {
    const char* name;
    int64_t orderStart[5];  // machine ms after the start at which orders 19..23 begin
    double endMs;           // when the part returns, after the start
  };
  const Case cases[] = {
      // Every order comes after the pauses before it have run out.
      {"behind", {0, 1000, 7000, 8000, 16000}, 16000},
      // Order 21 comes while band 1 is still growing and order 23 while band 2 is: steps 12 and
      // 22 follow the steps before them at once.
      {"partly ahead", {0, 500, 2000, 6000, 7000}, 6000 + 6600},
      // The song is at order 23 already: no order wait holds, the pauses add up.
      {"all passed", {0, 0, 0, 0, 0}, 4150 + 6600},
  };
  const std::vector<Step> steps = revealScript();
  const std::vector<Picture> expected = stages(steps);
  const SyntheticArchive archive = revealArchive();
  const std::string folder = archive.writeFolder();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowStage stage(folder);
    ScreenLog log;
    stage.pc().addObserver(&log);
    clearPicture(screen, 77);
    const double t0 = stage.nowMs();
    std::vector<ScriptedRow> song;
    for (uint16_t k = 0; k < 5; ++k) {
      if (k == 4 || c.orderStart[k + 1] > c.orderStart[k])
        song.push_back({int64_t(t0) + c.orderStart[k], uint16_t(19 + k), 1});
    }
    stage.script(song);
    // One more refresh after the part returns, to see the block.
    double returnedMs = 0;
    ASSERT_EQ(stage.run([&] {
      bandRevealPart();
      returnedMs = stage.nowMs();
      waitMilliseconds(20);
    }),
              -1);
    EXPECT_GE(returnedMs - t0, c.endMs);
    EXPECT_LT(returnedMs - t0, c.endMs + lateMs);

    // When each step must be done: its order begun and the pauses before it run out.
    double due = 0;
    for (size_t k = 0; k < steps.size(); ++k) {
      SCOPED_TRACE(testing::Message() << "step " << k + 1);
      if (steps[k].order != 0) due = std::max(due, double(c.orderStart[steps[k].order - 19]));
      const ShownFrame* f = log.first([&](const ShownFrame& s) {
        return stepShown(log.pictureOf(s), expected[k + 1], steps[k].rect, k + 1 == steps.size());
      });
      ASSERT_NE(f, nullptr);
      EXPECT_GE(f->ms - t0, due);
      EXPECT_LT(f->ms - t0, due + lateMs);
      due += steps[k].pauseMs;
    }

    // From the setup's clear on, the screen holds the script's stages one after another.
    size_t at = 0;
    while (at < log.frames.size() && log.pictureOf(log.frames[at]) != filledPicture(77)) ++at;
    size_t stageIndex = 0;
    for (++at; at < log.frames.size(); ++at) {
      const Picture& shown = log.pictureOf(log.frames[at]);
      while (stageIndex < expected.size() && shown != expected[stageIndex]) ++stageIndex;
      ASSERT_LT(stageIndex, expected.size()) << "a picture that is no stage of the script at " << log.frames[at].ms;
      EXPECT_EQ(log.frames[at].dac, archive.palette(pictureSlot));
    }
    EXPECT_TRUE(samePicture(screen, expected.back()));
    EXPECT_TRUE(samePicture(workBuffer1, archive.picture(pictureSlot)));
  }
}

}  // namespace
