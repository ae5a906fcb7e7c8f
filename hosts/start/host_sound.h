// The host's sound system, started when the show first wants a device.
#pragma once

#include <functional>
#include <memory>

#include "platform/host.h"

// PulseAudio's own client where a server answers; otherwise SDL's audio (ALSA and the rest), and
// SDL's always when SDL_AUDIODRIVER names a driver. Null when neither can start. A server that
// keeps it waiting is given up once `breakRequested` says so: the show then ends at once.
std::unique_ptr<HostSound> openHostSound(const std::function<bool()>& breakRequested);
