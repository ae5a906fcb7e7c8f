// The opening driven in virtual time over a synthetic archive: flashes only on rows 24, 26, 28
// and 30 of order 3, always completed; the masks, ramp and buffers it leaves for the dot torus;
// its key check while it waits for order 3.
#include <gtest/gtest.h>

#include <algorithm>

#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"
#include "support/screen_log.h"
#include "support/show_fixture.h"
#include "support/synthetic_archive.h"

namespace {

using Rgb = std::array<uint8_t, 3>;
using Picture = std::array<uint8_t, 64000>;

constexpr double refreshMs = 1000.0 / 70;

SyntheticArchive openingArchive() {
  SyntheticArchive a;
  a.setPicture(4, [](int x, int y) { return uint8_t((x * y) % 137); });
  a.setPalette(4, [](int i) { return Rgb{uint8_t(i % 64), 5, uint8_t(i / 4)}; });
  // Mask sources: bytes 0, 1, 255 and others, different in the two slots.
  a.setPicture(5, [](int x, int y) {
    const uint8_t v[] = {0, 1, 255, uint8_t(x)};
    return v[(x + y) % 4];
  });
  a.setPalette(5, [](int i) { return Rgb{uint8_t((i * 5 + 1) % 64), uint8_t(i * 11 % 64), uint8_t(i * 13 % 64)}; });
  a.setPicture(6, [](int x, int y) { return (x * y) % 3 == 0 ? uint8_t(0) : uint8_t(7 + y); });
  a.setPalette(6, [](int i) { return Rgb{uint8_t(63 - i % 64), 40, 41}; });
  return a;
}

// The screens in the order they were shown, each change once.
std::vector<Picture> shownSequence(const ScreenLog& log) {
  std::vector<Picture> seq;
  for (const ShownFrame& f : log.frames) {
    if (seq.empty() || seq.back() != log.pictureOf(f)) seq.push_back(log.pictureOf(f));
  }
  return seq;
}

struct FlashCase {
  const char* name;
  std::vector<ScriptedRow> song;
  std::vector<uint16_t> flashRows;  // rows of order 3 that must flash
  int maxFlashes;
};

void PrintTo(const FlashCase& c, std::ostream* os) { *os << c.name; }

class OpeningFlashes : public ::testing::TestWithParam<FlashCase> {};

TEST_P(OpeningFlashes, FlashOnlyOnEvenRows24To30OfOrderThreeAndAlwaysPutThePictureBack) {
  const FlashCase& c = GetParam();
  const SyntheticArchive archive = openingArchive();
  const Picture opening = archive.picture(4), flash = filledPicture(138), black = filledPicture(0);
  ShowStage stage(archive.writeFolder());
  ScreenLog log;
  stage.pc().addObserver(&log);
  stage.script(c.song);
  // One more refresh after the part, to see the screen it leaves.
  ASSERT_EQ(stage.run([] {
    openingPart();
    waitMilliseconds(20);
  }),
            -1);

  // Opening picture, flashes each followed by the picture again, then black.
  const auto seq = shownSequence(log);
  ASSERT_GE(seq.size(), 2u);
  EXPECT_TRUE(seq.front() == opening);
  EXPECT_TRUE(seq.back() == black);
  int flashes = 0;
  for (size_t i = 1; i + 1 < seq.size(); ++i) {
    ASSERT_TRUE(seq[i] == (i % 2 == 1 ? flash : opening)) << i;
    flashes += seq[i] == flash;
  }
  EXPECT_TRUE(seq[seq.size() - 2] == opening);
  EXPECT_LE(flashes, c.maxFlashes);

  // Every flash lies in a flash row of order 3 (or its last flash runs on past it).
  struct Window {
    uint16_t row;
    double from, to;
    bool seen = false;
  };
  std::vector<Window> windows;
  for (size_t i = 0; i + 1 < c.song.size(); ++i) {
    const ScriptedRow& r = c.song[i];
    const bool flashRow = r.row == 24 || r.row == 26 || r.row == 28 || r.row == 30;
    if (r.order == 3 && flashRow) windows.push_back({r.row, double(r.ms), c.song[i + 1].ms + 45 + 2 * refreshMs});
  }
  for (const ShownFrame& f : log.frames) {
    if (log.pictureOf(f) == black) continue;
    EXPECT_EQ(f.dac, archive.palette(4)) << f.ms;
    if (log.pictureOf(f) != flash) continue;
    auto w = std::find_if(windows.begin(), windows.end(),
                          [&](const Window& w) { return f.ms >= w.from && f.ms < w.to; });
    ASSERT_NE(w, windows.end()) << "flash at " << f.ms;
    w->seen = true;
  }
  for (uint16_t row : c.flashRows) {
    EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [&](const Window& w) { return w.row == row && w.seen; }))
        << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, OpeningFlashes,
                         ::testing::Values(
                             // 150 ms rows, 32 to an order: rows 24..30 come in orders 0 to 3, only order 3's flash.
                             FlashCase{"RegularSong", regularSong(0, 150, {32}, 5), {24, 26, 28, 30}, 100},
                             // Order 4 begins 10 ms into a flash row: that one flash still ends with the picture.
                             FlashCase{"OrderFourDuringAFlash", {{0, 3, 1}, {1000, 3, 30}, {1010, 4, 1}}, {30}, 1},
                             FlashCase{"AlreadyAtOrderFour", {{0, 4, 1}}, {}, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Opening, LeavesMasksRampAndClearedBuffersForTheDotTorus) {
  const SyntheticArchive archive = openingArchive();
  ShowStage stage(archive.writeFolder());
  stage.script({{0, 2, 1}, {300, 3, 1}, {600, 4, 1}});
  // Something to show that the part leaves workBuffer5 alone.
  for (int i = 0; i < pictureBytes; ++i) workBuffer5[i] = uint8_t(i * 31);
  ASSERT_EQ(stage.run(openingPart), -1);

  for (int i = 0; i < pictureBytes; ++i) {
    const int x = i % 320, y = i / 320;
    ASSERT_EQ(screen[i], 0) << i;
    ASSERT_EQ(workBuffer1[i], 0) << i;
    ASSERT_EQ(workBuffer2[i], 0) << i;
    ASSERT_EQ(workBuffer3[i], archive.pixel(5, x, y) == 0 ? 0 : 255) << i;
    ASSERT_EQ(workBuffer4[i], archive.pixel(6, x, y) == 0 ? 0 : 255) << i;
    ASSERT_EQ(workBuffer5[i], uint8_t(i * 31)) << i;
  }
  const auto dac = stage.pc().dac();
  const auto slot5 = archive.palette(5);
  for (int k = 0; k < 256; ++k) {
    const Rgb expected = k <= 62 ? Rgb{uint8_t(k), 0, uint8_t(k)}
                                 : Rgb{slot5[size_t(3 * k)], slot5[size_t(3 * k + 1)], slot5[size_t(3 * k + 2)]};
    EXPECT_EQ((Rgb{dac[size_t(3 * k)], dac[size_t(3 * k + 1)], dac[size_t(3 * k + 2)]}), expected) << "entry " << k;
  }
  EXPECT_TRUE(std::equal(slot5.begin(), slot5.end(), archivePalette));
}

// The keyboard counts only while the part waits for order 3, and then ends the show with code 1.
struct OpeningKeyCase {
  const char* name;
  uint32_t keyMs;
  int status;  // -1: the part returned
};

void PrintTo(const OpeningKeyCase& c, std::ostream* os) { *os << c.name; }

class OpeningKey : public ::testing::TestWithParam<OpeningKeyCase> {};

TEST_P(OpeningKey, EndsTheShowWithCodeOneOnlyBeforeOrderThree) {
  const OpeningKeyCase& c = GetParam();
  const SyntheticArchive archive = openingArchive();
  MachineOptions options;
  options.keyTimesMs = {c.keyMs};
  ShowStage stage(archive.writeFolder(), options);
  ScreenLog log;
  stage.pc().addObserver(&log);
  stage.script({{0, 0, 1}, {2000, 3, 1}, {2100, 3, 24}, {2300, 3, 25}, {3000, 4, 1}});
  testing::internal::CaptureStdout();
  const int status = stage.run(openingPart);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, c.status);
  if (c.status == 1) {
    EXPECT_EQ(out, endText(1));
    EXPECT_NEAR(stage.nowMs(), c.keyMs, 1);
    const Picture flash = filledPicture(138);
    EXPECT_EQ(log.first([&](const ShownFrame& f) { return log.pictureOf(f) == flash; }), nullptr);
  } else {
    EXPECT_EQ(out, "");
    EXPECT_GE(stage.nowMs(), 3000);
  }
}

INSTANTIATE_TEST_SUITE_P(Checks, OpeningKey,
                         ::testing::Values(OpeningKeyCase{"WhileWaitingForOrderThree", 500, 1},
                                           OpeningKeyCase{"DuringTheFlashes", 2150, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
