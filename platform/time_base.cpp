// Real time for the machine clock: the host's steady clock, with sleeps for waits. A sleep ends
// early when it is woken (a break from the window) or interrupted by a signal (Ctrl+C), so a
// long wait never delays a break.
#include "platform/time_base.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <thread>

RealTime::RealTime() { wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

RealTime::~RealTime() {
  if (wake_ >= 0) close(int(wake_));
}

void RealTime::waitUntil(int64_t t) {
  const int64_t left = t - now();
  if (left <= 0) return;
  if (wake_ < 0) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(left));
    return;
  }
  struct pollfd p = {int(wake_), POLLIN, 0};
  struct timespec timeout = {time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
  if (ppoll(&p, 1, &timeout, nullptr) > 0) {
    uint64_t count;
    while (read(int(wake_), &count, sizeof count) > 0) {
    }
  }
}

void RealTime::wake() {
  if (wake_ < 0) return;
  const uint64_t one = 1;
  const int saved = errno;  // may run in a signal handler
  (void)!write(int(wake_), &one, sizeof one);
  errno = saved;
}
