// The show's console text held back during a capture (see show_output.h).
#include "run/show_output.h"

#include <unistd.h>

#include "platform/temporary_file.h"

ShowOutput::ShowOutput() {
  // Flushes first, so text already buffered goes to the terminal rather than into the file. When
  // either the file or the dup fails, standard output is left as it is.
  std::fflush(stdout);
  file_ = temporaryFile();
  saved_ = dup(STDOUT_FILENO);
  if (file_ && saved_ >= 0) dup2(fileno(file_), STDOUT_FILENO);
}

ShowOutput::~ShowOutput() { release(); }

std::string ShowOutput::release() {
  std::string text;
  // Flushing before restoring sends the show's last buffered text into the file. Both members are
  // reset, so the destructor's call after an explicit release returns an empty string.
  std::fflush(stdout);
  if (saved_ >= 0) {
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
    saved_ = -1;
  }
  if (file_) {
    std::rewind(file_);
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    std::fclose(file_);
    file_ = nullptr;
  }
  return text;
}
