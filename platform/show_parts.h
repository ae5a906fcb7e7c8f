// The show's parts in their order: a name people use for each (in the capture's chapters, the
// manual and MORVANE_START), the driver's entry it runs, and the moment of show time the driver
// enters it. Generated from show/parts.json (cmake/ShowParts.cmake).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct ShowPart {
  const char* name;   // "Torus", "Tint box": letters, digits, spaces and hyphens, unique in any case
  const char* entry;  // the driver's name of the part, as in the trace's "enter" lines
  int64_t startMs;    // show time of the part's "enter" line in a whole run
};

std::span<const ShowPart> showParts();
// The part of that name, case aside ("torus", "TINT BOX"); null when there is none.
const ShowPart* findShowPart(std::string_view name);
// The names in the show's order, in lower case and separated by commas, for the messages that
// say which names a setting takes ("intro, opening, torus, ...").
std::string showPartNames();
