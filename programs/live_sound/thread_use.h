// What each thread of a running process costs, read from /proc while it runs: CPU time and the
// number of times it was put on a processor (each wake from a sleep is one). A thread's figures
// are kept from its last reading, as its entry goes away when it ends. And what one sleep and
// wake costs on this machine, which sets the floor for a program that must wake at each refresh.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace live {

struct ThreadUse {
  std::string name;
  double cpuSeconds = 0;
  uint64_t runs = 0;
};

// The main thread at one reading.
struct ThreadSample {
  int64_t atNs;  // host monotonic clock
  double cpuSeconds;
  uint64_t runs;
};

class ThreadWatch {
 public:
  explicit ThreadWatch(pid_t pid) : pid_(pid) {}
  void sample(int64_t nowNs);
  // In the order the threads were first seen: the main thread first.
  std::vector<ThreadUse> threads() const;
  const std::vector<ThreadSample>& mainThread() const { return main_; }

 private:
  pid_t pid_;
  std::map<int, ThreadUse> byTid_;
  std::vector<int> order_;
  std::vector<ThreadSample> main_;
};

// CPU microseconds that a thread uses for one timed sleep and the wake after it (the median of a
// few rounds of sleeps one refresh long).
double wakeCostMicroseconds();

}  // namespace live
