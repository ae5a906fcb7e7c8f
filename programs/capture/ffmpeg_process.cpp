// Child process with a pipe to its standard input (see ffmpeg_process.h).
#include "programs/capture/ffmpeg_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/temporary_file.h"
#include "programs/capture/interrupt.h"

namespace {

// Only the nanosecond field is set, so ms must stay under 1000.
void sleepMs(int ms) {
  const struct timespec t = {0, long(ms) * 1'000'000};
  nanosleep(&t, nullptr);
}

}  // namespace

// An empty PATH entry means the current folder: "/usr/bin::/bin" tries /usr/bin, ., /bin. The loop
// runs while begin <= size, so a trailing colon or an unset PATH still tries ".".
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t begin = 0;
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
    const std::string candidate = dir + "/" + name;
    // A folder of that name can be "executed" too (searched); only a file is a program.
    struct stat st = {};
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    begin = end + 1;
  }
  return "";
}

std::string ffmpegMissing() { return "ffmpeg is not installed (Debian package ffmpeg); it encodes .mp4 and .mkv"; }

bool FfmpegProcess::start(const std::string& program, const std::vector<std::string>& args, bool feed,
                          std::string& error) {
  int pipeFds[2] = {-1, -1};
  // Both ends are close-on-exec; only the dup2 onto descriptor 0 below reaches the program.
  if (feed && pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  messages_ = temporaryFile();
  // The messages file reaches the child only through its dup2 onto descriptor 2.
  if (messages_) fcntl(fileno(messages_), F_SETFD, FD_CLOEXEC);
  std::vector<std::string> argvStrings = {program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  // Flushing before fork keeps buffered output from being written twice, once by each process.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start ") + program + ": " + std::strerror(errno);
    if (feed) {
      close(pipeFds[0]);
      close(pipeFds[1]);
    }
    return false;
  }
  if (pid == 0) {
    // Every descriptor of the capture is close-on-exec: the program gets these three only.
    defaultSignalsForChild();
    if (feed) {
      // dup2 clears close-on-exec on the new descriptor 0.
      dup2(pipeFds[0], 0);
    } else {
      const int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, 0);
    }
    if (messages_) dup2(fileno(messages_), 2);
    execv(program.c_str(), argv.data());
    // _exit skips the parent's stdio buffers and atexit handlers in the child; 127 means execv
    // failed.
    _exit(127);
  }
  pid_ = pid;
  if (feed) {
    // The read end is closed here so that, once the child ends, no reader is left and write()
    // fails instead of waiting forever.
    close(pipeFds[0]);
    fd_ = pipeFds[1];
    // Non-blocking writes return EAGAIN on a full pipe, handled in write().
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  return true;
}

bool FfmpegProcess::write(const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    if (interrupted() || fd_ < 0) return false;
    const ssize_t n = ::write(fd_, p, bytes);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The pipe is full: wait for the program to read, a little at a time, so that an
      // interrupt is seen even when it has stopped reading.
      struct pollfd out = {fd_, POLLOUT, 0};
      ::poll(&out, 1, 100);
      continue;
    }
    // Any other error, such as no reader, ends the feed.
    if (n <= 0) return false;
    p += n;
    bytes -= size_t(n);
  }
  return true;
}

bool FfmpegProcess::running() const { return pid_ > 0; }

void FfmpegProcess::closePipe() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool FfmpegProcess::waitForExit(std::string& failure, bool stopping) {
  int waited = 0;
  int status = 0;
  for (;;) {
    // WNOHANG polls every 5 ms so an interrupt is seen while waiting.
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) break;
    if (r < 0 && errno != EINTR) return false;
    if (!stopping && interrupted()) return false;
    // waited equals 300 exactly once, so SIGKILL goes out a single time, about 300 ms after
    // stopping began.
    if (stopping && waited == 300) kill(pid_, SIGKILL);
    sleepMs(5);
    waited += 5;
  }
  pid_ = -1;
  failure.clear();
  // Exit status 0 leaves failure empty.
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    failure = "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
  } else if (WIFSIGNALED(status)) {
    failure = "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
  }
  return true;
}

void FfmpegProcess::stop() {
  closePipe();
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  std::string failure;
  // If waiting fails, the child is forgotten anyway so it is not stopped again.
  if (!waitForExit(failure, true)) pid_ = -1;
}
