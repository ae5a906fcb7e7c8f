// The host's sound system, started when the show first wants a device.
#pragma once

#include <memory>

class HostSound;

// PulseAudio's own client where a server answers; otherwise SDL's audio (ALSA and the rest), and
// SDL's always when SDL_AUDIODRIVER names a driver. Null when neither can start.
std::unique_ptr<HostSound> openHostSound();
