// The last line of a file (see last_line.h): lines end with '\n' or '\r' (ffmpeg redraws its
// progress line with '\r').
#include "programs/capture/last_line.h"

std::string lastLine(std::FILE* file) {
  if (!file) return "";
  std::rewind(file);
  std::string line, last;
  int c = 0;
  while ((c = std::fgetc(file)) != EOF) {
    if (c == '\n' || c == '\r') {
      if (!line.empty()) last = line;
      line.clear();
    } else {
      line += char(c);
    }
  }
  return line.empty() ? last : line;
}
