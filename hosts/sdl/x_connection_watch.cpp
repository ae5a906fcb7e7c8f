// The window's X error and connection handlers (see x_connection_watch.h).
#include "hosts/sdl/x_connection_watch.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace {

XErrorHandler previous = nullptr;
XIOErrorHandler previousIo = nullptr;
std::atomic<unsigned long> watched{0};
std::atomic<bool> gone{false};
std::atomic<bool> lost{false};
char lostName[256] = {};

int onError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  const unsigned long window = watched.load();
  if (window != 0 && error->resourceid == window &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    gone.store(true);
    return 0;
  }
  return previous ? previous(display, error) : 0;
}

// Called first when a connection fails; Xlib's own prints a line and ends the process. The show
// says what happened itself, once, where it can end the run the orderly way.
int onConnectionLost(Display* display) {
  if (!lost.exchange(true)) std::strncpy(lostName, DisplayString(display), sizeof lostName - 1);
  return 0;
}

// Called next; returning, instead of Xlib's exit(1), leaves the connection marked as failed, and
// every later call on it returns at once without asking the server.
void goOnWithoutTheServer(Display*, void*) {}

}  // namespace

// The exit handler is kept per connection and read before the error handler runs, so it must be
// in place on every connection before it fails: SDL opens two of its own (one for the window,
// one for waking the thread that waits for its events), and neither is handed out. Xlib is
// linked, not loaded by name, so SDL's call comes here; the call is passed on to Xlib's own.
extern "C" Display* XOpenDisplay(_Xconst char* name) {
  using Open = Display* (*)(_Xconst char*);
  static const Open open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "XOpenDisplay"));
  Display* display = open ? open(name) : nullptr;
  if (display) XSetIOErrorExitHandler(display, &goOnWithoutTheServer, nullptr);
  return display;
}

XConnectionWatch::XConnectionWatch() {
  watched.store(0);
  gone.store(false);
  lost.store(false);
  previous = XSetErrorHandler(&onError);
  previousIo = XSetIOErrorHandler(&onConnectionLost);
}

XConnectionWatch::~XConnectionWatch() {
  XSetIOErrorHandler(previousIo);
  XSetErrorHandler(previous);
  watched.store(0);
}

void XConnectionWatch::watch(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) watched.store(info.info.x11.window);
}

bool XConnectionWatch::windowGone() const { return gone.load(); }

bool XConnectionWatch::displayLost() const { return lost.load(); }

std::string XConnectionWatch::lostDisplay() const { return lost.load() ? std::string(lostName) : std::string(); }
