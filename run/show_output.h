// Keeps the show's console text (its start-up lines and end text) off the terminal while it
// renders; the text is shown only when the show failed, where it holds the reason.
#pragma once

#include <cstdio>
#include <string>

class ShowOutput {
 public:
  // Points standard output at a temporary file.
  ShowOutput();
  ~ShowOutput();
  ShowOutput(const ShowOutput&) = delete;
  ShowOutput& operator=(const ShowOutput&) = delete;
  // Points standard output back and returns what the show printed.
  std::string release();

 private:
  int saved_ = -1;
  std::FILE* file_ = nullptr;
};
