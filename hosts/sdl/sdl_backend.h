// The SDL2 side of the virtual PC: the window that shows the scan-out and takes keys, and the
// sound devices. Only hosts/ sees SDL.
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

class HostSound;

// Sound devices through SDL's audio subsystem; null when it cannot start.
std::unique_ptr<HostSound> openSdlSound();

// Runs the show with a window. Returns false, with the reason in `why` and nothing started, when
// no display can be opened; otherwise true with the process's exit status in `status`.
bool runInWindow(const MachineOptions& options, int argc, char** argv, int (*showMain)(int, char**), int& status,
                 std::string& why);
