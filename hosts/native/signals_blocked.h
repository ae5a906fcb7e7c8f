// Threads that a host library starts (sound servers' clients, device threads) must not take the
// break signals (break_signals.h): they are for the show's thread. A thread inherits the signal mask
// of the thread that starts it, so such libraries are started while this object lives. (Windows
// delivers a console's breaks on a thread of their own: there it does nothing.)
#pragma once

#include <memory>

class BreakSignalsBlocked {
 public:
  BreakSignalsBlocked();
  ~BreakSignalsBlocked();
  BreakSignalsBlocked(const BreakSignalsBlocked&) = delete;
  BreakSignalsBlocked& operator=(const BreakSignalsBlocked&) = delete;

 private:
  struct Previous;  // the signal mask before
  std::unique_ptr<Previous> previous_;
};
