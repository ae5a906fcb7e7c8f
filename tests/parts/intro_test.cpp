// The intro driven in virtual time over a synthetic archive: the fade-in, the two ramps of
// colour 1 under the overlays, the pictures on orders 4 and 6, and its four key checks.
#include <gtest/gtest.h>

#include <algorithm>

#include "parts/parts.h"
#include "support/screen_log.h"
#include "support/show_fixture.h"
#include "support/synthetic_archive.h"

namespace {

using Rgb = std::array<uint8_t, 3>;
using Picture = std::array<uint8_t, 64000>;

constexpr double refreshMs = 1000.0 / 70;
// Cue times of the intro counted from its start, with the song at order 2 before the fade-in ends.
constexpr double fadeInEnd = 64 * 175;                    // 11200
constexpr double rampDownStart = fadeInEnd + 32 * 200;    // 17600
constexpr double rampDownEnd = rampDownStart + 33 * 100;  // 20900

SyntheticArchive introArchive() {
  SyntheticArchive a;
  // Title: never 0 or 1. Its palette has components at 0 and at 63, and colour 1 is (1, 3, 62).
  a.setPicture(0, [](int x, int y) { return uint8_t(2 + (3 * x + y) % 250); });
  a.setPalette(0, [](int i) { return Rgb{uint8_t(i % 64), uint8_t(i * 3 % 64), uint8_t(63 - i % 64)}; });
  // Overlay picture: holes of colour 0 everywhere, also outside the two areas that are used.
  a.setPicture(16, [](int x, int y) { return ((x ^ y) & 3) == 0 ? uint8_t(0) : uint8_t(1 + (x + 7 * y) % 250); });
  a.setPalette(16, [](int i) { return Rgb{uint8_t(i * 7 % 64), 9, 9}; });
  a.setPicture(2, [](int x, int y) { return uint8_t(x + y); });
  a.setPalette(2, [](int i) { return Rgb{uint8_t(i / 4), 20, uint8_t(i % 64)}; });
  a.setPicture(3, [](int x, int y) { return uint8_t(x * y); });
  a.setPalette(3, [](int i) { return Rgb{30, uint8_t(i % 64), uint8_t(i / 4)}; });
  return a;
}

// The title with both overlay areas laid over it, worked out pixel by pixel.
Picture composedFrame(const SyntheticArchive& a) {
  Picture p{};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      const bool upper = x <= 146 && y <= 58;
      const bool lower = x >= 124 && x <= 307 && y >= 142;
      const uint8_t overlay = a.pixel(16, x, y);
      p[size_t(y * 320 + x)] = (upper || lower) && overlay != 0 ? overlay : a.pixel(0, x, y);
    }
  }
  return p;
}

// Colour 1 as the ramps leave it `ms` after the start of the ramp up.
Rgb rampedEntry1(double ms) {
  if (ms < rampDownStart - fadeInEnd) {
    const int k = int(ms / 200);
    return k <= 3 ? Rgb{uint8_t(k), uint8_t(k), uint8_t(k)} : Rgb{uint8_t(k - 2), uint8_t(k), uint8_t(k - 1)};
  }
  const int k = std::max(0, 32 - int((ms - (rampDownStart - fadeInEnd)) / 100));
  return Rgb{0, uint8_t(k), 0};
}

// The song of the whole-run checks: order 2 well before the fade-in has ended.
std::vector<ScriptedRow> introSong() { return {{0, 0, 1}, {5000, 2, 1}, {25000, 4, 1}, {28000, 5, 1}, {31000, 6, 1}}; }

bool allBlack(const ShownFrame& f) {
  return std::all_of(f.dac.begin(), f.dac.end(), [](uint8_t c) { return c == 0; });
}

