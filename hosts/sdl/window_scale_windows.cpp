// The window's first size on Windows (see window_scale.h). The programs are aware of each
// monitor's scaling (their manifest), so SDL's sizes are the display's pixels and Windows no longer
// enlarges the window: the display's DPI (96 at 100 %, 144 at 150 %) says by how much to.
#include <algorithm>

#include "hosts/sdl/window_scale.h"

void sizeForDisplay(SDL_Window* window) {
  const int display = SDL_GetWindowDisplayIndex(window);
  float dpi = 0;
  if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &dpi, nullptr) != 0 || dpi <= 96.5f) return;
  int height = int(720 * dpi / 96 + 0.5f);
  SDL_Rect usable = {};
  // Within the desktop less the taskbar, with room for the window's frame and title.
  if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.h > 0) {
    height = std::min(height, (usable.h - int(48 * dpi / 96)) / 3 * 3);
    height = std::min(height, usable.w * 3 / 4 / 3 * 3);
  }
  if (height <= 720) return;
  SDL_SetWindowSize(window, height * 4 / 3, height);
  SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
}
