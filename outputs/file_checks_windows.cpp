// The outputs' file system questions on Windows (see file_checks.h), through the wide calls so
// that any letters of a path work. Whether a folder takes new files is known only by making one:
// its access list, not a mode, says it.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

#include "outputs/file_checks.h"
#include "outputs/output_file.h"
#include "platform/wide_text.h"

int folderUnwritable(const std::string& dir) {
  struct _stat64 st = {};
  if (_wstat64(wideFromUtf8(dir).c_str(), &st) != 0) return errno;
  if ((st.st_mode & S_IFMT) != S_IFDIR) return ENOTDIR;
  std::string probe;
  const int fd = createBeside(joinPath(dir, "morvane-check"), "", probe);
  if (fd < 0) return errno;
  _close(fd);
  _wunlink(wideFromUtf8(probe).c_str());
  return 0;
}

bool entryExists(const std::string& name) {
  struct _stat64 st = {};
  return _wstat64(wideFromUtf8(name).c_str(), &st) == 0;
}
