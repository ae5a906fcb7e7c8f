// What the time bases do the same on every system: the host's steady clock and the choice of a
// time base. The real clock's waits are the system's (time_base.cpp on Linux,
// time_base_windows.cpp).
#include <chrono>

#include "platform/time_base.h"

int64_t RealTime::hostNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t RealTime::now() { return hostNs() - originNs_.load(std::memory_order_relaxed); }

void RealTime::continueFrom(int64_t t) { originNs_.store(hostNs() - t); }

std::unique_ptr<TimeBase> makeTimeBase(bool virtualTime) {
  if (virtualTime) return std::make_unique<VirtualTime>();
  return std::make_unique<RealTime>();
}
