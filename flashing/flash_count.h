// Flashes per second of a sequence of pictures at 70 a second. A flash is a pair of opposing
// large transitions (flash_meter.h): the large transitions are counted as they change direction
// (several large rises in a row are one), and a second holding n of them holds n / 2 flashes
// (rounded down), general or red. The limits: at most 3 general flashes and no red flash in any
// second, any 70 refreshes in a row.
#pragma once

#include <cstdint>
#include <deque>

#include "flashing/flash_meter.h"

constexpr int refreshesPerSecond = 70;
constexpr int maxFlashesPerSecond = 3;
constexpr int maxRedFlashesPerSecond = 0;

// Transitions that count: those whose direction differs from the last counted one.
struct CountedTransitions {
  int general = 0, red = 0;
};

class FlashCount {
 public:
  // `perSecond`: pictures a second (a video at another frame rate counts its own frames).
  explicit FlashCount(int perSecond = refreshesPerSecond) : perSecond_(perSecond) {}
  int perSecond() const { return perSecond_; }
  // What `large` would add at the next refresh.
  CountedTransitions wouldCount(const LargeTransitions& large) const;
  // The next refresh (refreshes are numbered from 0).
  void add(const LargeTransitions& large);

  uint64_t refreshes() const { return next_; }
  // Counted transitions within the second that ends with the newest refresh.
  int generalInSecond() const { return int(general_.size()); }
  int redInSecond() const { return int(red_.size()); }
  int flashesInSecond() const { return generalInSecond() / 2; }
  int redFlashesInSecond() const { return redInSecond() / 2; }
  bool overLimits() const {
    return flashesInSecond() > maxFlashesPerSecond || redFlashesInSecond() > maxRedFlashesPerSecond;
  }
  // Refreshes of the counted transitions in the second so far, oldest first.
  const std::deque<uint64_t>& generalTimes() const { return general_; }
  const std::deque<uint64_t>& redTimes() const { return red_; }

 private:
  static int counted(bool up, bool down, int last);
  static int lastAfter(bool up, bool down, int last);

  int perSecond_;
  uint64_t next_ = 0;
  int lastGeneral_ = 0, lastRed_ = 0;  // direction of the last counted transition
  std::deque<uint64_t> general_, red_;
};
