// A file that a run writes and that must never look complete unless it is: it is written under
// a temporary name in the same folder and renamed over the wanted name only at the end, so a
// failed run leaves whatever file was there before untouched. A device or a FIFO (/dev/null,
// a pipe to another program) cannot be replaced and is written in place; so is a path that
// names a descriptor (/dev/stdout, /dev/fd/N), which is written through that descriptor; and so
// is a file the user may write in a folder they may not, as any program would write it.
#pragma once

#include <cstdio>
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens for writing; false with the reason (strerror) in `error`.
  bool open(const std::string& path, std::string& error);
  // Opens a regular file that is the caller's own (a temporary it made) and writes it in place:
  // nothing is renamed at the commit, and a discard leaves the file to the caller.
  bool openOwn(const std::string& path, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  // Writes all bytes; false once any write failed (the first failure is kept for commit()).
  bool write(const void* bytes, size_t size);
  // Hands what is buffered to the file; false once any write failed.
  bool flush();
  // Moves to a byte offset (a header written last); false where the file cannot seek.
  bool seek(long offset);
  bool seekToEnd();
  // Cuts the file to `size` bytes.
  bool truncate(long size);
  // The first write failure so far (0: none), and what to say of it.
  int failure() const { return failure_; }
  std::string failureReason() const { return reasonFor(failure_); }
  // Whether the file can be read back and sought in (a regular file, not a device).
  bool seekable() const { return seekable_; }
  // Flushes and closes, then puts the file in place; false with the reason when any write
  // failed. On failure the temporary file is gone.
  bool commit(std::string& error);
  // Closes and removes the temporary file; the wanted name is left as it was.
  void discard();

 private:
  bool openInPlace(int fd, std::string& error);
  // The temporary createBeside made (descriptor `fd`) as the file written; removed on a failure.
  bool openTemporary(int fd, std::string& error);
  // The target itself, which the system opened (`fd`, -1 for none) because no temporary can be
  // made beside it: written in place.
  bool openTargetInPlace(int fd, std::string& error);
  std::string reasonFor(int failure) const;

  std::string target_, temporary_;
  std::FILE* file_ = nullptr;
  int failure_ = 0;
  bool seekable_ = false;
  bool writtenInPlace_ = false;  // a file of the user's, in a folder that takes no temporary
};

// Creates a new file beside `target` under a name no other file has (".NAME.PID<tag>.part", with
// NAME cut where the whole would pass the file system's 255 bytes,
// created exclusively, so no file of the user's nor of another run is ever taken over), with the
// mode and group of `target` when that is a file already, and
// returns its descriptor, opened for reading and writing, with its name in `path`; -1 with errno
// when none can be made.
int createBeside(const std::string& target, const std::string& tag, std::string& path);
// Whether two output paths name one file: the same file through another name, a link or a
// descriptor (/dev/fd/N), or, for files that do not exist yet, the same name in the same folder.
// A character device (/dev/null, a terminal) takes any number of writers and counts as none.
bool sameOutputFile(const std::string& a, const std::string& b);
// Puts `from` in the place of `to`, replacing a file there (rename; Windows' MoveFileExW): 0, or
// why not (an errno value).
int replaceFile(const std::string& from, const std::string& to);
void removeFile(const std::string& path);
// "dir/name" without doubling a slash that `dir` ends with.
std::string joinPath(const std::string& dir, const std::string& name);
