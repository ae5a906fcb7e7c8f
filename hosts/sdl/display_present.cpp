// Linux: an X or a Wayland display in the environment (see display_present.h).
#include "hosts/sdl/display_present.h"

#include <cstdlib>

bool displayNamed(std::string& why) {
  if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return true;
  why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  return false;
}
