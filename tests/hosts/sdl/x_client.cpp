// The window tests' X client (see x_client.h).
#include "hosts/sdl/x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The first shown window named `name` below `parent`; 0 when there is none.
Window findShown(Display* d, Window parent, const std::string& name) {
  Window root = 0, parentOut = 0;
  Window* children = nullptr;
  unsigned count = 0;
  // XQueryTree fills `root` and `parentOut` even though only the children are used; a failed query
  // counts as no match, so the caller sees 0.
  if (!XQueryTree(d, parent, &root, &parentOut, &children, &count)) return 0;
  Window found = 0;
  // The search is depth-first and stops at the first match: each child is checked before its own
  // descendants, and an earlier sibling's whole subtree is searched before a later sibling.
  for (unsigned i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    XWindowAttributes a;
    // Short-circuiting means the attributes are fetched only for a child whose title equals
    // `name`; a matching title on a window that is not IsViewable is passed over and its subtree
    // is searched instead.
    if (XFetchName(d, children[i], &title) && title && name == title && XGetWindowAttributes(d, children[i], &a) &&
        a.map_state == IsViewable) {
      found = children[i];
    }
    // The title is freed whether or not it matched, since XFetchName allocated it.
    if (title) XFree(title);
    // Recursion happens only when this child did not match; a hit below it ends the loop through
    // the `!found` condition.
    if (!found) found = findShown(d, children[i], name);
  }
  if (children) XFree(children);
  return found;
}

}  // namespace

// Each call opens and closes its own connection, so no state is kept between calls; an unreachable
// display and an absent window both give false.
bool windowShown(const std::string& display, const std::string& name) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const bool shown = findShown(d, DefaultRootWindow(d), name) != 0;
  XCloseDisplay(d);
  return shown;
}

bool pressKeyIn(const std::string& display, const std::string& name, const std::string& keysym) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Window w = findShown(d, DefaultRootWindow(d), name);
  if (w) {
    // Zero-initialising leaves fields such as `state` at 0, so the key is sent with no modifiers
    // held.
    XKeyEvent e = {};
    e.display = d;
    e.window = w;
    e.root = DefaultRootWindow(d);
    e.time = CurrentTime;
    e.same_screen = True;
    // An unknown keysym name gives NoSymbol and then keycode 0; the events are still sent and the
    // call still returns true.
    e.keycode = XKeysymToKeycode(d, XStringToKeysym(keysym.c_str()));
    for (int type : {KeyPress, KeyRelease}) {
      e.type = type;
      // The mask matches the event type, so a window selecting only KeyPressMask still gets the
      // press.
      XSendEvent(d, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    }
    XFlush(d);
  }
  XCloseDisplay(d);
  return w != 0;
}

bool closeWindow(const std::string& display, const std::string& name) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Window w = findShown(d, DefaultRootWindow(d), name);
  if (w) {
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    // With `only_if_exists` False, the atoms are created if the server has none yet, so the lookup
    // cannot yield None.
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the message to the client that created the window, which is where
    // WM_DELETE_WINDOW is handled.
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
  }
  XCloseDisplay(d);
  return w != 0;
}

bool destroyWindow(const std::string& display, const std::string& name) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  const Window w = findShown(d, DefaultRootWindow(d), name);
  if (w) {
    XDestroyWindow(d, w);
    // XSync waits until the server has carried out the destroy, so a windowShown call made right
    // after sees the window gone.
    XSync(d, False);
  }
  XCloseDisplay(d);
  return w != 0;
}
