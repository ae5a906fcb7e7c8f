// A small X client for the window's tests: finds the show's window on a display, presses a key
// in it and closes it, as a viewer at the keyboard would.
#pragma once

#include <string>

// Whether a window named `name` is shown (mapped) on `display`.
bool windowShown(const std::string& display, const std::string& name);
// Sends a press and a release of the key `keysym` (an X keysym name such as "F12") to the shown
// window named `name`; false when there is none.
bool pressKeyIn(const std::string& display, const std::string& name, const std::string& keysym);
// Asks the shown window named `name` to close, as the window manager's close button does (the
// WM_DELETE_WINDOW message); false when there is none. Sent after a key, it arrives after it.
bool closeWindow(const std::string& display, const std::string& name);
// Destroys the shown window named `name` from this client, as `xdotool windowclose` does; false
// when there is none.
bool destroyWindow(const std::string& display, const std::string& name);
