// Output files written aside and renamed into place (see output_file.h).
#include "outputs/output_file.h"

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

}  // namespace

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& path, std::string& error) {
  discard();
  target_ = path;
  struct stat st = {};
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) {
      error = std::strerror(EISDIR);
      return false;
    }
    // A device or a FIFO: written in place, as it cannot be replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 || !(file_ = fdopen(fd, "wb"))) {
      error = std::strerror(errno);
      if (fd >= 0) close(fd);
      return false;
    }
    return true;
  }
  // A link to a file is followed, so that the file it names is the one replaced.
  struct stat link = {};
  if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      target_ = real;
      std::free(real);
    }
  }
  const std::string base = folderOf(target_) + "." + nameOf(target_) + "." + std::to_string(getpid());
  for (int attempt = 0;; ++attempt) {
    temporary_ = base + (attempt ? "-" + std::to_string(attempt) : "") + ".part";
    const int fd = ::open(temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file_ = fdopen(fd, "wb+");
      if (file_) return true;
      error = std::strerror(errno);
      close(fd);
      unlink(temporary_.c_str());
      temporary_.clear();
      return false;
    }
    if (errno != EEXIST || attempt >= 100) {
      error = std::strerror(errno);
      temporary_.clear();
      return false;
    }
  }
}

bool OutputFile::write(const void* bytes, size_t size) {
  if (!file_ || failure_ != 0) return false;
  if (std::fwrite(bytes, 1, size, file_) != size) failure_ = errno ? errno : EIO;
  return failure_ == 0;
}

bool OutputFile::seek(long offset) {
  if (!file_ || failure_ != 0) return false;
  if (std::fflush(file_) != 0) {
    failure_ = errno ? errno : EIO;
    return false;
  }
  return std::fseek(file_, offset, SEEK_SET) == 0;
}

bool OutputFile::seekToEnd() { return file_ && failure_ == 0 && std::fseek(file_, 0, SEEK_END) == 0; }

bool OutputFile::truncate(long size) {
  if (!file_ || failure_ != 0) return false;
  if (std::fflush(file_) != 0 || ftruncate(fileno(file_), off_t(size)) != 0) failure_ = errno ? errno : EIO;
  return failure_ == 0;
}

bool OutputFile::commit(std::string& error) {
  if (!file_) {
    error = std::strerror(failure_ ? failure_ : EBADF);
    return false;
  }
  int failure = failure_;
  if (failure == 0 && std::fflush(file_) != 0) failure = errno ? errno : EIO;
  if (std::fclose(file_) != 0 && failure == 0) failure = errno;
  file_ = nullptr;
  if (failure == 0 && !temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()) != 0) failure = errno;
  if (failure != 0) {
    error = std::strerror(failure);
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (file_) std::fclose(file_);
  failure_ = 0;
  file_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}
