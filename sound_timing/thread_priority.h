// Sound threads run before ordinary work where the system lets them: a desktop's sound server and
// its clients do the same, so that a busy machine does not make the sound drop out.
#pragma once

// Raises the calling thread's priority as far as the system lets it (nothing where it may not).
void raiseSoundThreadPriority();
