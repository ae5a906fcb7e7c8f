// A one-line progress bar on the terminal (standard error): show time done of the total, the
// speed against real time and the time left. Silent when standard error is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>

class Progress {
 public:
  Progress();
  // The total in show time, once known (0: not yet known).
  void setTotal(int64_t totalNs) { totalNs_ = totalNs; }
  // Shows `doneNs` of show time done; redraws at most a few times a second.
  void update(int64_t doneNs);
  // The last line, ended with a newline.
  void finish(int64_t doneNs);

 private:
  void draw(int64_t doneNs);

  bool enabled_;
  int64_t totalNs_ = 0;
  std::chrono::steady_clock::time_point start_, lastDraw_;
};
