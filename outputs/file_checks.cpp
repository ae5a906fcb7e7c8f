// The outputs' file system questions on Linux (see file_checks.h). lstat sees every entry of a
// folder under a name, where opening the file would miss one it cannot read and a link to nothing.
#include "outputs/file_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int folderUnwritable(const std::string& dir) {
  struct stat st = {};
  if (stat(dir.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ENOTDIR;
  if (access(dir.c_str(), W_OK | X_OK) != 0) return errno;
  return 0;
}

bool entryExists(const std::string& name) {
  struct stat st = {};
  return lstat(name.c_str(), &st) == 0;
}
