// Screenshot names (see screenshot_name.h). lstat sees every entry of the folder under a name,
// where opening the file would miss one it cannot read and a link to nothing.
#include "outputs/screenshot_name.h"

#include <sys/stat.h>

#include <cstdio>

std::string freeScreenshotName() {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "morvane-%03d.png", n);
    struct stat st = {};
    if (lstat(name, &st) != 0) return name;
  }
  return "";
}
