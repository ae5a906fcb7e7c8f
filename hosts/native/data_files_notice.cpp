// The native program's notice of unreadable data files (see data_files_notice.h).
#include "hosts/native/data_files_notice.h"

#include <cstdio>

#include "platform/data_files.h"
#include "platform/regular_file.h"

namespace {

bool said = false;

void sayOnce(const char*) {
  if (said) return;
  // Set first: looking at each file opens it, which comes back here.
  said = true;
  // After the show's own text so far, as on a terminal where both are seen.
  std::fflush(stdout);
  for (const std::string& problem : dataFileProblems()) std::fprintf(stderr, "morvane: %s\n", problem.c_str());
}

}  // namespace

void sayUnreadableDataFilesBeforeFirstOpen() {
  said = false;
  setBeforeDataFileOpen(sayOnce);
}
