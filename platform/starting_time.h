// The machine clock of a run that starts at a later moment of the show: virtual time (as fast as
// the host can) up to that moment, then the run's own clock (real time, or virtual time), which
// goes on from the machine time reached. Nothing of the show runs differently: only the clock
// underneath it is handed over.
#pragma once

#include <atomic>
#include <memory>

#include "platform/time_base.h"

class StartingTime final : public TimeBase {
 public:
  StartingTime(std::unique_ptr<TimeBase> prelude, std::unique_ptr<TimeBase> live)
      : prelude_(std::move(prelude)), live_(std::move(live)) {}

  int64_t now() override { return isLive() ? live_->now() : prelude_->now(); }
  void waitUntil(int64_t t) override { isLive() ? live_->waitUntil(t) : prelude_->waitUntil(t); }
  // A wake before the hand-over ends the first real wait early, which a wait may do.
  void wake() override { live_->wake(); }
  bool isVirtual() const override { return !isLive() || live_->isVirtual(); }
  void continueFrom(int64_t t) override { isLive() ? live_->continueFrom(t) : prelude_->continueFrom(t); }

  bool isLive() const { return handedOver_.load(std::memory_order_acquire); }
  // Whether the clock that takes over is virtual too.
  bool liveIsVirtual() const { return live_->isVirtual(); }
  // The run's own clock takes over from the machine time reached so far.
  void handOver() {
    live_->continueFrom(prelude_->now());
    handedOver_.store(true, std::memory_order_release);
  }

 private:
  std::unique_ptr<TimeBase> prelude_, live_;
  std::atomic<bool> handedOver_{false};
};
