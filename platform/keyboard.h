// The keyboard as the show sees it: a buffer that holds a key once one is pressed and never
// gives it up (the show only asks whether a key waits). Keys come from the host (the window, the
// page, the terminal) or, in virtual time, at scheduled machine times.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

class Keyboard {
 public:
  explicit Keyboard(std::vector<uint32_t> scheduledMs);

  // Machine time of the next scheduled key press; the largest time when there is none.
  int64_t nextScheduledNs() const {
    return next_ < scheduledMs_.size() ? int64_t(scheduledMs_[next_]) * 1'000'000 : std::numeric_limits<int64_t>::max();
  }
  // The scheduled key press that is due now.
  void pressScheduled() {
    latched_ = true;
    ++next_;
  }
  // From any thread.
  void press() { hostKey_.store(true); }
  // Another source of key presses, asked at every poll of the keyboard.
  void setSource(std::function<bool()> source) { source_ = std::move(source); }
  bool waiting();

 private:
  std::vector<uint32_t> scheduledMs_;  // ascending
  size_t next_ = 0;
  bool latched_ = false;
  std::atomic<bool> hostKey_{false};
  std::function<bool()> source_;
};
