// The interval timer's channel 0 (IRQ 0): ports 0x43 (mode) and 0x40 (reload, low byte then high
// byte, or one of them), counting down from the reload at 1.193182 MHz and raising the timer
// interrupt each time it passes zero. Only channel 0 is modelled; the show programs no other.
#pragma once

#include <cstdint>

#include "platform/scaled.h"

class IntervalTimer {
 public:
  static constexpr int64_t clockHz = 1'193'182;

  // A new count takes effect from `now`.
  void writePort(uint16_t port, uint8_t value, int64_t now);
  void setHandler(void (*handler)()) { handler_ = handler; }
  bool hasHandler() const { return handler_ != nullptr; }
  // Machine time of the next interrupt.
  int64_t nextTickTime() const { return tickTime(nextTick_); }
  // Raises the interrupt that is due now.
  void tick() {
    ++nextTick_;
    handler_();
  }
  // Real time, after a long stretch without contact (a dialogue on the terminal, a stopped
  // process): the interrupts missed are not all raised at once.
  void skipMissed(int64_t now);
  // Interrupts without a handler are lost, as on the real timer; the count keeps in step.
  void dropDue(int64_t now) {
    if (handler_) return;
    while (tickTime(nextTick_) <= now) ++nextTick_;
  }

 private:
  // Asked at every contact of the show with the machine: kept where the compiler can inline it.
  int64_t tickTime(uint64_t tick) const {
    return origin_ + scaledDown(int64_t(tick), int64_t(reload_) * 1'000'000'000, clockHz);
  }

  uint32_t reload_ = 65536;
  uint8_t access_ = 3;  // which reload bytes port 0x40 takes: 1 low, 2 high, 3 low then high
  bool highNext_ = false;
  uint8_t low_ = 0;
  int64_t origin_ = 0;
  uint64_t nextTick_ = 1;
  void (*handler_)() = nullptr;
};
