// Sound threads run before ordinary work where the system lets them: a desktop's sound server and
// its clients do the same, so that a busy machine does not make the sound drop out. Nice -11 is
// what PulseAudio asks for its own threads; without the right to raise it the thread stays as it is.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

inline void raiseSoundThreadPriority() { setpriority(PRIO_PROCESS, id_t(gettid()), -11); }
