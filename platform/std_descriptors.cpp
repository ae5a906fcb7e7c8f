// Closed standard descriptors made safe (see std_descriptors.h).
#include "platform/std_descriptors.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

void openStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) continue;
    // open() takes the lowest free number, which is this one.
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool standardOutputReaderGone() {
  // A pipe without a reader reports an error condition to poll(), whatever was asked for.
  struct pollfd p = {STDOUT_FILENO, 0, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLERR) != 0;
}
