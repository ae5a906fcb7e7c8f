// Parsing the flashing choice (see flashing_setting.h).
#include "flashing/flashing_setting.h"

// The match is exact and case-sensitive. On failure `out` is left unchanged, and on success
// `error` is.
bool parseFlashing(const std::string& where, const std::string& text, Flashing& out, std::string& error) {
  if (text == "full") {
    out = Flashing::Full;
  } else if (text == "reduced") {
    out = Flashing::Reduced;
  } else {
    error = where + " must be \"full\" or \"reduced\" (got \"" + text + "\")";
    return false;
  }
  return true;
}
