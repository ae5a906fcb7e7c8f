// Signal handlers for the break request.
#include "hosts/native/break_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/machine_core.h"
#include "hosts/terminal/terminal_keys.h"

namespace {
std::atomic<Machine*> target{nullptr};
std::atomic<int> breaks{0};

void onBreakSignal(int) {
  if (++breaks > 1) {
    restoreTerminalSettings();
    _exit(130);
  }
  if (Machine* m = target.load()) m->requestBreak();
}

void setHandlers() {
  struct sigaction sa = {};
  sa.sa_handler = onBreakSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a read from the terminal returns, so a dialogue can end
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}
}  // namespace

void catchBreakSignals() {
  setHandlers();
  sigset_t both;
  sigemptyset(&both);
  sigaddset(&both, SIGINT);
  sigaddset(&both, SIGTERM);
  pthread_sigmask(SIG_UNBLOCK, &both, nullptr);
}

// The signal mask is left alone: a backend may keep the signals for one thread of its own.
void installBreakSignals(Machine* machine) {
  setHandlers();
  target.store(machine);
  // A break that came before the machine existed.
  if (breaks.load() > 0) machine->requestBreak();
}

void removeBreakSignals() {
  target.store(nullptr);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}
