// Values quoted in messages (see quoted_value.h).
#include "platform/quoted_value.h"

std::string quotedValue(std::string_view value, size_t keep) {
  std::string text = "\"";
  const std::string_view shown = value.substr(0, keep);
  // Bytes below 0x20 and DEL become '?'. Bytes from 0x80 up pass through unchanged.
  for (const char c : shown) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  // With keep 3, "abcdef" becomes "abc..." in quotes.
  text += value.size() > keep ? "...\"" : "\"";
  return text;
}
