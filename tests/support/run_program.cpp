// Subprocess runner and data folders for the program-level tests.
#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

ProgramRun runProgram(const ProgramOptions& options) {
  int outPipe[2], errPipe[2], inPipe[2];
  // Three pipes carry the child's standard output, standard error and standard input.
  if (pipe(outPipe) || pipe(errPipe) || pipe(inPipe)) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid == 0) {
    // The child keeps only descriptors 0, 1 and 2. If it held inPipe[1], its standard input would
    // never reach end of file.
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1], inPipe[0], inPipe[1]}) close(fd);
    // Status 126 means the working directory could not be entered, and 127 means execve failed, as
    // a shell reports them.
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    // The environment is built from scratch, so nothing of the test's own environment reaches the
    // program except what options.env names.
    std::vector<std::string> envStrings = {"PATH=/usr/bin:/bin"};
    // The system's data folders are left out unless a test names them: a morvane installed on
    // the test machine must not stand in for a data file a test leaves out.
    if (!options.env.count("XDG_DATA_DIRS")) envStrings.push_back("XDG_DATA_DIRS=/nonexistent");
    for (const auto& [k, v] : options.env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = options.program.empty() ? MORVANE_PROGRAM : options.program;
    argv.push_back(program.data());
    // The arguments are copied because execve needs non-const char pointers. These pointers, like
    // those into envStrings and program, stay valid until execve.
    std::vector<std::string> args = options.args;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent closes its copies of the child's ends; otherwise reading output and error would
  // never see end of file.
  close(outPipe[1]);
  close(errPipe[1]);
  close(inPipe[0]);
  // The whole input is written before any output is read. The write end is then closed so the
  // program sees end of input.
  if (!options.input.empty()) {
    (void)!write(inPipe[1], options.input.data(), options.input.size());
  }
  close(inPipe[1]);

  ProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  // No signal was requested, so the signal step counts as done from the start.
  bool signalled = options.signal == 0;
  struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    // The 20 ms timeout lets the signal and kill deadlines be checked even while the program
    // prints nothing.
    const int r = poll(fds, 2, 20);
    // The signal goes out at the first check past signalAfterMs; with signalAfterMs 0 that is
    // right after the first poll.
    if (!signalled && std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(options.signalAfterMs)) {
      kill(pid, options.signal);
      signalled = true;
    }
    if (options.killAfterMs > 0 && !run.killed &&
        std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(options.killAfterMs)) {
      kill(pid, SIGKILL);
      run.killed = true;
    }
    // On a timeout or a poll error the loop goes round again. The loop ends only when both streams
    // reach end of file, not when the process exits.
    if (r <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP is read too, because after the writer closes, the read returning 0 is how end of
      // file is seen.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? run.out : run.err).append(buf, size_t(n));
      }
    }
  }
  int status = 0;
  // A run ended by SIGKILL reports 128 + 9 = 137.
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string dataFolder(const std::string& name, const std::vector<std::string>& leaveOut) {
  const char* tmp = std::getenv("TMPDIR");
  // For example, /tmp/morvane-test-<pid>/stage when TMPDIR is unset; names from one test process
  // share the pid folder.
  const fs::path dir = fs::path(tmp ? tmp : "/tmp") / ("morvane-test-" + std::to_string(getpid())) / name;
  // Clearing and recreating the folder means links or files from an earlier use of the name never
  // survive.
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const char* file : {"vt.dat", "intro.xm", "main.xm"}) {
    bool skip = false;
    // Names in leaveOut must match a file name exactly; a matching name gets no link.
    for (const auto& l : leaveOut) skip = skip || l == file;
    if (!skip) fs::create_symlink(fs::path(MORVANE_BUILD_DIR) / file, dir / file);
  }
  return dir.string();
}

// A file that cannot be opened yields an empty string.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  // The file is truncated first, so its old contents never remain past the new bytes.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// The code follows "Shutdown code:" with no space: endText(3) ends in "Shutdown code:3".
std::string endText(int code) {
  return "\nYou have been watching the Final version of morvane by Vantorel"
         "\nThis demo has *not* been beta tested on any other computer than ona p166"
         "\nThis code will probably run with Win95 but it's *NOT* recomended to use Win95"
         "\nThis demo is lame and there is alot of stuff missing that I didn't have time to do :/"
         "\n"
         "\n\nhttp://vantorel.example/"
         "\nVT.NFO for lots of info"
         "\n\nShutdown code:" +
         std::to_string(code);
}

// The output is kept untrimmed and the exit status is dropped. If popen fails, the result is
// empty.
std::string shellOutput(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
    pclose(p);
  }
  return out;
}
