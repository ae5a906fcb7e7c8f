// Signal handlers for the break request.
#include "hosts/native/break_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "hosts/native/signals_blocked.h"
#include "hosts/terminal/terminal_keys.h"
#include "platform/host.h"

namespace {
constexpr int breakSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<VirtualPc*> target{nullptr};
std::atomic<int> breaks{0};

void onBreakSignal(int signal) {
  if (++breaks > 1) {
    restoreTerminalSettings();
    if (signal == SIGQUIT) {
      // Its default action: the process ends with a core dump.
      ::signal(SIGQUIT, SIG_DFL);
      sigset_t quit;
      sigemptyset(&quit);
      sigaddset(&quit, SIGQUIT);
      pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
      raise(SIGQUIT);
    }
    _exit(128 + signal);
  }
  if (VirtualPc* m = target.load()) m->requestBreak();
}

void setHandlers() {
  struct sigaction sa = {};
  sa.sa_handler = onBreakSignal;
  sigemptyset(&sa.sa_mask);
  // One handler runs at a time: a second signal waits until the first has asked for the break.
  for (int s : breakSignals) sigaddset(&sa.sa_mask, s);
  sa.sa_flags = 0;  // no SA_RESTART: a read from the terminal returns, so a dialogue can end
  for (int s : breakSignals) sigaction(s, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void addBreakSignals(sigset_t& set) {
  for (int s : breakSignals) sigaddset(&set, s);
}
}  // namespace

void catchBreakSignals() {
  setHandlers();
  sigset_t all;
  sigemptyset(&all);
  addBreakSignals(all);
  pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
}

// The signal mask is left alone: a backend may keep the signals for one thread of its own.
void installBreakSignals(VirtualPc* machine) {
  setHandlers();
  target.store(machine);
  // A break that came before the machine existed.
  if (breaks.load() > 0) machine->requestBreak();
}

void removeBreakSignals() {
  target.store(nullptr);
  for (int s : breakSignals) signal(s, SIG_DFL);
}

void takeBreakSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  addBreakSignals(signals);
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

struct BreakSignalsBlocked::Previous {
  sigset_t mask;
};

BreakSignalsBlocked::BreakSignalsBlocked() : previous_(std::make_unique<Previous>()) {
  sigset_t signals;
  sigemptyset(&signals);
  addBreakSignals(signals);
  pthread_sigmask(SIG_BLOCK, &signals, &previous_->mask);
}

BreakSignalsBlocked::~BreakSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_->mask, nullptr); }
