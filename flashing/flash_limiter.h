// Reduced flashing: the pictures a viewer sees, limited so that no second holds more than 3
// general flashes or any red flash by either reading (flash_readings.h), while everything else
// passes unchanged.
// Every refresh's picture goes through next(), in order. A flash is let through whole or not at
// all: a transition that opens one passes only when the second has room for the one that closes
// it, so the way back (a wash giving way to the picture, a lit strobe refresh going dark) is never
// held. A flash that finds no room is shown as a smaller pulse, on its own refreshes: the picture
// on screen moves toward it as far as it can without a large transition (a blend of the two).
// The first flash after a quiet second passes at once, so a single flash keeps its moment; after
// that flashes open at least a third of a second apart, so a fast strobe becomes an even beat of
// full flashes with smaller pulses between, instead of a burst and a pause. Saturated red never
// rises (see next()). The result depends only on the pictures given: a run limited twice is the
// same, byte for byte.
#pragma once

#include <cstdint>

#include "flashing/flash_readings.h"
#include "flashing/rgb_picture.h"

class FlashLimiter {
 public:
  // `perSecond`: pictures a second (70, one a refresh, or a video's frame rate).
  explicit FlashLimiter(int perSecond = refreshesPerSecond)
      : readings_(perSecond), openingGap_((perSecond + maxFlashesPerSecond - 1) / maxFlashesPerSecond) {}

  // The picture to show for the next refresh, whose own picture is `input`.
  const RgbPicture& next(const RgbPicture& input);
  // Refreshes whose picture was not shown as it is (a smaller pulse, less red) so far.
  uint64_t heldBack() const { return heldBack_; }

 private:
  // A reading's flash under way: whether one is open (its closing transition still to come), and
  // the refresh of the last transition that opened one.
  struct Beat {
    bool open = false;
    uint64_t lastOpening = 0;
  };
  bool allows(const ReadingTransitions& made) const;
  bool allows(const FlashCount& count, const Beat& beat, const LargeTransitions& large) const;
  static void follow(Beat& beat, const FlashCount& count, const LargeTransitions& large);
  // Keeps the picture measured last, with what it made, as the one shown.
  void show(const ReadingTransitions& made);
  // Whether `made` raises no saturated red in either reading.
  static bool raisesNoRed(const ReadingTransitions& made) { return !made.fields.redUp && !made.whole.redUp; }
  // Measures `picture` and, when the limits allow what it does, keeps it as the one shown.
  bool tryShow(const RgbPicture& picture);

  FlashReadings readings_;
  const int openingGap_;  // pictures between the openings of flashes after the first in a second
  Beat fieldBeat_, wholeBeat_;
  RgbPicture shown_{}, candidate_{}, target_{};
  uint64_t heldBack_ = 0;
};
