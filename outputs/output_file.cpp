// Output files written aside and renamed into place (see output_file.h).
#include "outputs/output_file.h"
#include "outputs/file_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The descriptor that a path such as /dev/stdout, /dev/fd/N or /proc/self/fd/N stands for; -1
// for any other path. Opening such a path would open the file behind the descriptor anew, at
// offset 0 and without O_APPEND, and a regular file there would even be replaced by the rename.
int descriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return STDOUT_FILENO;
  if (path == "/dev/stderr") return STDERR_FILENO;
  for (const std::string& prefix :
       {std::string("/dev/fd/"), std::string("/proc/self/fd/"), "/proc/" + std::to_string(getpid()) + "/fd/"}) {
    if (path.compare(0, prefix.size(), prefix) != 0 || path.size() == prefix.size()) continue;
    int fd = 0;
    for (size_t i = prefix.size(); i < path.size(); ++i) {
      if (path[i] < '0' || path[i] > '9' || fd > 100000) return -1;
      fd = fd * 10 + (path[i] - '0');
    }
    return fd;
  }
  return -1;
}

// The descriptor that `path` or a link it leads through names (a link to /dev/stdout, say).
int descriptorBehind(const std::string& path) {
  std::string at = path;
  for (int hop = 0; hop < 40; ++hop) {
    if (const int fd = descriptorNamed(at); fd >= 0) return fd;
    char target[PATH_MAX];
    const ssize_t n = readlink(at.c_str(), target, sizeof target - 1);
    if (n <= 0) break;
    const std::string next(target, size_t(n));
    at = next[0] == '/' ? next : folderOf(at) + next;
  }
  return -1;
}

// A path in the process folder (another process's descriptor, say) names no file of the user's
// that could be replaced: written in place. (/dev holds regular files too, in /dev/shm.)
bool processPath(const std::string& path) { return path.compare(0, 6, "/proc/") == 0; }

}  // namespace

int createBeside(const std::string& target, const std::string& tag, std::string& path) {
  // A name as long as the file system takes (255 bytes) leaves no room for the temporary's own
  // marks: there the temporary carries as much of the name as fits.
  constexpr size_t nameMax = 255;
  const std::string pid = std::to_string(getpid());
  const std::string name = nameOf(target);
  for (int attempt = 0;; ++attempt) {
    const std::string marks = "." + pid + (attempt ? "-" + std::to_string(attempt) : "") + tag + ".part";
    const size_t room = nameMax - 1 - marks.size();
    path = folderOf(target) + "." + name.substr(0, room) + marks;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The file that will replace the target keeps its mode (a private 0600 file stays private)
      // and, where the owner may give it, its group.
      struct stat st = {};
      if (stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        fchmod(fd, st.st_mode & 07777);
        if (fchown(fd, uid_t(-1), st.st_gid) != 0) {
          // Not a group of the owner's: the file keeps the folder's.
        }
      }
      return fd;
    }
    if (errno != EEXIST || attempt >= 100) {
      path.clear();
      return -1;
    }
  }
}

// Linux's identity of a file: its device and inode where it exists, else its folder's real path
// and its name.
std::string fileIdentity(const std::string& path) {
  struct stat st = {};
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISCHR(st.st_mode)) return "";
    return "inode " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  }
  const std::string folder = folderOf(path);
  char* real = realpath(folder.empty() ? "." : folder.c_str(), nullptr);
  if (!real) return "path " + path;
  const std::string identity = "path " + joinPath(real, nameOf(path));
  std::free(real);
  return identity;
}

bool OutputFile::open(const std::string& path, std::string& error) {
  discard();
  target_ = path;
  if (const int named = descriptorBehind(path); named >= 0) {
    // A descriptor the caller opened for reading (3</file) cannot take the output.
    if (const int flags = fcntl(named, F_GETFL); flags >= 0 && (flags & O_ACCMODE) == O_RDONLY) {
      error = "descriptor " + std::to_string(named) + " is open for reading only";
      return false;
    }
    // The descriptor itself, shared: the offset and the append mode stay as the caller set them.
    return openInPlace(fcntl(named, F_DUPFD_CLOEXEC, 3), error);
  }
  struct stat st = {};
  const bool exists = stat(path.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    error = std::strerror(EISDIR);
    return false;
  }
  if (exists && (!S_ISREG(st.st_mode) || processPath(path))) {
    // A device or a FIFO: written in place, as it cannot be replaced. A FIFO is opened without
    // waiting: with no program reading it, the open would wait for one forever.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | (S_ISFIFO(st.st_mode) ? O_NONBLOCK : 0));
    if (fd < 0 && errno == ENXIO) {
      error = "no program is reading it";
      return false;
    }
    if (fd >= 0 && S_ISFIFO(st.st_mode)) fcntl(fd, F_SETFL, 0);
    return openInPlace(fd, error);
  }
  // A link to a file is followed, so that the file it names is the one replaced.
  struct stat link = {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  const int fd = createBeside(target_, "", temporary_);
  if (fd < 0) {
    const int reason = errno;
    // A file the user may write in a folder they may not (no temporary can be made beside it):
    // written in place, as any program would. A failure partway then leaves it incomplete, and
    // the failure says so.
    struct stat target = {};
    if ((reason == EACCES || reason == EPERM) && stat(target_.c_str(), &target) == 0 && S_ISREG(target.st_mode)) {
      if (openTargetInPlace(::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY), error)) return true;
    }
    error = std::strerror(reason);
    return false;
  }
  return openTemporary(fd, error);
}

bool OutputFile::openOwn(const std::string& path, std::string& error) {
  discard();
  target_ = path;
  file_ = std::fopen(path.c_str(), "wb+e");
  if (!file_) {
    error = std::strerror(errno);
    return false;
  }
  seekable_ = true;
  return true;
}

bool OutputFile::truncate(long size) {
  if (!file_ || failure_ != 0) return false;
  if (std::fflush(file_) != 0 || ftruncate(fileno(file_), off_t(size)) != 0) failure_ = errno ? errno : EIO;
  return failure_ == 0;
}

int replaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void removeFile(const std::string& path) { unlink(path.c_str()); }
