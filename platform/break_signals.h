// SIGINT and SIGTERM ask the running machine to end the show the orderly way; a second one
// ends the process at once.
#pragma once

class Machine;

void installBreakSignals(Machine* machine);
void removeBreakSignals();
