// The window's first size (see window_scale.h): X has no desktop scale SDL knows of, and the
// window manager or the user sizes the window there; 960x720 as asked for.
#include "hosts/sdl/window_scale.h"

void sizeForDisplay(SDL_Window*) {}
