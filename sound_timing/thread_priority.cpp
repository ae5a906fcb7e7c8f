// Nice -11 for the calling thread: what PulseAudio asks for its own threads; without the right to
// raise it the thread stays as it is.
#include "sound_timing/thread_priority.h"

#include <sys/resource.h>
#include <unistd.h>

void raiseSoundThreadPriority() { setpriority(PRIO_PROCESS, id_t(gettid()), -11); }
