// What an output file does the same on every system (see output_file.h): the writes, the
// seeks, the commit and the discard, what a failure is said as, and whether two paths are one
// file. Opening, a file's identity, and the calls that put a file in place and remove one, are the
// system's (output_file.cpp on Linux, output_file_windows.cpp).
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "outputs/file_identity.h"
#include "outputs/output_file.h"

bool sameOutputFile(const std::string& a, const std::string& b) {
  const std::string identity = fileIdentity(a);
  return !identity.empty() && identity == fileIdentity(b);
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::openInPlace(int fd, std::string& error) {
  if (fd < 0 || !(file_ = fdopen(fd, "wb"))) {
    error = std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  return true;
}

bool OutputFile::openTemporary(int fd, std::string& error) {
  file_ = fdopen(fd, "wb+");
  seekable_ = file_ != nullptr;
  if (file_) return true;
  error = std::strerror(errno);
  close(fd);
  removeFile(temporary_);
  temporary_.clear();
  return false;
}

bool OutputFile::openTargetInPlace(int fd, std::string& error) {
  if (fd < 0 || !openInPlace(fd, error)) return false;
  writtenInPlace_ = true;
  seekable_ = true;
  return true;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool OutputFile::write(const void* bytes, size_t size) {
  if (!file_ || failure_ != 0) return false;
  if (std::fwrite(bytes, 1, size, file_) != size) failure_ = errno ? errno : EIO;
  return failure_ == 0;
}

bool OutputFile::flush() {
  if (!file_ || failure_ != 0) return false;
  if (std::fflush(file_) != 0) failure_ = errno ? errno : EIO;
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

std::string OutputFile::reasonFor(int failure) const {
  std::string reason = std::strerror(failure);
  if (writtenInPlace_) reason += " (written in place, as its folder takes no new file: it is incomplete)";
  return reason;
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
  seekable_ = false;
  if (failure == 0 && !temporary_.empty()) failure = replaceFile(temporary_, target_);
  if (failure != 0) {
    error = reasonFor(failure);
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void OutputFile::discard() {
  if (file_) std::fclose(file_);
  failure_ = 0;
  writtenInPlace_ = false;
  seekable_ = false;
  file_ = nullptr;
  if (!temporary_.empty()) removeFile(temporary_);
  temporary_.clear();
}
