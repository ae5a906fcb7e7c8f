// The machine clock: virtual time that advances only when the show waits or polls, or real time
// that follows the host's monotonic clock and sleeps through waits.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

class TimeBase {
 public:
  virtual ~TimeBase() = default;
  // Nanoseconds since the machine started.
  virtual int64_t now() = 0;
  // Returns once now() has reached t (at once if it already has). A real wait may also return
  // early: on wake() or a signal.
  virtual void waitUntil(int64_t t) = 0;
  // Ends a wait in progress (or the next one) at once; from any thread or a signal handler.
  virtual void wake() {}
  virtual bool isVirtual() const = 0;
  // From now on, now() goes on from t (a clock taking over from another one at machine time t).
  virtual void continueFrom(int64_t t) = 0;
};

class VirtualTime final : public TimeBase {
 public:
  int64_t now() override { return now_; }
  void waitUntil(int64_t t) override {
    if (t > now_) now_ = t;
  }
  bool isVirtual() const override { return true; }
  void continueFrom(int64_t t) override { now_ = t; }

 private:
  int64_t now_ = 0;
};

class RealTime final : public TimeBase {
 public:
  RealTime();
  ~RealTime() override;
  int64_t now() override;
  void waitUntil(int64_t t) override;
  void wake() override;
  bool isVirtual() const override { return false; }
  void continueFrom(int64_t t) override;

 private:
  static int64_t hostNs();
  // The host's steady clock at machine time 0; other threads (sound devices) read the clock.
  std::atomic<int64_t> originNs_{hostNs()};
  // What ends a wait early: an eventfd (Linux; a write ends the wait), an event's handle (Windows).
  std::intptr_t wake_ = -1;
};

std::unique_ptr<TimeBase> makeTimeBase(bool virtualTime);
