// The install's data folder from the link the kernel keeps for the running executable.
#include "platform/program_folder.h"

#include <unistd.h>

std::string installedDataFolder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || size_t(n) >= path.size()) return {};
  path.resize(size_t(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash) + "/../share/morvane";
}

const char* defaultDataDirs() { return "/usr/local/share:/usr/share"; }
