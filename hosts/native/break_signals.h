// SIGINT and SIGTERM ask the running machine to end the show the orderly way; a second one
// ends the process at once. The handlers are in place from the first moment of the process: a
// break that comes before the machine exists is kept and given to it when it starts.
#pragma once

class Machine;

// Installs the handlers with no machine yet, and lets the two signals through even when the
// process was started with them blocked.
void catchBreakSignals();
void installBreakSignals(Machine* machine);
void removeBreakSignals();
