// The show's own thread in a window's run, set up as it starts: named "morvane-show" (for a
// debugger, top or Process Explorer), with the system's timing as the show's short waits need it,
// and taking the break signals where the system has them.
#pragma once

void becomeShowThread();
