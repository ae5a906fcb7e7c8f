// Console key input on Windows for the windowless real-time run (see terminal_keys.h): while the
// graphics mode is on and standard input is a console, its line input and echo are switched off
// and any key pressed counts. The console's mode is given back in text mode and at the end.
#include <windows.h>

#include <cstdlib>

#include "hosts/terminal/terminal_keys.h"

namespace {
HANDLE input = nullptr;
DWORD savedMode = 0;
bool modeSaved = false;

void restoreTerminal() { restoreTerminalSettings(); }
}  // namespace

void restoreTerminalSettings() {
  if (modeSaved) SetConsoleMode(input, savedMode);
}

bool TerminalKeys::makeRaw() {
  input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // Only a console has a mode (a pipe or a file has none).
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return false;
  if (!modeSaved) std::atexit(restoreTerminal);
  savedMode = mode;
  modeSaved = true;
  // Ctrl+C stays a break (ENABLE_PROCESSED_INPUT), not a key.
  return SetConsoleMode(input, (mode & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT);
}

bool TerminalKeys::poll() {
  if (pressed_ || !raw_) return pressed_;
  DWORD waiting = 0;
  while (GetNumberOfConsoleInputEvents(input, &waiting) && waiting > 0) {
    INPUT_RECORD record;
    DWORD read = 0;
    if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0) break;
    // A key going down that types something or is a key of its own (not Shift, Ctrl or Alt alone).
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
      if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && key != VK_CAPITAL) {
        pressed_ = true;
        break;
      }
    }
  }
  return pressed_;
}
