// Choosing the host's sound system.
#include "hosts/native/host_sound.h"

#include <cstdlib>

#include "platform/machine_core.h"
#include "hosts/pulse/pulse_backend.h"
#include "hosts/sdl/sdl_backend.h"

std::unique_ptr<HostSound> openHostSound() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver) {
    // A break while the server keeps the show waiting ends the wait: the show then ends at once.
    Machine* machine = Machine::current();
    bool silentServer = false;
    if (auto pulse = openPulseSound([machine] { return machine->breakRequested(); }, silentServer)) return pulse;
    // SDL's own PulseAudio driver would wait on that server without end.
    if (silentServer) return nullptr;
  }
  return openSdlSound();
}
