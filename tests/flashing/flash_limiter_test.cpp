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

}  // namespace
