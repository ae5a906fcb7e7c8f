// The window's X connection watch on a private Xvfb display: a wake-up message to a window that is
// gone is dropped, every other error still reaches the handler installed before it, and that
// handler is back in place when the watch ends; installed before SDL's video starts, it is still
// in force after SDL's video has ended, when SDL reads the last errors of its connections.
#include <SDL.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "hosts/sdl/x_connection_watch.h"
#include "hosts/sdl/xvfb_display.h"

namespace {

std::vector<std::pair<int, int>> seen;  // error code, request code

int record(Display*, XErrorEvent* error) {
  seen.emplace_back(error->error_code, error->request_code);
  return 0;
}

// A window that was created and destroyed: its id names nothing on the server any more.
::Window goneWindow(Display* display) {
  const ::Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
  XDestroyWindow(display, window);
  XSync(display, False);
  return window;
}

void sendWakeUp(Display* display, ::Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.format = 32;
  XSendEvent(display, window, False, NoEventMask, &event);
}

TEST(XConnectionWatch, DropsOnlyWakeUpsToGoneWindowsAndPassesTheRestOn) {
  XvfbDisplay x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << why;
  Display* display = XOpenDisplay(x.display().c_str());
  ASSERT_NE(display, nullptr);
  const XErrorHandler before = XSetErrorHandler(&record);
  seen.clear();
  {
    XConnectionWatch filter;
    const ::Window gone = goneWindow(display);
    sendWakeUp(display, gone);
    XSync(display, False);
    EXPECT_TRUE(seen.empty()) << "the wake-up's BadWindow reached the handler";

    XMapWindow(display, gone);  // another request on the gone window
    XSync(display, False);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], std::make_pair(int(BadWindow), int(X_MapWindow)));
  }
  // The filter's end puts the handler before it back.
  seen.clear();
  sendWakeUp(display, goneWindow(display));
  XSync(display, False);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], std::make_pair(int(BadWindow), int(X_SendEvent)));
  XSetErrorHandler(before);
  XCloseDisplay(display);
}

TEST(XConnectionWatch, InstalledBeforeSdlsVideoItOutlastsSdlsOwnHandler) {
  XvfbDisplay x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << why;
  setenv("DISPLAY", x.display().c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  Display* display = XOpenDisplay(x.display().c_str());
  ASSERT_NE(display, nullptr);
  const XErrorHandler before = XSetErrorHandler(&record);
  seen.clear();
  {
    XConnectionWatch filter;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Quit();
    // What SDL's closing connections read at this point: a wake-up to its window, gone.
    sendWakeUp(display, goneWindow(display));
    XSync(display, False);
    EXPECT_TRUE(seen.empty()) << "SDL's end put back a handler that does not drop the wake-up";
  }
  XSetErrorHandler(before);
  XCloseDisplay(display);
  unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
