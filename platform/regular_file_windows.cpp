// Regular files only (see regular_file.h), on Windows: a device name (NUL, CON, COM1) or a
// folder is refused by what the open file is (fstat), and the file is opened by its UTF-8 name
// through the wide call, so any letters of a path work.
#include <sys/stat.h>

#include <cerrno>

#include "platform/regular_file_system.h"
#include "platform/wide_text.h"

std::FILE* openIfRegular(const char* path) {
  struct _stat64 st = {};
  const std::wstring wide = wideFromUtf8(path);
  if (_wstat64(wide.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == S_IFDIR) {
    errno = EISDIR;
    return nullptr;
  }
  std::FILE* file = _wfopen(wide.c_str(), L"rb");
  if (!file) return nullptr;
  if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG) {
    std::fclose(file);
    errno = EINVAL;
    return nullptr;
  }
  return file;
}
