// Runs the morvane program as a separate process, the way a user or a capture script would:
// chosen arguments, environment, working directory and standard input, with its output and
// exit status collected.
#pragma once

#include <map>
#include <string>
#include <vector>

struct ProgramRun {
  std::string out;
  std::string err;
  int status = -1;      // exit status, or 128 + signal
  bool killed = false;  // stopped by killAfterMs
};

struct ProgramOptions {
  std::string program;  // the build's morvane when empty
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // added to a clean environment
  std::string cwd;
  std::string input;      // piped to standard input
  int signalAfterMs = 0;  // send `signal` this long after the start
  int signal = 0;
  int killAfterMs = 0;  // SIGKILL after this long (0: never)
};

ProgramRun runProgram(const ProgramOptions& options);

// A fresh folder under the test temp directory, holding links to the generated data files
// (vt.dat, intro.xm, main.xm) except those named in `leaveOut`.
std::string dataFolder(const std::string& name, const std::vector<std::string>& leaveOut = {});

std::string readFile(const std::string& path);
// Standard output of a shell command.
std::string shellOutput(const std::string& command);
void writeFile(const std::string& path, const std::string& bytes);

// The end text that the show prints for a shutdown code.
std::string endText(int code);
