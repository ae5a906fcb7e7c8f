// Output files written aside and put in place, on Windows (see output_file.h). The temporary is
// made beside the target (".NAME.PID.part", created exclusively) and moved over it with
// MoveFileExW(MOVEFILE_REPLACE_EXISTING): Windows' rename() refuses a name that is taken. A device
// (NUL, CON) is written in place. Paths are UTF-8 and go through the wide calls, so any letters
// of a name work; '/' and '\' both separate folders.
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <cwctype>

#include "outputs/file_identity.h"
#include "outputs/output_file.h"
#include "platform/wide_text.h"

namespace {

size_t lastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

std::string folderOf(const std::string& path) {
  const size_t slash = lastSeparator(path);
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
  const size_t slash = lastSeparator(path);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a failed Windows file call says, as the C library's errno.
int errnoFor(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    default: return EIO;
  }
}

// Where `path` is: 0 nothing, 1 a regular file, 2 a folder, 3 anything else (a device).
int kindOf(const std::string& path) {
  struct _stat64 st = {};
  if (_wstat64(wideFromUtf8(path).c_str(), &st) != 0) return 0;
  if ((st.st_mode & S_IFMT) == S_IFREG) return 1;
  if ((st.st_mode & S_IFMT) == S_IFDIR) return 2;
  return 3;
}

}  // namespace

// Windows' identity of a file: its volume and file index where it exists; else its folder's full
// path and its name, without regard to case (as Windows' file systems compare names).
std::string fileIdentity(const std::string& path) {
  const std::wstring wide = wideFromUtf8(path);
  const int kind = kindOf(path);
  if (kind == 3) return "";
  if (kind != 0) {
    const HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info = {};
      const bool known = GetFileInformationByHandle(h, &info) != 0;
      CloseHandle(h);
      if (known) {
        return "file " + std::to_string(info.dwVolumeSerialNumber) + ":" +
               std::to_string((uint64_t(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
      }
    }
  }
  const std::string folder = folderOf(path);
  wchar_t* full = _wfullpath(nullptr, wideFromUtf8(folder.empty() ? "." : folder).c_str(), 0);
  std::wstring identity = full ? std::wstring(full) + L"\\" + wideFromUtf8(nameOf(path)) : wide;
  std::free(full);
  for (wchar_t& c : identity) c = wchar_t(std::towlower(c));
  return "path " + utf8FromWide(identity);
}

int createBeside(const std::string& target, const std::string& tag, std::string& path) {
  constexpr size_t nameMax = 255;
  const std::string pid = std::to_string(_getpid());
  const std::string name = nameOf(target);
  for (int attempt = 0;; ++attempt) {
    const std::string marks = "." + pid + (attempt ? "-" + std::to_string(attempt) : "") + tag + ".part";
    const size_t room = nameMax - 1 - marks.size();
    path = folderOf(target) + "." + name.substr(0, room) + marks;
    const int fd = _wopen(wideFromUtf8(path).c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd >= 0) return fd;
    if (errno != EEXIST || attempt >= 100) {
      path.clear();
      return -1;
    }
  }
}

bool OutputFile::open(const std::string& path, std::string& error) {
  discard();
  target_ = path;
  const std::wstring wide = wideFromUtf8(path);
  const int kind = kindOf(path);
  if (kind == 2) {
    error = std::strerror(EISDIR);
    return false;
  }
  if (kind == 3) return openInPlace(_wopen(wide.c_str(), _O_WRONLY | _O_BINARY | _O_NOINHERIT), error);
  const int fd = createBeside(target_, "", temporary_);
  if (fd < 0) {
    const int reason = errno;
    // A file the user may write in a folder that takes no new file: written in place.
    if (reason == EACCES && kind == 1) {
      if (openTargetInPlace(_wopen(wide.c_str(), _O_WRONLY | _O_TRUNC | _O_BINARY | _O_NOINHERIT), error)) return true;
    }
    error = std::strerror(reason);
    return false;
  }
  return openTemporary(fd, error);
}

bool OutputFile::openOwn(const std::string& path, std::string& error) {
  discard();
  target_ = path;
  file_ = _wfopen(wideFromUtf8(path).c_str(), L"wb+N");
  if (!file_) {
    error = std::strerror(errno);
    return false;
  }
  seekable_ = true;
  return true;
}

bool OutputFile::truncate(long size) {
  if (!file_ || failure_ != 0) return false;
  if (std::fflush(file_) != 0 || _chsize(_fileno(file_), size) != 0) failure_ = errno ? errno : EIO;
  return failure_ == 0;
}

int replaceFile(const std::string& from, const std::string& to) {
  if (MoveFileExW(wideFromUtf8(from).c_str(), wideFromUtf8(to).c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  return errnoFor(GetLastError());
}

void removeFile(const std::string& path) { _wunlink(wideFromUtf8(path).c_str()); }
