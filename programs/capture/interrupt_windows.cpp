// Interrupt flag of the capture on Windows (see interrupt.h): a console control handler notes
// Ctrl+C, Ctrl+Break and the console's closing. Ctrl+C reaches ffmpeg too (it shares the console),
// which then stops reading: the capture's writes fail and it ends the orderly way.
#include <windows.h>

#include <atomic>

#include "programs/capture/interrupt.h"

namespace {
std::atomic<bool> requested{false};

BOOL WINAPI onConsoleControl(DWORD event) {
  requested = true;
  // The console's closing ends the process when this returns: the capture gets its few seconds.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(4500);
  return TRUE;
}
}  // namespace

void catchInterrupts() { SetConsoleCtrlHandler(onConsoleControl, TRUE); }

bool interrupted() { return requested.load(); }

// A new Windows process has default console handling whatever its parent's handler.
void defaultSignalsForChild() {}
