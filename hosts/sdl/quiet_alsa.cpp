// Quiets ALSA's library where it is loaded (see quiet_alsa.h).
#include "hosts/sdl/quiet_alsa.h"

#include <dlfcn.h>

namespace {
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void quietAlsaLibrary() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (!alsa) return;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(ErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(&ignoreAlsaError);
  }
  // The library stays loaded: SDL uses it from here on.
}
