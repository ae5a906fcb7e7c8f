// Runs a program of the build under hostile conditions and watches it end: a file size limit
// (ulimit -f, as a user's shell sets it: SIGXFSZ as it is by default), standard output closed, an
// unprivileged user (so a read-only folder is read-only even for root), a signal that is already
// pending when the program starts, standard error on a terminal, and a signal sent to it (or to
// its whole process group, as Ctrl+C on a terminal does) after a while. The program runs in a
// process group of its own; a run that does not end is killed, group and all.
#pragma once

#include <map>
#include <string>
#include <vector>

struct GuardedRun {
  std::string program;  // path of the program
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to PATH=<pathPrefix>/usr/bin:/bin
  std::string pathPrefix;
  std::string cwd;
  long fileSizeLimit = -1;        // bytes; -1: none
  bool closeStdout = false;       // started with descriptor 1 closed
  bool stdoutReaderGone = false;  // standard output a pipe whose reader has already ended
  bool unprivileged = false;      // run as nobody when the test runs as root
  int pendingSignal = 0;          // raised while blocked, just before the program starts
  bool terminal = false;          // standard error on a pseudo-terminal
  bool terminalInput = false;     // with `terminal`: standard input on it too (keys, raw mode)
  int signal = 0;                 // sent after signalAfterMs
  int signalAfterMs = 0;
  bool signalGroup = false;  // to the process group instead of the program alone
  int killAfterMs = 60'000;  // the run is stopped (and counts as hung) after this long
};

struct GuardedResult {
  std::string out, err;        // standard output and error (the terminal's text with `terminal`)
  int status = -1;             // exit status, or 128 + signal
  bool hung = false;           // killed after killAfterMs
  bool groupLeft = false;      // a process of its group was still there when it had ended
  bool terminalCooked = true;  // with `terminalInput`: echo and line mode on after the run
};

GuardedResult runGuarded(const GuardedRun& run);

// Whether runs with `unprivileged` can drop root (or need not).
bool canRunUnprivileged();

// The names in a folder, sorted (none when it cannot be read): what a failed run left behind.
std::vector<std::string> folderEntries(const std::string& dir);
