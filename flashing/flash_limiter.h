// Reduced flashing: the pictures a viewer sees, limited so that no second holds more than 3
// general flashes or any red flash by either reading (flash_readings.h), while everything else
// passes unchanged.
// Every refresh's picture goes through next(), in order. A picture that would make a large
// transition the second cannot take is not shown as it is: the picture on screen moves toward it
// as far as it can without that transition (a blend of the two), and arrives once the second
// has room. The first pair of transitions in a second passes at once, so a single flash keeps
// its moment; after that transitions are spaced at least a sixth of a second apart, so a
// fast strobe becomes a regular, slower beat instead of a burst and a pause. The result depends
// only on the pictures given: a run limited twice is the same, byte for byte.
#pragma once

#include <cstdint>

#include "flashing/flash_readings.h"
#include "flashing/rgb_picture.h"

class FlashLimiter {
 public:
  // `perSecond`: pictures a second (70, one a refresh, or a video's frame rate).
  explicit FlashLimiter(int perSecond = refreshesPerSecond)
      : readings_(perSecond), transitionGap_((perSecond + maxTransitionsPerSecond - 1) / maxTransitionsPerSecond) {}

  // The picture to show for the next refresh, whose own picture is `input`.
  const RgbPicture& next(const RgbPicture& input);
  // Refreshes whose picture was held back (blended) so far.
  uint64_t heldBack() const { return heldBack_; }

 private:
  bool allows(const ReadingTransitions& made) const;
  static bool allows(const FlashCount& count, const LargeTransitions& large, int transitionGap);
  // Measures `picture` and, when the limits allow what it does, keeps it as the one shown.
  bool tryShow(const RgbPicture& picture);

  FlashReadings readings_;
  const int transitionGap_;  // pictures between transitions after the first two in a second
  RgbPicture shown_{}, candidate_{};
  uint64_t heldBack_ = 0;
};
