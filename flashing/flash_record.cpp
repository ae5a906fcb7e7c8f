// A run's flashes per second and its spans over the limits (see flash_record.h).
#include "flashing/flash_record.h"

#include <algorithm>

// One entry per call. When this is called after each FlashReadings::add from the start, an index
// into seconds_ is a refresh number.
void FlashRecord::add(const FlashReadings& readings) {
  const WorstSecond now{readings.flashesInSecond(), readings.redFlashesInSecond()};
  seconds_.push_back(now);
  if (!readings.overLimits()) return;
  // `first` starts at the largest value so that the first min() takes any time. Only the kinds
  // over their limit widen the span.
  FlashSpan span{UINT64_MAX, 0, now.flashes, now.redFlashes};
  auto cover = [&span](const std::deque<uint64_t>& times) {
    if (times.empty()) return;
    span.first = std::min(span.first, times.front());
    span.last = std::max(span.last, times.back());
  };
  for (const FlashCount* count : {&readings.fields(), &readings.whole()}) {
    if (count->generalInSecond() > maxTransitionsPerSecond) cover(count->generalTimes());
    if (count->redInSecond() > maxRedTransitionsPerSecond) cover(count->redTimes());
  }
  // A span that starts at or right after the previous one's last refresh extends it. With the
  // previous last at 140, a new first of 141 merges, while 142 starts a new span.
  if (!spans_.empty() && span.first <= spans_.back().last + 1) {
    FlashSpan& open = spans_.back();
    open.last = std::max(open.last, span.last);
    open.worstFlashes = std::max(open.worstFlashes, span.worstFlashes);
    open.worstRedFlashes = std::max(open.worstRedFlashes, span.worstRedFlashes);
    return;
  }
  spans_.push_back(span);
}

// Both ends are inclusive, and refreshes past those recorded are skipped. worst() passes
// refreshes(), one past the end, which this clips.
WorstSecond FlashRecord::worstIn(uint64_t first, uint64_t last) const {
  WorstSecond w;
  for (uint64_t r = first; r <= last && r < seconds_.size(); ++r) {
    w.flashes = std::max(w.flashes, seconds_[r].flashes);
    w.redFlashes = std::max(w.redFlashes, seconds_[r].redFlashes);
  }
  return w;
}
