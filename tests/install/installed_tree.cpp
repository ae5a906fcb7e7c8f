// Helpers of the install tests (see installed_tree.h).
#include "install/installed_tree.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "support/run_program.h"

namespace fs = std::filesystem;

// Runs the command through popen, which uses the shell, and reads the merged output until end of
// file before pclose gives the status.
ShellRun shell(const std::string& command) {
  ShellRun run;
  std::FILE* p = popen((command + " 2>&1").c_str(), "r");
  // If popen fails, the result keeps an empty output and status -1.
  if (!p) return run;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.output.append(buf, n);
  const int status = pclose(p);
  // A normal exit gives its exit code; a death by signal gives 128 plus the signal number, as
  // shells report it (SIGKILL, 9, gives 137).
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string shellQuoted(const std::string& text) {
  std::string q = "'";
  // Each single quote becomes '\'' (close the quote, an escaped quote, reopen), so "it's" gives
  // 'it'\''s'.
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string scratchFolder(const std::string& name) {
  const char* tmp = std::getenv("TMPDIR");
  // The process id keeps concurrent test processes apart, and remove_all makes a folder asked for
  // twice start empty again.
  const fs::path dir = fs::path(tmp ? tmp : "/tmp") / ("morvane-install-test-" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir.string();
}

std::string installInto(const std::string& prefix) {
  const ShellRun r = shell("cmake --install " + shellQuoted(MORVANE_BUILD_DIR) + " --prefix " + shellQuoted(prefix));
  return r.status == 0 ? "" : r.output;
}

const std::vector<std::string>& installedFiles() {
  // Built once on first call; every path is relative to the install prefix.
  static const std::vector<std::string> files = {
      "bin/morvane",
      "bin/morvane-capture",
      "games/morvane",
      "share/morvane/vt.dat",
      "share/morvane/intro.xm",
      "share/morvane/main.xm",
      "share/morvane/VT.NFO",
      "share/applications/org.vantorel.morvane.desktop",
      "share/metainfo/org.vantorel.morvane.metainfo.xml",
      "share/icons/hicolor/48x48/apps/org.vantorel.morvane.png",
      "share/icons/hicolor/64x64/apps/org.vantorel.morvane.png",
      "share/icons/hicolor/128x128/apps/org.vantorel.morvane.png",
      "share/icons/hicolor/256x256/apps/org.vantorel.morvane.png",
      "share/man/man6/morvane.6.gz",
      "share/man/man1/morvane-capture.1.gz",
      "share/doc/morvane/copyright",
      "share/doc/morvane/changelog.gz",
  };
  return files;
}

TracedRun virtualRun(const std::string& program, const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env) {
  static int runs = 0;
  // The counter gives each run its own trace folder: trace-1, trace-2 and so on.
  const std::string trace = scratchFolder("trace-" + std::to_string(++runs)) + "/trace";
  ProgramOptions o;
  o.program = program;
  o.cwd = cwd;
  o.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_TRACE", trace}};
  // A caller's entry with the same key replaces the clock or trace setting above.
  for (const auto& [k, v] : env) o.env[k] = v;
  const ProgramRun r = runProgram(o);
  return {r.out, readFile(trace), r.status};
}
