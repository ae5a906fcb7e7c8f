// Xlib's error handler while the window is open on an X server. SDL wakes the thread that waits
// for the window's events by sending a message to the window over a second connection; a message
// still on its way when the window is destroyed at the end comes back as a BadWindow error, which
// Xlib's default handler answers by ending the process with status 1 instead of the show's own.
// (No Xlib header here: its names, Window among them, would clash with the window's code.)
#pragma once

// Installs, for as long as it lives, a handler that drops BadWindow errors of SendEvent requests
// (the message was meant for a window that is gone, and nobody waits for it any more) and passes
// every other error to the handler that was in place before. One at a time. It must be in place
// before SDL's video starts: SDL puts back the handler it found then before it closes its
// connections, so a filter installed later is gone when the last errors are read.
class XErrorFilter {
 public:
  XErrorFilter();
  ~XErrorFilter();
  XErrorFilter(const XErrorFilter&) = delete;
  XErrorFilter& operator=(const XErrorFilter&) = delete;
};
