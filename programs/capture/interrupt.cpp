// Interrupt flag of the capture (see interrupt.h).
#include "programs/capture/interrupt.h"

#include <signal.h>

#include <initializer_list>

namespace {
volatile sig_atomic_t requested = 0;
void onInterrupt(int) { requested = 1; }
}  // namespace

void catchInterrupts() {
  struct sigaction sa = {};
  sa.sa_handler = onInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait returns at once
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGINT);
  sigaddset(&both, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &both, nullptr);
}

bool interrupted() { return requested != 0; }

void defaultSignalsForChild() {
  for (int s : {SIGINT, SIGTERM, SIGPIPE}) signal(s, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}
