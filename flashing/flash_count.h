// Flashes per second of a sequence of pictures at 70 a second. A flash is a pair of opposing
// large transitions (flash_meter.h): the large transitions are counted as they change direction
// (several large rises in a row are one, unless a second or more lies between them: analysers
// forget a direction after a second), and a second holding n general ones holds n / 2 flashes,
// rounded up: a fourth flash begun is one more than 3, as analysers fail a second of 7. A second
// of n red transitions holds n / 2 red flashes, rounded down: a red picture that appears once is
// no red flash. The limits: at most 6 general transitions (3 flashes) and at most one red
// transition (no red flash) in any second, any 70 refreshes in a row.
#pragma once

#include <cstdint>
#include <deque>

#include "flashing/flash_meter.h"

constexpr int refreshesPerSecond = 70;
constexpr int maxFlashesPerSecond = 3;
constexpr int maxRedFlashesPerSecond = 0;
constexpr int maxTransitionsPerSecond = 2 * maxFlashesPerSecond;
constexpr int maxRedTransitionsPerSecond = 2 * maxRedFlashesPerSecond + 1;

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
  int flashesInSecond() const { return (generalInSecond() + 1) / 2; }
  int redFlashesInSecond() const { return redInSecond() / 2; }
  bool overLimits() const {
    return generalInSecond() > maxTransitionsPerSecond || redInSecond() > maxRedTransitionsPerSecond;
  }
  // Refreshes of the counted transitions in the second so far, oldest first.
  const std::deque<uint64_t>& generalTimes() const { return general_; }
  const std::deque<uint64_t>& redTimes() const { return red_; }

 private:
  // The direction of the last large transition of a kind (at refresh `at`), while it is
  // remembered (0: none).
  int remembered(int last, uint64_t at) const;
  static int counted(bool up, bool down, int last);
  static int lastAfter(bool up, bool down, int last);

  int perSecond_;
  uint64_t next_ = 0;
  int lastGeneral_ = 0, lastRed_ = 0;           // direction of the last large transition
  uint64_t lastGeneralAt_ = 0, lastRedAt_ = 0;  // and its refresh
  std::deque<uint64_t> general_, red_;
};
