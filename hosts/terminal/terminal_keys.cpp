// Terminal key input for the windowless real-time backend.
#include "hosts/terminal/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace {
struct termios savedTerminal;
bool terminalSaved = false;

void restoreTerminal() { restoreTerminalSettings(); }
}  // namespace

void restoreTerminalSettings() {
  if (terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}

TerminalKeys::TerminalKeys() = default;

TerminalKeys::~TerminalKeys() { restore(); }

void TerminalKeys::onVideoMode(bool graphics) {
  if (!graphics) {
    restore();
    return;
  }
  if (raw_ || !isatty(STDIN_FILENO)) return;
  if (tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return;
  if (!terminalSaved) std::atexit(restoreTerminal);
  terminalSaved = true;
  struct termios t = savedTerminal;
  t.c_lflag &= tcflag_t(~(ICANON | ECHO));
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0) raw_ = true;
}

void TerminalKeys::restore() {
  if (!raw_) return;
  restoreTerminal();
  raw_ = false;
}

bool TerminalKeys::poll() {
  if (pressed_ || !raw_) return pressed_;
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    char c;
    if (read(STDIN_FILENO, &c, 1) == 1) pressed_ = true;
  }
  return pressed_;
}
