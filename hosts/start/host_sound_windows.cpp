// The host's sound system on Windows: SDL's (WASAPI, or DirectSound where WASAPI is not there).
#include "hosts/sdl/sdl_backend.h"
#include "hosts/start/host_sound.h"

std::unique_ptr<HostSound> openHostSound(const std::function<bool()>&) { return openSdlSound(); }
