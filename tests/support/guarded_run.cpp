// The guarded runner (see guarded_run.h).
#include "support/guarded_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

constexpr uid_t nobody = 65534;

// Returns true at once for a non-root caller; as root it clears the extra groups, then the group,
// then the user, in that order because once the user is changed the group can no longer be
// changed, and it is true only if all three succeed.
bool dropRoot() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(nobody) == 0 && setuid(nobody) == 0;
}

// Reads until read returns 0 at end of stream or -1 when a non-blocking descriptor is empty, so
// both end and error stop it the same way.
void drain(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    into.append(buffer, size_t(n));
  }
}

}  // namespace

// The drop is tried in a forked child so this process keeps root; true only when the child exits
// with 0.
bool canRunUnprivileged() {
  if (geteuid() != 0) return true;
  const pid_t pid = fork();
  if (pid == 0) _exit(dropRoot() ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

GuardedResult runGuarded(const GuardedRun& run) {
  int outPipe[2], errPipe[2];
  // Close-on-exec keeps the parent's pipe ends out of the program; the dup2 copies onto 0, 1 and 2
  // do not carry the flag.
  if (pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC)) throw std::runtime_error("pipe failed");
  int master = -1;
  std::string slave;
  if (run.terminal) {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) throw std::runtime_error("no pseudo-terminal");
    slave = ptsname(master);
  }
  // The program gets only these strings as its environment, PATH first with the prefix in front.
  std::vector<std::string> envStrings = {"PATH=" + run.pathPrefix + "/usr/bin:/bin"};
  for (const auto& [k, v] : run.env) envStrings.push_back(k + "=" + v);
  std::vector<char*> envp, argv;
  for (auto& s : envStrings) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = run.program;
  std::vector<std::string> args = run.args;
  argv.push_back(program.data());
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    // The child gets its own process group so kills sent to -pid reach it and its children; the
    // parent sets the same group below, so whichever runs first, the group exists before any
    // signal.
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(outPipe[1], 1);
    if (run.terminal) {
      const int tty = open(slave.c_str(), O_RDWR | O_NOCTTY);
      if (tty < 0) _exit(126);
      dup2(tty, 2);
      if (run.terminalInput) dup2(tty, 0);
    } else {
      dup2(errPipe[1], 2);
    }
    if (run.closeStdout) close(1);
    // Stdout becomes a pipe whose read end is already closed, so the program's writes fail as to a
    // reader that has gone.
    if (run.stdoutReaderGone) {
      int gone[2];
      if (pipe(gone) != 0) _exit(126);
      dup2(gone[1], 1);
      close(gone[0]);
      close(gone[1]);
    }
    if (!run.cwd.empty() && chdir(run.cwd.c_str()) != 0) _exit(126);
    if (run.fileSizeLimit >= 0) {
      const struct rlimit limit = {rlim_t(run.fileSizeLimit), rlim_t(run.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (run.unprivileged && !dropRoot()) _exit(126);
    // The signal is blocked and then raised, so it is still pending when execve runs, since the
    // blocked mask and pending signals carry across it.
    if (run.pendingSignal != 0) {
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, run.pendingSignal);
      sigprocmask(SIG_BLOCK, &one, nullptr);
      raise(run.pendingSignal);
    }
    execve(program.c_str(), argv.data(), envp.data());
    // 127 marks a failed exec; 126 marks a failed setup step above.
    _exit(127);
  }
  setpgid(pid, pid);
  close(outPipe[1]);
  close(errPipe[1]);
  int errFd = run.terminal ? master : errPipe[0];
  for (int fd : {outPipe[0], errFd}) fcntl(fd, F_SETFL, O_NONBLOCK);

  GuardedResult result;
  const auto start = std::chrono::steady_clock::now();
  bool signalled = run.signal == 0;
  int status = 0;
  // Each pass waits at most 20 ms and empties both streams before checking for exit, so a full
  // pipe never stalls the program; the chosen signal goes once, and the group is killed once after
  // killAfterMs.
  for (;;) {
    struct pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errFd, POLLIN, 0}};
    poll(fds, 2, 20);
    drain(outPipe[0], result.out);
    drain(errFd, result.err);
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!signalled && elapsed >= std::chrono::milliseconds(run.signalAfterMs)) {
      kill(run.signalGroup ? -pid : pid, run.signal);
      signalled = true;
    }
    if (!result.hung && elapsed >= std::chrono::milliseconds(run.killAfterMs)) {
      kill(-pid, SIGKILL);
      result.hung = true;
    }
  }
  // What is still buffered in the pipes; a process that kept them open is not waited for.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  drain(outPipe[0], result.out);
  drain(errFd, result.err);
  // A death by signal is reported as 128 plus its number, as shells do.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (run.terminalInput) {
    // The pseudo-terminal's settings, as the program left them.
    struct termios t = {};
    const int tty = open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    result.terminalCooked = tty >= 0 && tcgetattr(tty, &t) == 0 && (t.c_lflag & ECHO) && (t.c_lflag & ICANON);
    if (tty >= 0) close(tty);
  }
  // Signal 0 to the group succeeds while any member lives, so this reports leftover processes
  // before they are killed.
  result.groupLeft = kill(-pid, 0) == 0;
  kill(-pid, SIGKILL);
  for (int fd : {outPipe[0], errPipe[0], master}) {
    if (fd >= 0) close(fd);
  }
  return result;
}

std::vector<std::string> folderEntries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  // An unreadable folder gives an empty list instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}