TEST(Intro, FadesInThenRampsColourOneUnderTheOverlaysThenShowsTwoPicturesOnTheirOrders) {
  const SyntheticArchive archive = introArchive();
  const Picture title = archive.picture(0), composed = composedFrame(archive);
  const Picture slot2 = archive.picture(2), slot3 = archive.picture(3), black = filledPicture(0);
  const auto target = archive.palette(0);
  ShowStage stage(archive.writeFolder());
  ScreenLog log;
  stage.pc().addObserver(&log);
  stage.script(introSong());
  const double t0 = stage.nowMs();
  ASSERT_EQ(stage.run(introPart), -1);
  const double end = stage.nowMs();

  // A frame lying within half a millisecond of a step may show the state before or after it.
  auto near = [](double ms, auto stateAt) { return std::array{stateAt(ms - 0.5), stateAt(ms + 0.5)}; };

  // Fade-in: 64 steps 175 ms apart, each component one closer to the title palette.
  auto fadeState = [&](double ms) {
    const int step = std::min(63, int(ms / 175) + 1);
    auto dac = target;
    for (auto& c : dac) c = uint8_t(std::min<int>(c, step));
    return dac;
  };
  for (const ShownFrame& f : log.frames) {
    if (f.ms >= t0 + fadeInEnd + 0.5) break;
    ASSERT_TRUE(log.pictureOf(f) == title) << f.ms;
    const auto states = near(f.ms - t0, fadeState);
    ASSERT_TRUE(f.dac == states[0] || f.dac == states[1]) << f.ms;
  }
  // A component aiming at 63 (red of entry 63) gets there only at step 63.
  const ShownFrame* full = log.first([](const ShownFrame& f) { return entryOf(f, 63)[0] == 63; });
  ASSERT_NE(full, nullptr);
  EXPECT_GE(full->ms, t0 + 62 * 175);
  EXPECT_LT(full->ms, t0 + 62 * 175 + refreshMs);

  // The ramps start only when the fade-in is over, change nothing but colour 1, and from their
  // first composed frame on show the title under the overlays.
  for (const ShownFrame& f : log.frames) {
    if (f.ms < t0 + fadeInEnd + 0.5 || f.ms >= t0 + rampDownEnd) continue;
    const auto states = near(f.ms - t0 - fadeInEnd, rampedEntry1);
    ASSERT_TRUE(entryOf(f, 1) == states[0] || entryOf(f, 1) == states[1]) << f.ms;
    auto others = f.dac;
    std::copy_n(target.begin() + 3, 3, others.begin() + 3);
    ASSERT_EQ(others, target) << f.ms;
    const double firstCompose = t0 + fadeInEnd + 200;
    const Picture& shown = log.pictureOf(f);
    ASSERT_TRUE(f.ms < firstCompose + 0.5 ? shown == title || shown == composed : shown == composed) << f.ms;
    ASSERT_TRUE(f.ms > firstCompose - 0.5 || shown == title) << f.ms;
  }
  // The values that matter, as shown in the middle of their pass.
  auto entry1At = [&](double ms) { return entryOf(*log.first([](const ShownFrame&) { return true; }, t0 + ms), 1); };
  EXPECT_EQ(entry1At(fadeInEnd + 100), (Rgb{0, 0, 0}));
  EXPECT_EQ(entry1At(fadeInEnd + 3 * 200 + 100), (Rgb{3, 3, 3}));
  EXPECT_EQ(entry1At(fadeInEnd + 4 * 200 + 100), (Rgb{2, 4, 3}));
  EXPECT_EQ(entry1At(fadeInEnd + 31 * 200 + 100), (Rgb{29, 31, 30}));
  EXPECT_EQ(entry1At(rampDownStart + 50), (Rgb{0, 32, 0}));
  EXPECT_EQ(entry1At(rampDownStart + 32 * 100 + 50), (Rgb{0, 0, 0}));

  // Fade to black, then a black screen while the palette of slot 2 is set; slot 2 appears at
  // order 4 without a fade.
  const ShownFrame* shown2 = log.first([&](const ShownFrame& f) { return log.pictureOf(f) == slot2; });
  ASSERT_NE(shown2, nullptr);
  EXPECT_GE(shown2->ms, 25000);
  EXPECT_LT(shown2->ms, 25000 + refreshMs);
  EXPECT_EQ(shown2->dac, archive.palette(2));
  const ShownFrame* lastComposed = nullptr;
  for (const ShownFrame& f : log.frames) {
    if (f.ms >= t0 + rampDownEnd && f.ms < 25000) {
      if (log.pictureOf(f) == composed) {
        lastComposed = &f;
      } else {
        ASSERT_TRUE(log.pictureOf(f) == black) << f.ms;
      }
    }
  }
  ASSERT_NE(lastComposed, nullptr);
  EXPECT_TRUE(allBlack(*lastComposed));

  // Order 5: slot 2 fades out and the screen is cleared; order 6: slot 3 at once, held 9.5 s.
  const ShownFrame* cleared = log.first([&](const ShownFrame& f) { return log.pictureOf(f) == black; }, shown2->ms);
  ASSERT_NE(cleared, nullptr);
  EXPECT_GT(cleared->ms, 28000 + 63 * refreshMs);
  const ShownFrame* shown3 = log.first([&](const ShownFrame& f) { return log.pictureOf(f) == slot3; });
  ASSERT_NE(shown3, nullptr);
  EXPECT_GE(shown3->ms, 31000);
  EXPECT_LT(shown3->ms, 31000 + refreshMs);
  EXPECT_EQ(shown3->dac, archive.palette(3));
  EXPECT_TRUE(log.pictureOf(log.frames.back()) == slot3);
  EXPECT_NEAR(end, 31000 + 9500, 1);
}

