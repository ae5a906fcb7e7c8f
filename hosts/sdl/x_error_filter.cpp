// Drops the errors of wake-up messages that arrive after their window is gone.
#include "hosts/sdl/x_error_filter.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler previous = nullptr;

int filter(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return previous ? previous(display, error) : 0;
}

}  // namespace

XErrorFilter::XErrorFilter() { previous = XSetErrorHandler(&filter); }

XErrorFilter::~XErrorFilter() { XSetErrorHandler(previous); }
