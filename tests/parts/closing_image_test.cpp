// The closing image over a synthetic picture: the band of picture rows 0..36 across screen rows
// 80..116 and nothing else, held from order 29 for 6750 ms (at once when the song is there
// already), then faded to black with the band still on screen.
#include <gtest/gtest.h>

#include "gfx/raster.h"
#include "gfx/screen.h"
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
constexpr double refreshMs = 1000.0 / 70;

SyntheticArchive closingArchive() {
  SyntheticArchive a;
  a.setPicture(pictureSlot, patternPixel);
  a.setPalette(pictureSlot, [](int i) { return Rgb{uint8_t(i % 64), 20, uint8_t(63 - i % 64)}; });
  return a;
}

TEST(ClosingImage, HoldsTheBandFromOrder29For6750MsThenFades) {
  struct Case {
    const char* name;
    std::vector<ScriptedRow> song;  // machine ms after the start
    double order29Ms;
  };
  const Case cases[] = {
      {"order 29 later", {{0, 25, 1}, {1500, 28, 60}, {3000, 29, 1}}, 3000},
      {"at order 29 already", {{0, 29, 40}}, 0},
      {"past order 29", {{0, 30, 1}}, 0},
  };
  const SyntheticArchive archive = closingArchive();
  const std::string folder = archive.writeFolder();
  Picture band{};
  copyRect(band, archive.picture(pictureSlot), {0, 80, 0, 0, 319, 36});
  const std::array<uint8_t, 768> black{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowStage stage(folder);
    ScreenLog log;
    stage.pc().addObserver(&log);
    // As the scroller leaves it: every entry black, the screen and workBuffer1 in use.
    fadePalette(1);
    clearPicture(screen, 77);
    clearPicture(workBuffer1, 5);
    const double t0 = stage.nowMs();
    std::vector<ScriptedRow> song = c.song;
    for (ScriptedRow& r : song) r.ms += int64_t(t0);
    stage.script(song);
    double returnedMs = 0;
    ASSERT_EQ(stage.run([&] {
      closingImagePart();
      returnedMs = stage.nowMs();
      waitMilliseconds(20);
    }),
              -1);

    // From the setup's clear on only the band is ever shown, rows 0..79 and 117..199 black.
    size_t at = 0;
    while (at < log.frames.size() && log.pictureOf(log.frames[at]) != filledPicture(77)) ++at;
    ASSERT_LT(at, log.frames.size());
    const ShownFrame* first = nullptr;
    const ShownFrame* fadeStart = nullptr;
    for (++at; at < log.frames.size(); ++at) {
      const ShownFrame& f = log.frames[at];
      ASSERT_TRUE(log.pictureOf(f) == band || log.pictureOf(f) == Picture{}) << f.ms;
      if (!first && log.pictureOf(f) == band) first = &f;
      if (first && !fadeStart && f.dac != archive.palette(pictureSlot)) fadeStart = &f;
    }
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dac, archive.palette(pictureSlot));
    ASSERT_NE(fadeStart, nullptr);
    // The hold starts when order 29 is there, at once if it was there before the band.
    const double holdEnd = t0 + c.order29Ms + 6750;
    EXPECT_GE(fadeStart->ms, holdEnd);
    EXPECT_LT(fadeStart->ms, holdEnd + 2 * refreshMs + 1);
    // 64 passes, one per refresh, to all black.
    EXPECT_NEAR(returnedMs - fadeStart->ms, 64 * refreshMs, 2 * refreshMs);
    EXPECT_EQ(stage.pc().dac(), black);
    EXPECT_TRUE(samePicture(screen, band));
    EXPECT_TRUE(samePicture(workBuffer1, archive.picture(pictureSlot)));
  }
}

}  // namespace
