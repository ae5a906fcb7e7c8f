// The signals that end the show the orderly way: SIGINT (Ctrl+C), SIGTERM, SIGHUP (the terminal
// closed, an SSH connection dropped) and SIGQUIT (Ctrl+\). Each asks the running machine to end
// the show with its end text, its outputs completed and the terminal restored; a second one ends
// the process at once (a second SIGQUIT with its core dump, for a program that does not end).
// The handlers are in place from the first moment of the process: a break that comes before the
// machine exists is kept and given to it when it starts. SIGPIPE is ignored, so that a write to a
// pipe whose reader has gone fails with EPIPE like any other write error, and so is SIGXFSZ, so
// that a write past the file size limit (ulimit -f) fails with EFBIG as one on a full disk does.
// On Windows (break_signals_windows.cpp) the console's Ctrl+C, Ctrl+Break, its closing, the
// user's logoff and the system's shutdown are the breaks, through a console control handler.
#pragma once

class VirtualPc;

// Installs the handlers with no machine yet, and lets the signals through even when the
// process was started with them blocked.
void catchBreakSignals();
void installBreakSignals(VirtualPc* machine);
void removeBreakSignals();
// For the show's thread in a window's run, as it starts: the break signals are its own (the
// thread that started it, and SDL's threads, keep them blocked: BreakSignalsBlocked).
void takeBreakSignals();
