// Whether the system names a display the window could open on, before SDL's video is started:
// on Linux DISPLAY or WAYLAND_DISPLAY (without either, SDL would try its fallbacks for nothing);
// Windows always has its desktop.
#pragma once

#include <string>

// False with the reason in `why` when no display is named.
bool displayNamed(std::string& why);
