// What the install tests share: a temporary install of the build (cmake --install), shell
// commands with their output, and a virtual run of a program with its trace.
#pragma once

#include <string>
#include <vector>

struct ShellRun {
  std::string output;  // standard output and error together
  int status = -1;
};

// Runs a command through /bin/sh.
ShellRun shell(const std::string& command);

// A fresh temporary folder for this test process, under the test temp directory.
std::string scratchFolder(const std::string& name);

// `cmake --install` of the build tree into `prefix`; empty on success, else what cmake said.
std::string installInto(const std::string& prefix);

// The files an install holds, relative to its prefix (without the "usr/" of the package).
const std::vector<std::string>& installedFiles();

struct TracedRun {
  std::string out;
  std::string trace;
  int status = -1;
};

// The whole show in virtual time, started from `cwd` with only `env` set beside the clock and
// the trace; `program` empty runs the build's own morvane.
TracedRun virtualRun(const std::string& program, const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env = {});

// "'text'" for the shell.
std::string shellQuoted(const std::string& text);
