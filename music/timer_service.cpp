// The timer service: timer channel 0 runs at the smallest divisor installed, and its interrupt
// calls each callback at that callback's own average rate.
#include <vector>

#include "music/kit.h"
#include "platform/machine.h"

namespace {

struct TimerCallback {
  void (*callback)();
  uint32_t divisor;
  uint64_t accumulated;
};

std::vector<TimerCallback> callbacks;
uint32_t channelDivisor = 65536;

void timerInterrupt() {
  for (TimerCallback& c : callbacks) {
    c.accumulated += channelDivisor;
    while (c.accumulated >= c.divisor) {
      c.accumulated -= c.divisor;
      c.callback();
    }
  }
}

void programChannel0(uint32_t divisor) {
  channelDivisor = divisor;
  // Channel 0, low then high byte, rate generator; a count of 0 stands for 65536.
  outPort(0x43, 0x34);
  outPort(0x40, uint8_t(divisor & 0xFF));
  outPort(0x40, uint8_t((divisor >> 8) & 0xFF));
}

void reprogram() {
  uint32_t smallest = 65536;
  for (const TimerCallback& c : callbacks)
    if (c.divisor < smallest) smallest = c.divisor;
  setTimerInterrupt(callbacks.empty() ? nullptr : timerInterrupt);
  programChannel0(smallest);
}

}  // namespace

void installTimerCallback(void (*callback)(), uint32_t divisor) {
  if (divisor == 0 || divisor > 65536) divisor = 65536;
  callbacks.push_back(TimerCallback{callback, divisor, 0});
  reprogram();
}

void removeTimerCallback(void (*callback)()) {
  for (auto it = callbacks.begin(); it != callbacks.end();) {
    it = it->callback == callback ? callbacks.erase(it) : it + 1;
  }
  reprogram();
}
