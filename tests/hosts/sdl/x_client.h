// A small X client for the window's tests: finds the show's window on a display and presses a
// key in it, as a viewer at the keyboard would.
#pragma once

#include <string>

// Whether a window named `name` is shown (mapped) on `display`.
bool windowShown(const std::string& display, const std::string& name);
// Sends a press and a release of the key `keysym` (an X keysym name such as "F12") to the shown
// window named `name`; false when there is none.
bool pressKeyIn(const std::string& display, const std::string& name, const std::string& keysym);
