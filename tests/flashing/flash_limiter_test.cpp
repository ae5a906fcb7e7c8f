// Reduced flashing on small synthetic sequences: what it shows holds no second over the limits,
// pictures within the limits pass as they are, and a strobe still shows its beat.
#include <gtest/gtest.h>

#include <functional>

#include "flashing/flash_watch.h"

namespace {

RgbPicture filled(uint8_t r, uint8_t g, uint8_t b, int rows = pictureHeight) {
  RgbPicture p{};
  for (size_t i = 0; i < size_t(rows) * pictureWidth; ++i) {
    p[i * 3] = r;
    p[i * 3 + 1] = g;
    p[i * 3 + 2] = b;
  }
  return p;
}

using Sequence = std::function<RgbPicture(int)>;

Sequence blink(RgbPicture on, RgbPicture off, int onFor, int offFor) {
  return [=](int n) { return n % (onFor + offFor) < onFor ? on : off; };
}

// What reduced flashing shows of a sequence, measured, and whether every picture passed as it was.
struct Limited {
  FlashRecord record;
  bool unchanged = true;
};

Limited limit(const Sequence& sequence, int refreshes) {
  FlashLimiter limiter;
  FlashAnalysis analysis;
  Limited out;
  for (int n = 0; n < refreshes; ++n) {
    const RgbPicture input = sequence(n);
    const RgbPicture& shown = limiter.next(input);
    out.unchanged = out.unchanged && shown == input;
    analysis.add(shown);
  }
  out.record = analysis.record();
  return out;
}

const RgbPicture dark = filled(0, 0, 0), bright = filled(255, 255, 255);

TEST(FlashLimiter, HoldsEverySecondWithinTheLimits) {
  const struct {
    const char* name;
    Sequence sequence;
  } cases[] = {
      {"full-screen strobe at 10 Hz", blink(bright, dark, 4, 3)},
      {"strobe at 35 Hz", blink(bright, dark, 1, 1)},
      {"red blink at 5 Hz", blink(filled(255, 0, 0), dark, 7, 7)},
      {"red and white", blink(filled(255, 0, 0), bright, 5, 5)},
      {"strobe on the top half", blink(filled(255, 255, 255, 100), dark, 2, 2)},
      {"two colours over black",
       [](int n) { return n % 6 < 2   ? filled(255, 255, 0)
                          : n % 6 < 4 ? dark
                                      : filled(0, 128, 255); }},
  };
  for (const auto& c : cases) {
    const Limited limited = limit(c.sequence, 280);
    EXPECT_TRUE(limited.record.spans().empty()) << c.name;
    EXPECT_LE(limited.record.worst().flashes, maxFlashesPerSecond) << c.name;
    EXPECT_EQ(limited.record.worst().redFlashes, 0) << c.name;
  }
}

TEST(FlashLimiter, PassesPicturesWithinTheLimitsAsTheyAre) {
  const struct {
    const char* name;
    Sequence sequence;
  } cases[] = {
      {"slow fade",
       [](int n) {
         const uint8_t level = uint8_t(n < 140 ? n * 255 / 139 : std::max(0, 279 - n) * 255 / 139);
         return filled(level, level, level);
       }},
      {"small blinking square", blink(filled(255, 255, 255, 10), dark, 2, 2)},
      {"three flashes a second", blink(filled(128, 128, 128), dark, 12, 12)},
      {"one quick flash", [](int n) { return n >= 100 && n < 103 ? bright : dark; }},
  };
  for (const auto& c : cases) {
    const Limited limited = limit(c.sequence, 420);
    EXPECT_TRUE(limited.unchanged) << c.name;
  }
}

TEST(FlashLimiter, AStrobeKeepsABeatInEverySecond) {
  // A strobe at 10 Hz for 4 s: each second of it still holds two to three flashes.
  const Sequence strobe = [](int n) { return n >= 70 && n < 350 && (n - 70) % 7 < 4 ? bright : dark; };
  const Limited limited = limit(strobe, 420);
  for (uint64_t end = 140 + 69; end < 350; end += 70) {
    const WorstSecond second = limited.record.worstIn(end, end);
    EXPECT_GE(second.flashes, 2) << "second ending at refresh " << end;
    EXPECT_LE(second.flashes, 3) << "second ending at refresh " << end;
  }
}

// A fast strobe's every hit shows on its own refreshes, as a full flash or a smaller pulse, and
// every refresh between hits shows the picture as it is: nothing is held, nothing comes late.
TEST(FlashLimiter, EveryHitShowsOnItsOwnRefreshesAndNothingIsHeld) {
  const RgbPicture picture = filled(70, 70, 70);
  const struct {
    const char* name;
    int on, off;
  } cases[] = {{"washes of 3 refreshes at 10 Hz", 3, 4}, {"single lit refreshes at 17 Hz", 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlashLimiter limiter;
    FlashAnalysis analysis;
    int full = 0;
    for (int n = 0; n < 420; ++n) {
      const bool on = n >= 70 && (n - 70) % (c.on + c.off) < c.on;
      const RgbPicture& shown = limiter.next(on ? bright : picture);
      analysis.add(shown);
      if (on) {
        EXPECT_TRUE(shown != picture) << "refresh " << n;
        full += shown == bright;
      } else {
        EXPECT_TRUE(shown == picture) << "refresh " << n;
      }
    }
    EXPECT_TRUE(analysis.record().spans().empty());
    EXPECT_GT(full, 0);  // some hits are still whole flashes
  }
}

// A picture that fades through saturated red and out again within a second (a red flash) goes on
// fading with less red: every refresh moves as the picture does, none is held, no red flash.
TEST(FlashLimiter, AFadeThroughRedGoesOnWithLessRed) {
  FlashLimiter limiter;
  FlashAnalysis analysis;
  RgbPicture before = dark;
  for (int n = 0; n < 140; ++n) {
    // Up to full red by refresh 34, held there for one more, down to black by refresh 69.
    const int level = n < 35 ? n * 255 / 34 : n < 70 ? (69 - n) * 255 / 34 : 0;
    const RgbPicture& shown = limiter.next(filled(uint8_t(level), 0, 0));
    analysis.add(shown);
    if (n > 0 && n < 70 && n != 35) {
      EXPECT_TRUE(shown != before) << "refresh " << n << " held";
    }
    before = shown;
  }
  EXPECT_EQ(analysis.record().worst().redFlashes, 0);
  EXPECT_TRUE(analysis.record().spans().empty());
}

}  // namespace
