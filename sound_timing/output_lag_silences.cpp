// The lasting rises of an output clock's lag: the median of the last seconds' least lags, against
// the floor counted so far.
#include "sound_timing/output_lag_silences.h"

#include <algorithm>
#include <array>
#include <cmath>

void OutputLagSilences::add(double now, double lag) {
  const auto index = int64_t(std::floor(now));
  if (!seconds_.empty() && seconds_.back().index == index) {
    seconds_.back().least = std::min(seconds_.back().least, lag);
    return;
  }
  if (!seconds_.empty()) countSecond();  // the second being read is whole
  seconds_.push_back({index, lag});
}

void OutputLagSilences::countSecond() {
  constexpr auto n = size_t(secondsPerFloor);
  while (seconds_.size() > n) seconds_.pop_front();
  if (seconds_.size() < n) return;  // too few yet
  std::array<double, n> least;
  for (size_t i = 0; i < n; ++i) least[i] = seconds_[i].least;
  std::nth_element(least.begin(), least.begin() + n / 2, least.end());
  const double floor = least[n / 2];
  if (!floored_ || floor < floor_) {
    floored_ = true;
    floor_ = floor;  // the first floor, or the clocks drifting
  } else if (floor > floor_ + riseSeconds) {
    frames_ += uint64_t((floor - floor_) * rate_);
    floor_ = floor;
  }
}

void OutputLagSilences::reset() {
  seconds_.clear();
  floored_ = false;
}
