// Threads that a host library starts (sound servers' clients, device threads) must not take the
// break signals (break_signals.h): they are for the show's thread. A thread inherits the signal mask
// of the thread that starts it, so such libraries are started while this object lives.
#pragma once

#include <pthread.h>
#include <signal.h>

#include "hosts/native/break_signals.h"

struct BreakSignalsBlocked {
  sigset_t previous;
  BreakSignalsBlocked() {
    sigset_t breakSignals;
    sigemptyset(&breakSignals);
    addBreakSignals(breakSignals);
    pthread_sigmask(SIG_BLOCK, &breakSignals, &previous);
  }
  ~BreakSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
  BreakSignalsBlocked(const BreakSignalsBlocked&) = delete;
  BreakSignalsBlocked& operator=(const BreakSignalsBlocked&) = delete;
};
