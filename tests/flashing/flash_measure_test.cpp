// The flash measure on small synthetic picture sequences: what counts as a flash, what does not,
// and the spans over the limits that a run's record names.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flashing/flash_watch.h"

namespace {

struct Colour {
  uint8_t r, g, b;
};
constexpr Colour black{0, 0, 0}, white{255, 255, 255}, red{255, 0, 0}, grey{128, 128, 128};

// A picture of `background` with a rectangle of `box` colour.
RgbPicture picture(Colour background, Colour box = black, int x0 = 0, int y0 = 0, int w = 0, int h = 0) {
  RgbPicture p;
  for (int y = 0; y < pictureHeight; ++y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
      const Colour c = inside ? box : background;
      const size_t i = (size_t(y) * pictureWidth + size_t(x)) * 3;
      p[i] = c.r;
      p[i + 1] = c.g;
      p[i + 2] = c.b;
    }
  }
  return p;
}

// Every fifth column `stripe`, the rest `background`.
RgbPicture stripes(Colour stripe, Colour background) {
  RgbPicture p;
  for (size_t i = 0; i < size_t(picturePixels); ++i) {
    const Colour c = i % pictureWidth % 5 == 0 ? stripe : background;
    p[i * 3] = c.r;
    p[i * 3 + 1] = c.g;
    p[i * 3 + 2] = c.b;
  }
  return p;
}

// Refresh n's picture of a sequence.
using Sequence = std::function<RgbPicture(int)>;

// On for `on` refreshes, off for `off`, over and over.
Sequence blink(RgbPicture onPicture, RgbPicture offPicture, int on, int off) {
  return [=](int n) { return n % (on + off) < on ? onPicture : offPicture; };
}

FlashRecord measure(const Sequence& sequence, int refreshes) {
  FlashAnalysis analysis;
  for (int n = 0; n < refreshes; ++n) analysis.add(sequence(n));
  return analysis.record();
}

struct Case {
  const char* name;
  Sequence sequence;
  int refreshes;
  WorstSecond worst;  // expected worst second
  size_t spans;       // spans over the limits
};

TEST(FlashMeasure, CountsFlashesOfSyntheticSequences) {
  const RgbPicture dark = picture(black), bright = picture(white);
  const Case cases[] = {
      // 10 Hz: 4 refreshes white, 3 black; 20 transitions, 10 flashes a second.
      {"full-screen strobe at 10 Hz", blink(bright, dark, 4, 3), 210, {10, 0}, 1},
      // 40x40 white on black: 1600 pixels, under a quarter of any field.
      {"small blinking square", blink(picture(black, white, 100, 80, 40, 40), dark, 4, 3), 210, {0, 0}, 0},
      // A field is 107x67 pixels; a quarter of it, 1793. A bar across the screen 16 rows high
      // covers 1712 pixels of any field, 17 rows 1819.
      {"bar under a quarter field", blink(picture(black, white, 0, 50, 320, 16), dark, 4, 3), 140, {0, 0}, 0},
      {"bar over a quarter field", blink(picture(black, white, 0, 50, 320, 17), dark, 4, 3), 140, {10, 0}, 1},
      {"blinking square over a quarter field",
       blink(picture(black, white, 100, 80, 60, 40), dark, 4, 3),
       210,
       {10, 0},
       1},
      // Black to white and back over 4 s: one rise, one fall, two seconds apart: a flash begun
      // in each second, which is within the limits.
      {"slow fade",
       [](int n) {
         const int level = n < 140 ? n * 255 / 139 : (279 - n) * 255 / 139;
         return picture({uint8_t(level), uint8_t(level), uint8_t(level)});
       },
       280,
       {1, 0},
       0},
      // Saturated red and black at 2 Hz: 2 general flashes (red's luminance is 0.21), 2 red.
      {"red blink at 2 Hz", blink(picture(red), dark, 18, 17), 140, {2, 2}, 1},
      // Light grey to white and back: a change over 0.1, but the darker state is above 0.8.
      {"swing among bright colours", blink(picture({240, 240, 240}), bright, 4, 3), 140, {0, 0}, 0},
      // Grey and black, 70/24 a second: at most 6 transitions in any second, at the limit.
      {"three flashes a second", blink(picture(grey), dark, 12, 12), 140, {3, 0}, 0},
      // 70/23 a second: some seconds hold 7 transitions, a fourth flash begun.
      {"a little over three a second", blink(picture(grey), dark, 12, 11), 140, {4, 0}, 1},
      // Half the screen turns white, and 90 refreshes later the other half too, then the whole
      // screen blinks: 3 flashes in that second after the second rise, which counts although it
      // follows a rise, as it comes more than a second after it: 7 transitions, a fourth flash.
      {"a rise more than a second after a rise",
       [=](int n) {
         if (n < 10) return dark;
         if (n < 100) return picture(black, white, 0, 0, 160, 200);
         if (n < 103 || n >= 121) return bright;
         return (n - 103) / 3 % 2 == 0 ? dark : bright;
       },
       210,
       {4, 0},
       1},
      // Every fifth column swings between black and white, and every other pixel a little with
      // it: a fifth of any field is under the quarter that makes a transition pixel by pixel,
      // but the whole picture's mean swings by 0.2, all of it changing, at 10 Hz.
      {"thin stripes swinging over a faint swing",
       blink(stripes(white, {31, 31, 31}), stripes(black, {30, 30, 30}), 4, 3),
       140,
       {10, 0},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FlashRecord record = measure(c.sequence, c.refreshes);
    EXPECT_EQ(record.worst().flashes, c.worst.flashes) << c.name;
    EXPECT_EQ(record.worst().redFlashes, c.worst.redFlashes) << c.name;
    EXPECT_EQ(record.spans().size(), c.spans) << c.name;
  }
}

TEST(FlashMeasure, SpansRunFromFirstToLastTransitionOfTheSecondsOverTheLimits) {
  const RgbPicture dark = picture(black), bright = picture(white);
  // Quiet for 2 s, a 10 Hz strobe from refresh 140 to 279, quiet again, a second strobe at 420.
  const Sequence sequence = [&](int n) {
    const bool strobing = (n >= 140 && n < 280) || (n >= 420 && n < 490);
    return strobing && (n - 140) % 7 < 4 ? bright : dark;
  };
  const FlashRecord record = measure(sequence, 700);
  ASSERT_EQ(record.spans().size(), 2u);
  EXPECT_EQ(record.spans()[0].first, 140u);
  EXPECT_EQ(record.spans()[0].last, 277u);  // the last fall to black
  EXPECT_EQ(record.spans()[0].worstFlashes, 10);
  EXPECT_EQ(record.spans()[1].first, 420u);
  EXPECT_EQ(record.worstIn(277 + 70, 419).flashes, 0);  // the seconds between the strobes
}

TEST(FlashMeasure, RisesInARowCountOnce) {
  // Black, grey, white, black: two large rises, then a fall: one flash, not more.
  const RgbPicture steps[] = {picture(black), picture(grey), picture(white), picture(black)};
  const FlashRecord record = measure([&](int n) { return steps[std::min(n, 3)]; }, 10);
  EXPECT_EQ(record.worst().flashes, 1);
}

}  // namespace
