// The show's thread on Linux (see show_thread.h).
#include "hosts/native/show_thread.h"

#include <pthread.h>
#include <sys/prctl.h>

#include "hosts/native/break_signals.h"

void becomeShowThread() {
  pthread_setname_np(pthread_self(), "morvane-show");
  // The show's waits are many and short (a 20 ms pause after each of 1200 scroller frames) and
  // each is measured from its start: the default timer slack of 50 us on every one of them would
  // stretch its parts against the music.
  prctl(PR_SET_TIMERSLACK, 1000UL);
  takeBreakSignals();
}
