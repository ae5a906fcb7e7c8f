// Signal handlers for the break request.
#include "platform/break_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "platform/machine_core.h"
#include "platform/terminal_keys.h"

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
}  // namespace

void installBreakSignals(Machine* machine) {
  target.store(machine);
  struct sigaction sa = {};
  sa.sa_handler = onBreakSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a read from the terminal returns, so a dialogue can end
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void removeBreakSignals() {
  target.store(nullptr);
  signal(SIGINT, SIG_DFL);
  signal(SIGTERM, SIG_DFL);
}
