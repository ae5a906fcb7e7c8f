// Show length probe in a child process (see show_length.h).
#include "tools/capture/show_length.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "platform/host.h"
#include "show/driver.h"

// Forks a child that runs the show in a VirtualPc with its output sent to /dev/null. The child
// sends back the final virtual time in nanoseconds through a close-on-exec pipe. The parent keeps
// the non-blocking read end for poll().
void ShowLength::start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  // Flushing before the fork keeps buffered stdio output from being written twice, once by each
  // process.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    int64_t length = 0;
    {
      VirtualPc pc;
      char name[] = "morvane";
      char* argv[] = {name, nullptr};
      pc.run([&] { showMain(1, argv); });
      length = pc.nowNs();
    }
    (void)!write(fds[1], &length, sizeof length);
    _exit(0);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  fd_ = fds[0];
  pid_ = pid;
}

// Returns 0 until all eight bytes arrive. While the read would block (n < 0), it keeps the pipe
// open. End of file or a short read closes it for good, so a child that died keeps reporting 0.
int64_t ShowLength::poll() {
  if (fd_ >= 0 && length_ == 0) {
    int64_t length = 0;
    const ssize_t n = read(fd_, &length, sizeof length);
    if (n == ssize_t(sizeof length)) length_ = length;
    if (n >= 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  return length_;
}

ShowLength::~ShowLength() {
  if (fd_ >= 0) close(fd_);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}
