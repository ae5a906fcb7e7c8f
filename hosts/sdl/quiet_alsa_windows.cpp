// Windows has no ALSA (see quiet_alsa.h).
#include "hosts/sdl/quiet_alsa.h"

void quietAlsaLibrary() {}
