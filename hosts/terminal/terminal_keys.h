// Key presses from the terminal while the show runs without a window: while the graphics mode is
// on and standard input is a terminal, it is switched to unbuffered, silent input and any byte
// typed counts as a key. The terminal is restored in text mode and at the end of the process.
#pragma once

#include "platform/host.h"

class TerminalKeys final : public ScanoutObserver {
 public:
  TerminalKeys();
  ~TerminalKeys() override;
  void onScanout(const Scanout&) override {}
  void onVideoMode(bool graphics) override;
  bool watchesPicture() const override { return false; }
  bool viewer() const override { return true; }
  // True once a byte has been typed while the graphics mode was on.
  bool poll();

 private:
  void restore();
  // The system's part (terminal_keys.cpp, terminal_keys_windows.cpp): switches a terminal or
  // console on standard input to unbuffered, silent input, saving its settings; false for none.
  bool makeRaw();
  bool raw_ = false;
  bool pressed_ = false;
};

// Gives the terminal its settings back; safe inside a signal handler.
void restoreTerminalSettings();
