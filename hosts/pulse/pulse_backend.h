// The PulseAudio side of the virtual PC's sound: devices are the server's sinks, named by their
// descriptions as the server shows them.
#pragma once

#include <memory>

class HostSound;

// Null when no PulseAudio server answers (nothing is started then).
std::unique_ptr<HostSound> openPulseSound();
