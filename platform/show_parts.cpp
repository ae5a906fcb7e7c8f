// Finding a part of the show by its name (see show_parts.h).
#include "platform/show_parts.h"

namespace {

// Only ASCII letters are lowered; other bytes compare as they are.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

}  // namespace

const ShowPart* findShowPart(std::string_view name) {
  for (const ShowPart& part : showParts()) {
    const std::string_view known = part.name;
    // Equal lengths let the loop index both names without going past either.
    if (known.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < name.size() && same; ++i) same = lower(known[i]) == lower(name[i]);
    if (same) return &part;
  }
  return nullptr;
}

std::string showPartNames() {
  std::string names;
  for (const ShowPart& part : showParts()) {
    if (!names.empty()) names += ", ";
    // Lowered byte by byte, to match the case-blind lookup above.
    for (const char* c = part.name; *c; ++c) names += lower(*c);
  }
  return names;
}
