// Failures and completion of the run's outputs (see run_outputs.h).
#include "outputs/run_outputs.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace {
std::atomic<bool> failed{false};
std::mutex completionsLock;
std::vector<void (*)()> completions;
}  // namespace

// Stdout is flushed first so that, where both streams reach one terminal, this line comes after
// whatever the run has already printed.
void reportOutputFailure(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "morvane: %s\n", what.c_str());
  failed.store(true);
}

bool anyOutputFailed() { return failed.load(); }

void completeAtRunEnd(void (*complete)()) {
  std::lock_guard<std::mutex> lock(completionsLock);
  completions.push_back(complete);
}

// The list is swapped out under the lock and run without it, so each callback runs once, and one
// that calls completeAtRunEnd cannot deadlock.
void completeRunOutputs() {
  std::vector<void (*)()> pending;
  {
    std::lock_guard<std::mutex> lock(completionsLock);
    pending.swap(completions);
  }
  for (auto complete : pending) complete();
}
