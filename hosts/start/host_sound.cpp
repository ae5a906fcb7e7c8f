// Choosing the host's sound system.
#include "hosts/start/host_sound.h"

#include <cstdlib>

#include "hosts/pulse/pulse_backend.h"
#include "hosts/sdl/sdl_backend.h"

std::unique_ptr<HostSound> openHostSound(const std::function<bool()>& breakRequested) {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver) {
    bool silentServer = false;
    if (auto pulse = openPulseSound(breakRequested, silentServer)) return pulse;
    // SDL's own PulseAudio driver would wait on that server without end.
    if (silentServer) return nullptr;
  }
  return openSdlSound();
}
