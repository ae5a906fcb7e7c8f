// Terminal key input for the windowless real-time backend (see terminal_keys.h): termios on Linux.
#include "hosts/terminal/terminal_keys.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace {
// makeRaw fills savedTerminal; terminalSaved keeps the restore from writing settings that were
// never read.
struct termios savedTerminal;
bool terminalSaved = false;

void restoreTerminal() { restoreTerminalSettings(); }
}  // namespace

void restoreTerminalSettings() {
  if (terminalSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedTerminal);
}

bool TerminalKeys::makeRaw() {
  if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &savedTerminal) != 0) return false;
  // The exit hook is registered only on the first save, so switching to graphics again does not
  // add it twice.
  if (!terminalSaved) std::atexit(restoreTerminal);
  terminalSaved = true;
  struct termios t = savedTerminal;
  // Without canonical mode and echo, keys arrive unseen and at once; VMIN and VTIME at zero make a
  // read return at once.
  t.c_lflag &= tcflag_t(~(ICANON | ECHO));
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return tcsetattr(STDIN_FILENO, TCSANOW, &t) == 0;
}

bool TerminalKeys::poll() {
  // Once a key is seen it stays seen and nothing more is read.
  if (pressed_ || !raw_) return pressed_;
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
    char c;
    if (read(STDIN_FILENO, &c, 1) == 1) pressed_ = true;
  }
  return pressed_;
}
