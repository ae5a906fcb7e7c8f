// Real time for the machine clock: the host's steady clock, with sleeps for waits.
#include "platform/time_base.h"

#include <thread>

int64_t RealTime::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start_)
      .count();
}

void RealTime::waitUntil(int64_t t) {
  std::this_thread::sleep_until(start_ + std::chrono::nanoseconds(t));
}

std::unique_ptr<TimeBase> makeTimeBase(bool virtualTime) {
  if (virtualTime) return std::make_unique<VirtualTime>();
  return std::make_unique<RealTime>();
}
