// The song score format: a readable, tracker-like text (song header, synthesized instruments,
// bars, patterns, order list) that compiles to an xm::Module. data/songs/README.md describes
// the format.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "tools/lib/xm_writer.h"

namespace score {

// Every message starts with "file:line: " (or "file: " when no single line is to blame).
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Compiles a score; `fileName` only labels the messages. Throws score::Error.
xm::Module parse(std::string_view text, const std::string& fileName);

// Reads and compiles a score file. Throws score::Error.
xm::Module load(const std::string& path);

}  // namespace score
