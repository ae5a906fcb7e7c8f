// Large transitions of the whole picture's mean, as the photosensitivity analysers used on games
// and video read a sequence (the whole frame, at least a quarter of it changing):
// - at each picture, the change of the mean relative luminance (and of the mean saturated red,
//   flash_meter.h) counts when at least a quarter of the pixels changed at all, and is 0 otherwise;
// - changes of one sign add up, over at most the last second; a change of the other sign starts
//   the sum again from itself;
// - the sum makes a large transition when it reaches 0.1 (the darker of the two means below 0.8)
//   or, for red, 20; a sum already past that in the same direction makes none.
// A picture that differs from its neighbours everywhere by a little, with part of it by a lot, can
// make such a transition where no quarter of any field makes one pixel by pixel.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "flashing/flash_meter.h"
#include "flashing/rgb_picture.h"

class AverageMeter {
 public:
  // `perSecond`: pictures a second, the span over which changes of one sign add up.
  explicit AverageMeter(int perSecond) : perSecond_(perSecond) {}
  // As FlashMeter: measure() holds the picture's state aside, keep() makes it the newest.
  LargeTransitions measure(const RgbPicture& picture);
  void keep();

 private:
  // One mean followed from picture to picture.
  struct Follow {
    double mean = 0;
    double sum = 0;             // of the changes of one sign so far
    std::deque<double> recent;  // those changes, oldest first, at most a second of them
  };
  // The follow after a picture of mean `mean` (its change counting when `counts`), and the
  // transition it makes (+1, -1, 0).
  int step(const Follow& was, double mean, bool counts, double threshold, double darkLimit, Follow& now) const;

  const int perSecond_;
  bool started_ = false;
  RgbPicture kept_{};
  Follow luminance_, red_;
  std::optional<RgbPicture> measured_;
  Follow nextLuminance_, nextRed_;
};
