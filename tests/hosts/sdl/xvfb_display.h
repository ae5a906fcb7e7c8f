// A private Xvfb display for the window's tests, started on a display number of its own choosing
// and stopped with the test.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

class XvfbDisplay {
 public:
  // Starts Xvfb on a display number of its own choosing; false with the reason when it cannot.
  bool start(std::string& why) {
    int numberPipe[2];
    if (pipe(numberPipe) != 0) {
      why = "pipe failed";
      return false;
    }
    pid_ = fork();
    if (pid_ == 0) {
      const int devNull = open("/dev/null", O_WRONLY);
      dup2(devNull, 1);
      dup2(devNull, 2);
      close(numberPipe[0]);
      const std::string fd = std::to_string(numberPipe[1]);
      execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(numberPipe[1]);
    std::string number;
    struct pollfd p = {numberPipe[0], POLLIN, 0};
    char c;
    // Xvfb writes the number and a newline once it accepts clients.
    while (poll(&p, 1, 20000) > 0 && read(numberPipe[0], &c, 1) == 1 && c != '\n') number += c;
    close(numberPipe[0]);
    if (number.empty()) {
      why = "Xvfb did not start (is the xvfb package installed?)";
      return false;
    }
    display_ = ":" + number;
    return true;
  }
  ~XvfbDisplay() { stop(); }
  // Stops the server, as one that is shut down or crashes under its clients.
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};
