// The interval timer's channel 0 (see interval_timer.h).
#include "platform/interval_timer.h"

void IntervalTimer::writePort(uint16_t port, uint8_t value, int64_t now) {
  if (port == 0x43) {
    // Channel 0 only; the access field says which reload bytes follow.
    if ((value >> 6) == 0 && ((value >> 4) & 3) != 0) {
      access_ = (value >> 4) & 3;
      highNext_ = access_ == 2;
    }
    return;
  }
  if (port != 0x40) return;
  uint32_t reload = 0;
  if (access_ == 3 && !highNext_) {
    low_ = value;
    highNext_ = true;
    return;
  }
  if (access_ == 3) {
    reload = low_ | uint32_t(value) << 8;
    highNext_ = false;
  } else if (access_ == 1) {
    reload = value;
  } else {
    reload = uint32_t(value) << 8;
  }
  // A count of 0 means 65536.
  reload_ = reload == 0 ? 65536 : reload;
  origin_ = now;
  nextTick_ = 1;
}

void IntervalTimer::skipMissed(int64_t now) {
  if (handler_ && tickTime(nextTick_ + 64) <= now) {
    while (tickTime(nextTick_ + 1) <= now) ++nextTick_;
  }
}
