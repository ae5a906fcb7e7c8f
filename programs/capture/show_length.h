// The length of the show in machine time, found by a plain virtual run in a child process while
// the capture goes on (it takes a fraction of the capture's time); for the progress bar only. On
// Linux the child is a copy of the capture's process (fork); Windows cannot copy a process, so
// there the capture starts its own program again, which, told so by its environment
// (MORVANE_CAPTURE_LENGTH_PROBE=1), makes the plain run and writes the length on its standard
// output instead of capturing. The child never outlives the capture (a job object there).
#pragma once

#include <cstdint>

// In a process started as the probe: makes the plain run, writes the length (int64, ns, the
// machine's byte order) on standard output and returns true; the program then ends. False
// everywhere else (always on Linux).
bool runAsLengthProbe();

class ShowLength {
 public:
  // Starts the child. Call before the capture makes any pipe, file or machine of its own.
  void start();
  // The length once the child has told it; 0 before that or when it failed.
  int64_t poll();
  ~ShowLength();

 private:
  int fd_ = -1;
  int pid_ = -1;
  void* process_ = nullptr;  // Windows: the child's process handle, its job and the pipe's end
  void* job_ = nullptr;
  void* pipe_ = nullptr;
  int64_t length_ = 0;
};
