// Choosing the host's sound system.
#include "hosts/native/host_sound.h"

#include <cstdlib>

#include "platform/machine_core.h"
#include "hosts/pulse/pulse_backend.h"
#include "hosts/sdl/sdl_backend.h"

std::unique_ptr<HostSound> openHostSound() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver) {
    if (auto pulse = openPulseSound()) return pulse;
  }
  return openSdlSound();
}
