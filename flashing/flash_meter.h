// Large luminance and red transitions of a sequence of pictures, one picture per refresh, after
// the WCAG 2.x definitions of general and red flashes:
// - a pixel's relative luminance is followed from picture to picture, as analysers follow it:
//   its changes of one sign add up, a change of the other sign starts the sum again from itself,
//   and the pixel makes a transition when the sum reaches 0.1 (the darker of its two values below
//   0.8), once: a sum already past it the same way makes none;
// - a red transition likewise, of the saturated red quantity (R - G - B) x 320 of a pixel whose
//   red is at least 80 % of R + G + B (0 otherwise), by more than 20;
// - a picture holds a large transition in one direction when at least a quarter of some field a
//   third of the screen wide and a third high (anywhere on it) makes such a transition in it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "flashing/rgb_picture.h"

struct LargeTransitions {
  bool up = false, down = false;        // relative luminance
  bool redUp = false, redDown = false;  // saturated red
  bool any() const { return up || down || redUp || redDown; }
};

// The field (a third of the screen each way, rounded up) and the share of it that must move.
constexpr int flashFieldWidth = (pictureWidth + 2) / 3, flashFieldHeight = (pictureHeight + 2) / 3;
constexpr int flashFieldPixels = (flashFieldWidth * flashFieldHeight + 3) / 4;

class FlashMeter {
 public:
  FlashMeter();
  // The large transitions of `picture` after the pictures kept so far. The pixels' states after
  // it are held aside: keep() makes it the newest picture seen, another measure() forgets it.
  LargeTransitions measure(const RgbPicture& picture);
  void keep();

 private:
  // Per pixel: its value in the picture kept last, and its changes of one sign added up.
  struct Tracker {
    float last = 0, sum = 0;
  };
  bool largeField(uint8_t bit, int total);

  bool started_ = false;
  std::optional<RgbPicture> measured_;  // the picture measured last, until kept
  RgbPicture kept_{};
  std::vector<Tracker> luminance_, red_, nextLuminance_, nextRed_;
  std::vector<uint8_t> marks_;     // per pixel: which transitions it makes in the measured picture
  std::vector<int32_t> integral_;  // summed-area table of one kind of mark
};
