// Counting flashes per second (see flash_count.h).
#include "flashing/flash_count.h"

// Gives how many large transitions of one kind count at this refresh, from the rises and falls in
// it and the direction remembered from before. A lone rise counts 1 unless the remembered
// direction is already a rise: with last -1 or 0 it gives 1, with last 1 it gives 0. A rise and a
// fall together always give 2.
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
  // Without a transition in this refresh, the remembered direction stays as it was.
  return last;
}

// Forgets a direction once a second of refreshes has passed since it. With perSecond 70 and the
// last rise at refresh 10, the rise is remembered while adding refreshes 10 to 79. At 80 it gives
// 0, so a new rise counts again. `at` is never above `next_`, so the subtraction does not wrap.
int FlashCount::remembered(int last, uint64_t at) const {
  return last != 0 && next_ - at < uint64_t(perSecond_) ? last : 0;
}

// Uses the same rules as add() but changes nothing, so a caller can test a picture before
// committing it.
CountedTransitions FlashCount::wouldCount(const LargeTransitions& large) const {
  return {counted(large.up, large.down, remembered(lastGeneral_, lastGeneralAt_)),
          counted(large.redUp, large.redDown, remembered(lastRed_, lastRedAt_))};
}

void FlashCount::add(const LargeTransitions& large) {
  // Counted before the remembered directions change, because what counts depends on the direction
  // before this refresh.
  const CountedTransitions n = wouldCount(large);
  if (large.up || large.down) {
    lastGeneral_ = lastAfter(large.up, large.down, remembered(lastGeneral_, lastGeneralAt_));
    lastGeneralAt_ = next_;
  }
  if (large.redUp || large.redDown) {
    lastRed_ = lastAfter(large.redUp, large.redDown, remembered(lastRed_, lastRedAt_));
    lastRedAt_ = next_;
  }
  // `now` is this refresh's number, and `next_` moves on to the next one.
  const uint64_t now = next_++;
  for (int i = 0; i < n.general; ++i) general_.push_back(now);
  for (int i = 0; i < n.red; ++i) red_.push_back(now);
  // Keeps the perSecond refreshes ending at `now`: with 70 a second and now 100, oldest is 31, so
  // 31..100 stay. Before a full second has passed, oldest is 0, and this also keeps the unsigned
  // subtraction from wrapping.
  const uint64_t oldest = now + 1 >= uint64_t(perSecond_) ? now + 1 - uint64_t(perSecond_) : 0;
  while (!general_.empty() && general_.front() < oldest) general_.pop_front();
  while (!red_.empty() && red_.front() < oldest) red_.pop_front();
}
