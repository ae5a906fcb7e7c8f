// Windows: the thread above the process's others (THREAD_PRIORITY_HIGHEST), as sound threads are;
// any user may give it to the threads of their own process.
#include <windows.h>

#include "sound_timing/thread_priority.h"

void raiseSoundThreadPriority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_HIGHEST); }
