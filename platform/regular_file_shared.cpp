// Opening a data file on every system (see regular_file.h): the host's word first, then the
// system's open (regular_file_system.h).
#include "platform/regular_file.h"
#include "platform/regular_file_system.h"

namespace {
void (*beforeOpen)(const char* path) = nullptr;
}  // namespace

void setBeforeDataFileOpen(void (*before)(const char* path)) { beforeOpen = before; }

std::FILE* openRegularFile(const char* path) {
  if (beforeOpen) beforeOpen(path);
  return openIfRegular(path);
}
