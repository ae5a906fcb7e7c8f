// The length of the show in machine time, found by a plain virtual run in a child process while
// the capture goes on (it takes a fraction of the capture's time); for the progress bar only.
#pragma once

#include <cstdint>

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
  int64_t length_ = 0;
};
