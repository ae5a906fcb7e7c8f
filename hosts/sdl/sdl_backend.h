// The SDL2 side of the virtual PC: the window that shows the scan-out and takes keys, and the
// sound devices. Only hosts/ sees SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"
#include "run/run_settings.h"

// Sound devices through SDL's audio subsystem; null when it cannot start.
std::unique_ptr<HostSound> openSdlSound();

// Runs the show with a window, playing on `sound`. Returns false, with the reason in `why` and
// nothing started, when no display can be opened; otherwise true with the process's exit status
// in `status`.
bool runInWindow(const RunSettings& settings, HostSoundFactory sound, int argc, char** argv,
                 int (*showMain)(int, char**), int& status, std::string& why);
