// Windows: the desktop is always there to open a window on (see display_present.h).
#include "hosts/sdl/display_present.h"

bool displayNamed(std::string&) { return true; }
