// The playhead of a sound device from the latency its server reports.
#include "sound_timing/latency_playhead.h"

#include <algorithm>

LatencyPlayhead::LatencyPlayhead(int rate) : rate_(rate) {}

void LatencyPlayhead::publish(int64_t nowNs, uint64_t heard, uint64_t written, bool playing) {
  // All four values are written inside one seqlock write, so a reader gets a set that belongs
  // together.
  seqlock_.write([&] {
    atNs_.store(nowNs, std::memory_order_relaxed);
    heard_.store(heard, std::memory_order_relaxed);
    written_.store(written, std::memory_order_relaxed);
    playing_.store(playing, std::memory_order_relaxed);
  });
}

bool LatencyPlayhead::reading(Reading& out) const {
  return seqlock_.read([&] {
    out.atNs = atNs_.load(std::memory_order_relaxed);
    out.heard = heard_.load(std::memory_order_relaxed);
    out.written = written_.load(std::memory_order_relaxed);
    out.playing = playing_.load(std::memory_order_relaxed);
  });
}

// Extrapolates from the last reading: frames heard then, plus the elapsed time times the rate
// while playing. Example: at 44100 Hz, 1000 heard and 10 ms later gives 1441. The result is capped
// at frames written and never falls below an earlier result. __int128 keeps nanoseconds times rate
// from overflowing.
uint64_t LatencyPlayhead::heard(int64_t nowNs) {
  Reading r;
  if (!reading(r)) return 0;
  uint64_t at = r.heard;
  if (r.playing && nowNs > r.atNs) at += uint64_t(__int128(nowNs - r.atNs) * rate_ / 1'000'000'000);
  readerHeard_ = std::max(readerHeard_, std::min(at, r.written));
  return readerHeard_;
}

// The inverse of heard: when a frame will be heard, rounded up. It gives -1 with no reading or
// while not playing, and the reading's time for a frame already heard. Example: heard 1000, frame
// 1441, rate 44100 gives atNs plus 10 ms.
int64_t LatencyPlayhead::dueNs(uint64_t frame) const {
  Reading r;
  if (!reading(r) || !r.playing) return -1;
  if (frame <= r.heard) return r.atNs;
  return r.atNs + int64_t((__int128(frame - r.heard) * 1'000'000'000 + rate_ - 1) / rate_);
}
