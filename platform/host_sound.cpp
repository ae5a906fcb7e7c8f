// Choosing the host's sound system.
#include "platform/host_sound.h"

#include <cstdlib>

#include "platform/machine_core.h"
#include "platform/pulse_backend.h"
#include "platform/sdl_backend.h"

std::unique_ptr<HostSound> openHostSound() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  // PulseAudio is tried first only when SDL_AUDIODRIVER is unset or empty; otherwise, or when
  // Pulse cannot open, SDL's sound is used.
  if (!driver || !*driver) {
    if (auto pulse = openPulseSound()) return pulse;
  }
  return openSdlSound();
}
