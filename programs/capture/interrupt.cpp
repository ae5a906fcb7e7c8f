// Interrupt flag of the capture (see interrupt.h).
#include "programs/capture/interrupt.h"

#include <signal.h>

#include <initializer_list>

namespace {
volatile sig_atomic_t requested = 0;
void onInterrupt(int) { requested = 1; }
// Ctrl+C, SIGTERM, a closed terminal or SSH connection (SIGHUP) and Ctrl+\ (SIGQUIT) all end the
// capture the orderly way: a core dump of the capture would help nobody, and the default actions
// would leave the staging folder, the temporary files and ffmpeg behind.
constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
}  // namespace

void catchInterrupts() {
  struct sigaction sa = {};
  sa.sa_handler = onInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: a wait returns at once
  for (int s : stopSignals) sigaction(s, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
  // A write past the file size limit (ulimit -f) fails with EFBIG, as one on a full disk does,
  // instead of killing the capture with its files half made; ffmpeg keeps that too.
  signal(SIGXFSZ, SIG_IGN);
  sigset_t all;
  sigemptyset(&all);
  for (int s : stopSignals) sigaddset(&all, s);
  sigprocmask(SIG_UNBLOCK, &all, nullptr);
}

bool interrupted() { return requested != 0; }

void defaultSignalsForChild() {
  for (int s : stopSignals) signal(s, SIG_DFL);
  signal(SIGPIPE, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}
