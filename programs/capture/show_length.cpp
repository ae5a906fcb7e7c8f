// Show length probe in a child process (see show_length.h). The child is a copy of the capture
// made before any pipe or output file exists; it keeps only its own pipe end and /dev/null, and
// has default signal handling, so ending it is immediate and it holds up nothing else.
#include "programs/capture/show_length.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "programs/capture/interrupt.h"
#include "programs/capture/plain_run.h"

void ShowLength::start() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    defaultSignalsForChild();
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDIN_FILENO);
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    const int result = 3;
    if (fds[1] != result) dup2(fds[1], result);
    close_range(result + 1, ~0U, 0);
    const int64_t length = plainRunLength();
    (void)!write(result, &length, sizeof length);
    _exit(0);
  }
  close(fds[1]);
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  fd_ = fds[0];
  pid_ = pid;
}

bool runAsLengthProbe() { return false; }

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
    // Its answer is no longer wanted; nothing of it needs cleaning up.
    kill(pid_, SIGKILL);
    while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}
