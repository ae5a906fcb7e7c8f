// What the terminal's keys do the same on every system (see terminal_keys.h): raw input while the
// graphics mode is on, the terminal's settings given back in text mode and at the end. Switching
// the terminal and reading it are the system's (terminal_keys.cpp, terminal_keys_windows.cpp).
#include "hosts/terminal/terminal_keys.h"

TerminalKeys::TerminalKeys() = default;

TerminalKeys::~TerminalKeys() { restore(); }

void TerminalKeys::onVideoMode(bool graphics) {
  if (!graphics) {
    restore();
    return;
  }
  if (!raw_) raw_ = makeRaw();
}

void TerminalKeys::restore() {
  if (!raw_) return;
  restoreTerminalSettings();
  raw_ = false;
}
