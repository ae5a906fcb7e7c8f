// The playhead of a callback-driven sound device.
#include "sound_timing/playhead_estimate.h"

#include <algorithm>

namespace {
// Enough asks to find an early one among late ones (a few seconds at usual buffer sizes), few
// enough to follow a device clock that runs a little fast or slow.
constexpr size_t windowAsks = 64;
}  // namespace

PlayheadEstimate::PlayheadEstimate(int rate, int queuedFrames) : rate_(rate), queuedFrames_(queuedFrames) {}

void PlayheadEstimate::asked(int64_t nowNs, uint64_t before, int frames) {
  const int64_t interval = int64_t(frames) * 1'000'000'000 / rate_;
  // A long silence of the device (suspended, or its server stalled) restarts the estimate: the
  // early asks from before it no longer tell where it plays.
  if (!leads_.empty() && nowNs - lastAskNs_ > 4 * std::max(interval, lastIntervalNs_)) leads_.clear();
  leads_.push_back(int64_t(__int128(before) * 1'000'000'000 / rate_) - nowNs);
  if (leads_.size() > windowAsks) leads_.pop_front();
  lastAskNs_ = nowNs;
  lastIntervalNs_ = interval;

  const int64_t lead = *std::max_element(leads_.begin(), leads_.end());
  seqlock_.write([&] {
    lead_.store(lead, std::memory_order_relaxed);
    given_.store(before + uint64_t(frames), std::memory_order_relaxed);
  });
}

bool PlayheadEstimate::published(Published& out) const {
  // False before the first ask.
  return seqlock_.read([&] {
    out.lead = lead_.load(std::memory_order_relaxed);
    out.given = given_.load(std::memory_order_relaxed);
  });
}

uint64_t PlayheadEstimate::heard(int64_t nowNs) {
  Published p;
  if (!published(p)) return 0;
  const int64_t at = int64_t(__int128(nowNs + p.lead) * rate_ / 1'000'000'000) - queuedFrames_;
  const uint64_t estimate = at < 0 ? 0 : std::min<uint64_t>(uint64_t(at), p.given);
  heard_ = std::max(heard_, estimate);
  return heard_;
}

int64_t PlayheadEstimate::dueNs(uint64_t deviceFrame) const {
  Published p;
  if (!published(p)) return -1;
  return int64_t(__int128(deviceFrame + uint64_t(queuedFrames_)) * 1'000'000'000 / rate_) - p.lead + 1;
}