// One key press at each of the four checks: it is acted on only at the check, with code 0.
struct KeyCase {
  const char* name;
  uint32_t keyMs;
  double endMs;    // when the check that sees it runs
  Rgb lastEntry1;  // colour 1 on the last frame shown
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class IntroKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(IntroKey, EndsTheShowWithCodeZeroAtTheNextCheck) {
  const KeyCase& c = GetParam();
  const SyntheticArchive archive = introArchive();
  MachineOptions options;
  options.keyTimesMs = {c.keyMs};
  ShowStage stage(archive.writeFolder(), options);
  ScreenLog log;
  stage.pc().addObserver(&log);
  stage.script(introSong());
  testing::internal::CaptureStdout();
  const int status = stage.run(introPart);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(out, endText(0));
  EXPECT_FALSE(stage.pc().graphics());
  EXPECT_NEAR(stage.nowMs(), c.endMs, 1);
  const ShownFrame* last = nullptr;
  for (const ShownFrame& f : log.frames) {
    if (f.graphics) last = &f;
  }
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(entryOf(*last, 1), c.lastEntry1);
}

INSTANTIATE_TEST_SUITE_P(Checks, IntroKey,
                         ::testing::Values(KeyCase{"DuringFadeIn", 1000, fadeInEnd, {1, 3, 62}},
                                           KeyCase{"DuringRampUp", 12000, rampDownStart, {29, 31, 30}},
                                           KeyCase{"DuringRampDown", 18000, rampDownEnd, {0, 0, 0}},
                                           KeyCase{"DuringHold", 33000, 31000 + 9500, {30, 1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Intro, ASongAlreadyAtOrderSixStillGetsSlotThreeHeldForItsFullTime) {
  const SyntheticArchive archive = introArchive();
  const Picture slot2 = archive.picture(2), slot3 = archive.picture(3);
  ShowStage stage(archive.writeFolder());
  ScreenLog log;
  stage.pc().addObserver(&log);
  stage.script({{0, 6, 1}});
  ASSERT_EQ(stage.run(introPart), -1);
  const double end = stage.nowMs();

  // The fade-in and the ramps keep their full length; slot 2 passes by, slot 3 stays.
  const ShownFrame* ramp = log.first([](const ShownFrame& f) { return entryOf(f, 1) == Rgb{0, 0, 0}; });
  ASSERT_NE(ramp, nullptr);
  EXPECT_GE(ramp->ms, fadeInEnd);
  EXPECT_NE(log.first([&](const ShownFrame& f) { return log.pictureOf(f) == slot2; }), nullptr);
  const ShownFrame* shown3 = log.first([&](const ShownFrame& f) { return log.pictureOf(f) == slot3; });
  ASSERT_NE(shown3, nullptr);
  // The copy to the screen lies less than one refresh before the frame that first shows it.
  EXPECT_GT(end - shown3->ms, 9500 - refreshMs);
  EXPECT_LE(end - shown3->ms, 9500);
  EXPECT_EQ(log.frames.back().dac, archive.palette(3));
}

}  // namespace
