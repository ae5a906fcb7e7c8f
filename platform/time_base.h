// The machine clock: virtual time that advances only when the show waits or polls, or real time
// that follows the host's monotonic clock and sleeps through waits.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

class TimeBase {
 public:
  virtual ~TimeBase() = default;
  // Nanoseconds since the machine started.
  virtual int64_t now() = 0;
  // Returns once now() has reached t (at once if it already has).
  virtual void waitUntil(int64_t t) = 0;
  virtual bool isVirtual() const = 0;
};

class VirtualTime final : public TimeBase {
 public:
  int64_t now() override { return now_; }
  void waitUntil(int64_t t) override {
    if (t > now_) now_ = t;
  }
  bool isVirtual() const override { return true; }

 private:
  int64_t now_ = 0;
};

class RealTime final : public TimeBase {
 public:
  int64_t now() override;
  void waitUntil(int64_t t) override;
  bool isVirtual() const override { return false; }

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

std::unique_ptr<TimeBase> makeTimeBase(bool virtualTime);
