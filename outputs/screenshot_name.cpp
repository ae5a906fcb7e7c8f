// Screenshot names (see screenshot_name.h): the first name no entry of the folder has.
#include "outputs/screenshot_name.h"

#include <cstdio>

#include "outputs/file_checks.h"

std::string freeScreenshotName() {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "morvane-%03d.png", n);
    if (!entryExists(name)) return name;
  }
  return "";
}
