// Threads that a host library starts (sound servers' clients, device threads) must not take the
// break signals: SIGINT and SIGTERM are for the show's thread. A thread inherits the signal mask
// of the thread that starts it, so such libraries are started while this object lives.
#pragma once

#include <pthread.h>
#include <signal.h>

struct BreakSignalsBlocked {
  sigset_t previous;
  BreakSignalsBlocked() {
    sigset_t breakSignals;
    sigemptyset(&breakSignals);
    sigaddset(&breakSignals, SIGINT);
    sigaddset(&breakSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &breakSignals, &previous);
  }
  ~BreakSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
  BreakSignalsBlocked(const BreakSignalsBlocked&) = delete;
  BreakSignalsBlocked& operator=(const BreakSignalsBlocked&) = delete;
};
