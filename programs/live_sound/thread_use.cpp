// Per-thread CPU from /proc/<pid>/task/<tid>/{comm,schedstat}.
#include "programs/live_sound/thread_use.h"

#include <dirent.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace live {

namespace {

// comm holds the thread's name. The first three fields of schedstat are nanoseconds on a
// processor, nanoseconds waiting to run, and the number of times the thread was put on a
// processor. The function returns false when either file cannot be read, for example when the
// thread ended after the folder was listed.
bool readThread(pid_t pid, int tid, std::string& name, double& cpuSeconds, uint64_t& runs) {
  const std::string dir = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid);
  std::ifstream comm(dir + "/comm"), sched(dir + "/schedstat");
  uint64_t runNs = 0, waitNs = 0;
  if (!std::getline(comm, name) || !(sched >> runNs >> waitNs >> runs)) return false;
  cpuSeconds = double(runNs) / 1e9;
  return true;
}

double threadCpuSeconds() {
  struct timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

}  // namespace

// Each numeric entry under task is one thread, while "." and ".." give 0 and are skipped. byTid_
// is overwritten, so it holds each thread's latest figures. A thread whose tid equals the pid is
// the main thread, and only its readings are stored with their time.
void ThreadWatch::sample(int64_t nowNs) {
  const std::string tasks = "/proc/" + std::to_string(pid_) + "/task";
  DIR* dir = opendir(tasks.c_str());
  if (!dir) return;
  while (const dirent* e = readdir(dir)) {
    const int tid = std::atoi(e->d_name);
    if (tid <= 0) continue;
    ThreadUse use;
    if (!readThread(pid_, tid, use.name, use.cpuSeconds, use.runs)) continue;
    if (!byTid_.count(tid)) order_.push_back(tid);
    byTid_[tid] = use;
    if (tid == pid_) main_.push_back({nowNs, use.cpuSeconds, use.runs});
  }
  closedir(dir);
}

std::vector<ThreadUse> ThreadWatch::threads() const {
  std::vector<ThreadUse> out;
  // The main thread comes first when it was seen; the others follow in the order they were first
  // seen.
  if (byTid_.count(pid_)) out.push_back(byTid_.at(pid_));
  for (int tid : order_) {
    if (tid != pid_) out.push_back(byTid_.at(tid));
  }
  return out;
}

// Runs five rounds of 40 sleeps, each 1/70 s long, to absolute deadlines so that a late wake does
// not push back the next one. It returns the median CPU per sleep, which is the third of the five
// sorted rounds.
double wakeCostMicroseconds() {
  std::vector<double> rounds;
  for (int r = 0; r < 5; ++r) {
    constexpr int sleeps = 40;
    const double before = threadCpuSeconds();
    struct timespec due;
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (int i = 0; i < sleeps; ++i) {
      due.tv_nsec += 1'000'000'000 / 70;
      // Carries into seconds, because clock_nanosleep requires tv_nsec to stay below one billion.
      if (due.tv_nsec >= 1'000'000'000) {
        due.tv_nsec -= 1'000'000'000;
        ++due.tv_sec;
      }
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    }
    rounds.push_back((threadCpuSeconds() - before) * 1e6 / sleeps);
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[rounds.size() / 2];
}

}  // namespace live
