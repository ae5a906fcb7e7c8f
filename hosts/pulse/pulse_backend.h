// The PulseAudio side of the virtual PC's sound: devices are the server's sinks, named by their
// descriptions as the server shows them.
#pragma once

#include <functional>
#include <memory>

class HostSound;

// Null when no PulseAudio server answers within a few seconds, or when `stop` (asked while
// waiting on the server) says a break came; `silentServer` then tells whether a server was
// there and kept it waiting. A device whose server stops answering later is given up the same way.
std::unique_ptr<HostSound> openPulseSound(std::function<bool()> stop, bool& silentServer);
