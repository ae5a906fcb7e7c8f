// Counting flashes per second (see flash_count.h).
#include "flashing/flash_count.h"

int FlashCount::counted(bool up, bool down, int last) {
  if (up && down) return 2;  // one of them turns, the other turns back
  if (up) return last == 1 ? 0 : 1;
  if (down) return last == -1 ? 0 : 1;
  return 0;
}

int FlashCount::lastAfter(bool up, bool down, int last) {
  // Both at once: the one that turns comes first, the other last.
  if (up && down) return last == 1 ? 1 : -1;
  if (up) return 1;
  if (down) return -1;
  return last;
}

CountedTransitions FlashCount::wouldCount(const LargeTransitions& large) const {
  return {counted(large.up, large.down, lastGeneral_), counted(large.redUp, large.redDown, lastRed_)};
}

void FlashCount::add(const LargeTransitions& large) {
  const CountedTransitions n = wouldCount(large);
  lastGeneral_ = lastAfter(large.up, large.down, lastGeneral_);
  lastRed_ = lastAfter(large.redUp, large.redDown, lastRed_);
  const uint64_t now = next_++;
  for (int i = 0; i < n.general; ++i) general_.push_back(now);
  for (int i = 0; i < n.red; ++i) red_.push_back(now);
  const uint64_t oldest = now + 1 >= uint64_t(perSecond_) ? now + 1 - uint64_t(perSecond_) : 0;
  while (!general_.empty() && general_.front() < oldest) general_.pop_front();
  while (!red_.empty() && red_.front() < oldest) red_.pop_front();
}
