// Strict decimal numbers (see decimal.h).
#include "platform/decimal.h"

bool parseDecimal(std::string_view text, uint64_t max, uint64_t& value) {
  if (text.empty()) return false;
  uint64_t v = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const uint64_t digit = uint64_t(c - '0');
    // A digit above `max` on its own is refused before the subtraction could wrap around.
    if (digit > max || v > (max - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}
