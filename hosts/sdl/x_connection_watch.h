// Xlib's error handlers while the window is open on an X server. Xlib's defaults end the process
// with status 1 on the spot, with no end text and the run's files never completed, in three
// cases the window meets:
// - SDL wakes the thread that waits for the window's events by sending a message to the window
//   over a second connection; a message still on its way when the window is destroyed at the end
//   comes back as a BadWindow error, which nobody waits for any more.
// - Another client destroys the window (a tool such as `xdotool windowclose`): the next picture
//   sent to it comes back as BadDrawable or BadWindow.
// - The X server goes away (stopped, crashed, an SSH tunnel dropped): the connection's next read
//   or write fails, which Xlib calls a fatal I/O error.
// The first is dropped; the other two are noted, so that the window's run ends the show the
// orderly way, as closing the window does. (No Xlib header here: its names, Window among them,
// would clash with the window's code.)
#pragma once

#include <SDL.h>

#include <string>

// Installs, for as long as it lives, handlers for X errors and for the loss of the connection;
// every other X error goes to the handler that was in place before. One at a time. It must be in
// place before SDL's video starts: SDL puts back the handler it found then before it closes its
// connections, so a handler installed later is gone when the last errors are read.
class XConnectionWatch {
 public:
  XConnectionWatch();
  ~XConnectionWatch();
  XConnectionWatch(const XConnectionWatch&) = delete;
  XConnectionWatch& operator=(const XConnectionWatch&) = delete;

  // The window whose destruction by another client is watched for (nothing on other drivers).
  void watch(SDL_Window* window);
  // Another client destroyed the watched window.
  bool windowGone() const;
  // The connection to the X server was lost; nothing more can be asked of the display.
  bool displayLost() const;
  // The display whose connection was lost, as its connection names it (":1").
  std::string lostDisplay() const;
};
