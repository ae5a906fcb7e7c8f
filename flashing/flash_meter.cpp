// Large transitions per picture (see flash_meter.h).
#include "flashing/flash_meter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "flashing/pixel_light.h"

namespace {

// Bit flags stored per pixel in marks_, so largeField can test one kind of transition with a
// single mask.
enum Mark : uint8_t { markUp = 1, markDown = 2, markRedUp = 4, markRedDown = 8 };

constexpr float luminanceStep = 0.1f, darkerBelow = 0.8f;
// noLimit is passed as the dark limit for red, where no redness value (at most 320) reaches it, so
// the darker-value rule never blocks a red transition. It also gives nextafter its direction.
constexpr float redStep = 20.0f, noLimit = 1e9f;

// Zero counts as either sign, so a fresh tracker with sum 0 accepts a change of any sign, and a
// zero change keeps the current sum.
bool sameSign(float a, float b) { return (a <= 0 && b <= 0) || (a >= 0 && b >= 0); }

// One pixel's value against its tracker: the transition it makes (+1, -1 or 0) and its new state.
template <typename Tracker>
int track(const Tracker& was, float value, float step, float darkLimit, Tracker& now) {
  const float change = value - was.last;
  now.last = value;
  // A change against the running sum restarts the sum from that change alone.
  now.sum = sameSign(was.sum, change) ? was.sum + change : change;
  // Example: luminance 0.20 to 0.35 makes sum 0.15 and a rise. A further step to 0.45 makes sum
  // 0.25, but the sum was already at least 0.1 the same way, so no second rise.
  if (sameSign(was.sum, now.sum) && std::fabs(was.sum) >= step) return 0;  // made already
  // Continuing that example, a drop from 0.45 to 0.30 gives sum -0.15 and a fall. It gives none if
  // both values are at least 0.8.
  if (std::fabs(now.sum) < step || std::min(was.last, value) >= darkLimit) return 0;
  return now.sum > 0 ? 1 : -1;
}

}  // namespace

// The summed-area table has one extra row and column. They stay at the zeros the vector starts
// with, so the lookups in largeField need no edge checks.
FlashMeter::FlashMeter()
    : luminance_(size_t(picturePixels)),
      red_(size_t(picturePixels)),
      nextLuminance_(size_t(picturePixels)),
      nextRed_(size_t(picturePixels)),
      marks_(size_t(picturePixels)),
      integral_(size_t(pictureWidth + 1) * (pictureHeight + 1)) {}

// Pixels are compared with kept_, not with an earlier unkept measurement. New states go only into
// the next arrays, so measure() can be called again on another picture before keep().
LargeTransitions FlashMeter::measure(const RgbPicture& picture) {
  // Counts of pixels marked up, down, red up and red down, in that order.
  std::array<int, 4> totals{};
  for (size_t i = 0; i < size_t(picturePixels); ++i) {
    // A pixel as it was in the picture kept last makes no transition and keeps its state.
    if (started_ && picture[i * 3] == kept_[i * 3] && picture[i * 3 + 1] == kept_[i * 3 + 1] &&
        picture[i * 3 + 2] == kept_[i * 3 + 2]) {
      // An unchanged pixel carries its old state into the next arrays, since the swap in keep()
      // would otherwise leave them stale.
      nextLuminance_[i] = luminance_[i];
      nextRed_[i] = red_[i];
      marks_[i] = 0;
      continue;
    }
    const PixelLight light = pixelLight(&picture[i * 3]);
    const float lum = light.luminance, redness = light.red;
    // The first picture only seeds each tracker with its value and a zero sum. No transitions come
    // from it.
    if (!started_) {
      nextLuminance_[i] = {lum, 0};
      nextRed_[i] = {redness, 0};
      marks_[i] = 0;
      continue;
    }
    uint8_t mark = 0;
    const int l = track(luminance_[i], lum, luminanceStep, darkerBelow, nextLuminance_[i]);
    // "More than 20": the smallest float step above it.
    const int s = track(red_[i], redness, std::nextafter(redStep, noLimit), noLimit, nextRed_[i]);
    if (l > 0) mark |= markUp, ++totals[0];
    if (l < 0) mark |= markDown, ++totals[1];
    if (s > 0) mark |= markRedUp, ++totals[2];
    if (s < 0) mark |= markRedDown, ++totals[3];
    marks_[i] = mark;
  }
  // A copy is held so that keep() can make exactly this picture the reference.
  measured_ = picture;
  LargeTransitions large;
  if (!started_) return large;
  large.up = largeField(markUp, totals[0]);
  large.down = largeField(markDown, totals[1]);
  large.redUp = largeField(markRedUp, totals[2]);
  large.redDown = largeField(markRedDown, totals[3]);
  return large;
}

// Does nothing unless a picture was measured since the last keep(). Swapping turns the pending
// states into the current ones, and the old arrays are overwritten by the next measure().
void FlashMeter::keep() {
  if (!measured_) return;
  luminance_.swap(nextLuminance_);
  red_.swap(nextRed_);
  kept_ = *measured_;
  started_ = true;
  measured_.reset();
}

bool FlashMeter::largeField(uint8_t bit, int total) {
  // With fewer marked pixels in the whole picture than one field needs, no field can qualify, so
  // the table is skipped.
  if (total < flashFieldPixels) return false;
  const size_t stride = size_t(pictureWidth) + 1;
  for (int y = 0; y < pictureHeight; ++y) {
    int32_t row = 0;
    const uint8_t* marks = &marks_[size_t(y) * pictureWidth];
    int32_t* out = &integral_[size_t(y + 1) * stride];
    const int32_t* above = out - stride;
    for (int x = 0; x < pictureWidth; ++x) {
      row += (marks[x] & bit) ? 1 : 0;
      // Entry (y+1, x+1) holds the marks in rows 0..y and columns 0..x.
      out[x + 1] = above[x + 1] + row;
    }
  }
  // Every field placement is tried at single-pixel steps. Here the field is 107x67 pixels and
  // needs 1793 marked pixels.
  for (int y = 0; y + flashFieldHeight <= pictureHeight; ++y) {
    const int32_t* top = &integral_[size_t(y) * stride];
    const int32_t* bottom = &integral_[size_t(y + flashFieldHeight) * stride];
    for (int x = 0; x + flashFieldWidth <= pictureWidth; ++x) {
      // The marks inside the field come from the four corners of the table, with no loop over its
      // pixels.
      const int32_t n = bottom[x + flashFieldWidth] - bottom[x] - top[x + flashFieldWidth] + top[x];
      if (n >= flashFieldPixels) return true;
    }
  }
  return false;
}
