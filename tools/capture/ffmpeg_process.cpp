// Child process with a pipe to its standard input (see ffmpeg_process.h).
#include "tools/capture/ffmpeg_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Splits PATH on ':' and returns the first executable candidate, or "" if none is found. An empty
// entry stands for ".", and the <= condition also visits the empty entry after a trailing colon.
// "/usr/bin:" tries /usr/bin/name, then ./name; with PATH unset, only ./name is tried.
std::string findProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t begin = 0;
  while (begin <= dirs.size()) {
    size_t end = dirs.find(':', begin);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > begin ? dirs.substr(begin, end - begin) : ".";
    const std::string candidate = dir + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    begin = end + 1;
  }
  return "";
}

// Waits for a running child, closing the pipe first, so destruction never leaves it unreaped.
FfmpegProcess::~FfmpegProcess() {
  std::string ignored;
  if (pid_ > 0) finish(ignored);
}

bool FfmpegProcess::start(const std::string& program, const std::vector<std::string>& args, bool feed,
                          std::string& error) {
  int pipeFds[2] = {-1, -1};
  // Both pipe ends are close-on-exec; dup2 onto descriptor 0 gives the child a copy without that
  // flag, so only its standard input survives execv.
  if (feed && pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return false;
  }
  std::vector<std::string> argvStrings = {program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argvStrings) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    error = std::string("cannot start ") + program + ": " + std::strerror(errno);
    return false;
  }
  if (pid == 0) {
    if (feed) {
      dup2(pipeFds[0], 0);
    } else {
      // Without feeding, the child reads end-of-file from /dev/null instead of the caller's
      // standard input.
      const int null = open("/dev/null", O_RDONLY);
      if (null >= 0) dup2(null, 0);
    }
    execv(program.c_str(), argv.data());
    // Reached only if execv fails; finish then reports exit status 127.
    _exit(127);
  }
  pid_ = pid;
  if (feed) {
    // The parent keeps only the write end.
    close(pipeFds[0]);
    fd_ = pipeFds[1];
  }
  return true;
}

// Writes repeat until every byte is out, resuming after partial writes and EINTR; any other
// failure returns false.
bool FfmpegProcess::write(const void* data, size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd_, p, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= size_t(n);
  }
  return true;
}

bool FfmpegProcess::finish(std::string& error) {
  // The pipe is closed before waiting, so a child reading standard input to its end sees
  // end-of-file and can exit; waiting first could block forever.
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (pid_ <= 0) return false;
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Clearing pid_ makes a second call, including the destructor's, return false without waiting
  // again.
  pid_ = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
  error = WIFEXITED(status) ? "ffmpeg failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")"
                            : "ffmpeg was ended by signal " + std::to_string(WTERMSIG(status));
  return false;
}
