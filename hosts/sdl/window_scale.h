// The window's first size on the display it opens on. The show asks for 960x720 (three pixels a
// pixel of the 320x200 picture shown at 4:3); where the system scales its desktop (Windows'
// display scaling, 150 % say) and the program draws in the display's own pixels (it says so in
// its manifest), that size is scaled alike, so the window is as large to the eye as at 100 %.
#pragma once

#include <SDL.h>

// Resizes a window that is not shown yet to 960x720 times the display's scale, within the
// display's usable area and at 4:3; nothing where the system has no such scale (X11).
void sizeForDisplay(SDL_Window* window);
