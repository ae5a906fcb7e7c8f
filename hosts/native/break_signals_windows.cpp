// The breaks on Windows (see break_signals.h): a console control handler, which Windows calls on a
// thread of its own for Ctrl+C, Ctrl+Break, the console's closing, logoff and shutdown. Each asks
// the running machine to end the show the orderly way, as the Linux signals do; a second Ctrl+C or
// Ctrl+Break ends the process at once. For the console's closing, logoff and shutdown Windows ends
// the process when the handler returns: the handler waits (up to the few seconds Windows gives)
// for the show to end and its files to be completed.
#include <windows.h>

#include <atomic>
#include <cstdlib>

#include "hosts/native/break_signals.h"
#include "hosts/native/signals_blocked.h"
#include "hosts/terminal/terminal_keys.h"
#include "platform/host.h"

namespace {
std::atomic<VirtualPc*> target{nullptr};
std::atomic<int> breaks{0};

BOOL WINAPI onConsoleControl(DWORD event) {
  if (++breaks > 1 && (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)) {
    restoreTerminalSettings();
    std::_Exit(128 + 2);  // as the second SIGINT ends the Linux program
  }
  if (VirtualPc* m = target.load()) m->requestBreak();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    // Returning ends the process: the show ends and completes its files first, and the process
    // ends from its main, within the 5 seconds Windows gives.
    Sleep(4500);
  }
  return TRUE;
}
}  // namespace

void catchBreakSignals() { SetConsoleCtrlHandler(onConsoleControl, TRUE); }

void installBreakSignals(VirtualPc* machine) {
  SetConsoleCtrlHandler(onConsoleControl, TRUE);
  target.store(machine);
  // A break that came before the machine existed.
  if (breaks.load() > 0) machine->requestBreak();
}

void removeBreakSignals() { target.store(nullptr); }

void takeBreakSignals() {}

struct BreakSignalsBlocked::Previous {};
BreakSignalsBlocked::BreakSignalsBlocked() {}
BreakSignalsBlocked::~BreakSignalsBlocked() {}
